// Fuzz target: a recording file of any contents, as --analyze reads it: a readable header gives a
// layout that can be decoded, and the samples read are as many as the header promised.
#include "RecordingFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static unsigned long count = 0;
    const std::string path =
        "/tmp/tovin-fuzz-recording-" + std::to_string(getpid()) + "-" + std::to_string(++count) + ".wav";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0 && std::fwrite(data, 1, size, f) != size)
            std::abort();
        std::fclose(f);
    } else {
        std::abort();
    }
    try {
        const tovin::RecordingFile file(path);
        if (!file.layout().supported() || file.sampleRate() <= 0 || file.frames() < 0 ||
            static_cast<std::size_t>(file.frames()) * static_cast<std::size_t>(file.layout().frameBytes()) >
                size)
            std::abort();
        if (file.firstChannel().size() != static_cast<std::size_t>(file.frames()))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    std::remove(path.c_str());
    return 0;
}
