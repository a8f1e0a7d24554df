/*
 * Gives each object its own scratch folder: the process id separates test programs running at
 * once, the counter separates objects within one.
 */
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("valmora_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so leftovers of an earlier run are cleared first.
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        // With an error code the removal reports failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};
