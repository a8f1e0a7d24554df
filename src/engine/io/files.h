#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::optional<std::string> read_text_file(const std::filesystem::path& path);  // also binary
// Writes `data` to "<path>.tmp", made exclusively (a file or link already there is removed,
// never written through), flushed to disk, renamed over `path`, and the folder flushed.
// False on any failure, with `error` (optional) given a short reason; `path` is untouched.
bool write_text_file_atomic(const std::filesystem::path& path, std::string_view data,
                            std::string* error = nullptr);
// Renames `path` to the first free "<path><suffix>", "<path><suffix>.1", ".2", ... and
// never replaces a file already there. The new path, or empty when it cannot be moved.
std::filesystem::path move_aside(const std::filesystem::path& path, const std::string& suffix);
bool file_exists(const std::filesystem::path& path);

// True for a relative path that stays inside its root: no "..", no root or drive name,
// no empty name. Paths built from data or network input go through this first.
bool is_safe_relative_path(std::string_view rel);

// The two folders the game reads and writes: the read-only game folder (data/, assets/)
// and the per-user folder (settings, profile). Reads below the game folder take
// relative paths and refuse those leaving it.
class Files {
public:
    Files() = default;
    Files(std::filesystem::path game_dir, std::filesystem::path user_dir);

    const std::filesystem::path& game_dir() const { return _game_dir; }
    const std::filesystem::path& user_dir() const { return _user_dir; }

    // Full path of a game file, or empty when `rel` is unsafe.
    std::filesystem::path game_path(std::string_view rel) const;
    std::filesystem::path user_path(std::string_view rel) const;
    bool game_file_exists(std::string_view rel) const;
    std::optional<std::string> read_game_file(std::string_view rel) const;
    std::optional<std::string> read_user_file(std::string_view rel) const;
    // Makes the folder; `error` (optional) receives a short reason on failure.
    bool write_user_file(std::string_view rel, std::string_view data,
                         std::string* error = nullptr) const;

private:
    std::filesystem::path _game_dir;
    std::filesystem::path _user_dir;
};

// $XDG_DATA_HOME/valmora, else ~/.local/share/valmora (else ./user when HOME is unset).
std::filesystem::path default_user_dir(const std::string& app_name);
// The folder of the running executable.
std::filesystem::path executable_dir();

}  // namespace engine
