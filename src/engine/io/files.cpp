#include "engine/io/files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

std::optional<std::string> read_text_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool write_text_file_atomic(const fs::path& path, std::string_view data) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.flush();
        if (!out) return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool is_safe_relative_path(std::string_view rel) {
    if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return false;
    if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos ||
        rel.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view part = rel.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

Files::Files(fs::path game_dir, fs::path user_dir)
    : _game_dir(std::move(game_dir)), _user_dir(std::move(user_dir)) {}

fs::path Files::game_path(std::string_view rel) const {
    if (!is_safe_relative_path(rel)) {
        log_warn("files", "refused game path '%.*s'", int(rel.size()), rel.data());
        return {};
    }
    return _game_dir / fs::path(rel);
}

fs::path Files::user_path(std::string_view rel) const {
    if (!is_safe_relative_path(rel)) {
        log_warn("files", "refused user path '%.*s'", int(rel.size()), rel.data());
        return {};
    }
    return _user_dir / fs::path(rel);
}

bool Files::game_file_exists(std::string_view rel) const {
    fs::path p = game_path(rel);
    return !p.empty() && file_exists(p);
}

std::optional<std::string> Files::read_game_file(std::string_view rel) const {
    fs::path p = game_path(rel);
    if (p.empty()) return std::nullopt;
    return read_text_file(p);
}

std::optional<std::string> Files::read_user_file(std::string_view rel) const {
    fs::path p = user_path(rel);
    if (p.empty()) return std::nullopt;
    return read_text_file(p);
}

bool Files::write_user_file(std::string_view rel, std::string_view data) const {
    fs::path p = user_path(rel);
    if (p.empty()) return false;
    return write_text_file_atomic(p, data);
}

fs::path default_user_dir(const std::string& app_name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / app_name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / app_name;
    return fs::path("user") / app_name;
}

fs::path executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

}  // namespace engine
