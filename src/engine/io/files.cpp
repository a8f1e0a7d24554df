/*
 * Reads whole files, replaces files in one step, and builds paths below the game and user folders
 * from relative names. The Files methods check a name by its text first; a refused name becomes an
 * empty path, which the reading, writing and existence methods test before they touch the disk.
 * Failures come back as nullopt, false or an empty path.
 */
#include "engine/io/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

std::optional<std::string> read_text_file(const fs::path& path) {
    std::error_code ec;
    // Follows links, and turns away folders and pipes before the open; opening a pipe could block
    // until a writer appears.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    // An empty file adds nothing to the stream, so the result is an empty string, not nullopt.
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

namespace {

// Reads errno, so call it before another system call can overwrite it. The constant false lets a
// caller return the result directly.
bool fail(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
}

// write may accept fewer bytes than asked. If 4 of 10 are taken, the view shrinks to the last 6
// and the loop goes on. Empty data succeeds without a call.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        // A signal arrived before a byte was written, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// O_EXCL with O_NOFOLLOW: a link planted under the temporary name makes the open fail
// rather than sending the data wherever it points.
int open_exclusive(const fs::path& tmp) {
    return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

bool write_text_file_atomic(const fs::path& path, std::string_view data, std::string* error) {
    std::error_code ec;
    // A bare file name has no parent; "." stands in for it here and in the folder flush at the
    // end.
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The error code is not looked at: if the folder is still missing, creating the temporary file
    // fails and reports the reason.
    fs::create_directories(dir, ec);
    fs::path tmp = path;
    // Appends to the whole name, so "a.json" becomes "a.json.tmp". Being in the same folder keeps
    // it on the same file system, which rename requires.
    tmp += ".tmp";
    int fd = open_exclusive(tmp);
    if (fd < 0 && errno == EEXIST) {
        // Left by a run that died mid-write, or planted: unlink removes the name only.
        ::unlink(tmp.c_str());
        fd = open_exclusive(tmp);
    }
    if (fd < 0) return fail(error, "cannot create the temporary file");
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file.
    bool ok = write_all(fd, data) && ::fsync(fd) == 0;
    int saved = errno;
    // close stands first in the expression so that the descriptor is released even when the write
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        errno = saved;
        fail(error, "cannot write the temporary file");
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        fail(error, "cannot rename the temporary file");
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is durable only once the folder is on disk too.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder does not change the result, since the new content is already in
    // place under its name.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// With suffix ".bad", "a.json" tries "a.json.bad", then "a.json.bad.1", up to "a.json.bad.999". An
// empty result means the move failed or all 1000 names were passed over.
fs::path move_aside(const fs::path& path, const std::string& suffix) {
    for (int n = 0; n < 1000; ++n) {
        std::string name = path.string();
        name += suffix;
        if (n > 0) {
            name += '.';
            name += std::to_string(n);
        }
        const fs::path to(name);
        // link + unlink never replaces an existing name, unlike rename.
        if (::link(path.c_str(), to.c_str()) == 0) {
            ::unlink(path.c_str());
            return to;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: rename when the name is free.
        std::error_code ec;
        // A name whose state cannot be determined counts as taken.
        if (fs::exists(to, ec) || ec) continue;
        fs::rename(path, to, ec);
        return ec ? fs::path() : to;
    }
    return {};
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool is_safe_relative_path(std::string_view rel) {
    // Joining a root with an absolute path would drop the root, so a leading slash is refused.
    if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return false;
    // A NUL would cut the path short at the system call; backslash and colon are separator and
    // drive marks on Windows.
    if (rel.find('\0') != std::string_view::npos || rel.find('\\') != std::string_view::npos ||
        rel.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= lets a trailing slash produce one last empty part: "data/" has size 5, start reaches
    // 5, and the path is refused.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        std::string_view part = rel.substr(start, end - start);
        // ".." is refused wherever it stands, so "a/../b" fails although it would resolve inside
        // the root. A single "." passes.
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

bool Files::write_user_file(std::string_view rel, std::string_view data, std::string* error) const {
    fs::path p = user_path(rel);
    if (p.empty()) {
        if (error) *error = "unsafe path";
        return false;
    }
    return write_text_file_atomic(p, data, error);
}

// A variable that is set but empty is treated as unset. The last fallback is relative to the
// current folder.
fs::path default_user_dir(const std::string& app_name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / app_name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / app_name;
    return fs::path("user") / app_name;
}

fs::path executable_dir() {
    std::error_code ec;
    // On Linux this link names the running binary, whatever the current folder is.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

}  // namespace engine
