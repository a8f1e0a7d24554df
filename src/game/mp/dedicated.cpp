// The dedicated server's start from its command line.
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "game/mp/session.h"

namespace game {

// Accepts 0 to 65535; anything else is logged and PORT is returned. Empty text needs its own test,
// because strtol reads it as 0 with nothing left over. 80x fails on the leftover x, and a number
// too long for a long comes back as its limit and fails the range.
int Session::parse_port(const std::string& text) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 65535) {
        log_warn("mp", "--port='%.32s' is not a port: %d is used", text.c_str(), PORT);
        return PORT;
    }
    return int(v);
}

// %20 becomes 2 * 16 + 0 = 32, a space. A % without two hexadecimal digits after it stays as it
// is, and so does +.
std::string Session::uri_decode(const std::string& text) {
    auto hexval = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && hexval(text[i + 1]) >= 0 &&
            hexval(text[i + 2]) >= 0) {
            out += char(hexval(text[i + 1]) * 16 + hexval(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

int Session::start_dedicated(int p, const std::string& id, const std::string& name,
                             const std::string& manager) {
    if (!id.empty()) room_id = id;
    if (!name.empty()) room_name = name;
    if (!manager.empty()) room_manager = manager;
    current_room_name = room_name;
    int code = host_game(p, true);
    if (code != 0) {
        std::fprintf(stderr, "Dedicated server failed: %s\n", last_error.c_str());
        return code;
    }
    std::printf("VALMORA dedicated server listening on UDP %d (max %d players)\n",
                int(transport().port()), MAX_PLAYERS);
    // Standard output is buffered when it goes to a file or pipe; unflushed, the line could stay
    // unseen while the server runs.
    std::fflush(stdout);
    return 0;
}

}  // namespace game
