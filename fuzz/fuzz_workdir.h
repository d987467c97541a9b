#pragma once
// A private folder for the targets that go through files (the INI layer, the CSV loaders),
// made once per fuzzing process and removed at its end.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace ostrel_fuzz {

inline const std::filesystem::path& WorkDir() {
    struct Dir {
        std::filesystem::path path;
        Dir() {
            std::string tmpl = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm")
                                                                    : std::filesystem::temp_directory_path().string()) +
                               "/ostrel_fuzz_XXXXXX";
            if (!mkdtemp(tmpl.data())) std::abort();
            path = tmpl;
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Dir dir;
    return dir.path;
}

}  // namespace ostrel_fuzz
