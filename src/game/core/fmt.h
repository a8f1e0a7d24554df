#pragma once
#include <cstdio>
#include <string>

namespace game {

// printf-style formatting into a string of at most 511 bytes (longer text is cut).
std::string fmt(const char* f, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

}  // namespace game
