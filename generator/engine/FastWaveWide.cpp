// The wave-shape kernels for processors with 256-bit vectors and fused multiply-add (x86-64-v3); this
// file alone is compiled for them, and FastWave.cpp calls it only where the processor has them.
#include "FastWave.h"
#include "FastWaveKernels.h"

namespace tovin::fastwave::wide {

void sineBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    sineBlockImpl(phase, n, amplitude, value, sure);
}

void squareBlock(const double* phase, int n, double plus, double minus, double* value, double* sure) {
    squareBlockImpl(phase, n, plus, minus, value, sure);
}

void triangleBlock(const double* phase, int n, double amplitude, double* value, double* sure) {
    triangleBlockImpl(phase, n, amplitude, value, sure);
}

} // namespace tovin::fastwave::wide
