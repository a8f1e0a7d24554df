#pragma once
// Shared by the fuzz targets: a scratch folder per process and quiet logging.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// A fresh folder under the system's temporary folder, made once per process and removed at
// exit. Targets that read through engine::Files write their input below it.
const std::filesystem::path& scratch_dir();

// Writes the input as the file `rel` below `root` (folders made as needed).
void write_input(const std::filesystem::path& root, std::string_view rel, const uint8_t* data,
                 size_t size);

// Warnings are the point of hostile input: only errors are printed, so the fuzzer's own
// output stays readable and each run stays fast.
void quiet_logs();

}  // namespace fuzz
