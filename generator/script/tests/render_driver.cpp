// A stand-in for the program's --render entry, so the renderer can be run as a real process.
#include "Renderer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--render") != 0) {
        std::fputs("usage: tovin_render_driver --render OUT.wav [OPTIONS] SCRIPT.tns\n", stderr);
        return 2;
    }
    return tovin::runRenderCommand(argc, argv);
}
