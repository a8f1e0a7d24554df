/*
 * Gives the fuzz targets a private folder, a way to put an input into it as a file, and a quieter
 * log. The folder belongs to a function-local static, so the first call creates it and the
 * static's destructor deletes it.
 */
#include "fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "valmora_fuzz_XXXXXX").string();
        // mkdtemp fills in the X's in place, hence the writable string. If it fails, the path
        // stays empty and the destructor removes nothing.
        if (char* made = ::mkdtemp(tmpl.data())) path = made;
    }
    ~Scratch() {
        // With an error code, a failed removal cannot throw out of the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& scratch_dir() {
    static Scratch scratch;
    return scratch.path;
}

void write_input(const std::filesystem::path& root, std::string_view rel, const uint8_t* data,
                 size_t size) {
    std::filesystem::path p = root / rel;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    // Truncating matters when a shorter input follows a longer one: no old bytes remain at the
    // end.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void quiet_logs() {
    engine::set_log_level(engine::LogLevel::error);
}

}  // namespace fuzz
