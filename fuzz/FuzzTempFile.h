#pragma once
// A file of the fuzzer's bytes for readers that take a path; one per process, rewritten for
// every input (in TMPDIR, or /tmp).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Fuzz {

inline std::filesystem::path ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto f = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("ruckmoor-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

inline std::filesystem::path WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    const auto file = ScratchFolder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return file;
}

}  // namespace Fuzz
