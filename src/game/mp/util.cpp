/*
 * Stateless helpers for colours, difficulty factors and text, where counting and cutting UTF-8
 * both advance by seq_len and so agree on where a character ends.
 */
#include <cstdlib>

#include "game/mp/session_impl.h"

namespace game::mp {

glm::vec4 hex(const char* text) {
    // Skips the leading "#": "#e9c46a" gives 233, 196 and 106, each over 255.
    unsigned long v = std::strtoul(text + 1, nullptr, 16);
    return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f,
            float(v & 255) / 255.0f, 1.0f};
}

double diff_factor(const std::string& level, const std::string& kind) {
    struct Row {
        const char* level;
        double dmg, fine, time;
    };
    static constexpr Row ROWS[] = {
        {"easy", 0.6, 0.6, 1.3}, {"normal", 1.0, 1.0, 1.0}, {"hard", 1.4, 1.4, 0.8}};
    // An unknown level keeps the "normal" row; an unknown kind gives 1.0.
    const Row* row = &ROWS[1];
    for (const Row& r : ROWS)
        if (level == r.level) row = &r;
    if (kind == "dmg") return row->dmg;
    if (kind == "fine") return row->fine;
    if (kind == "time") return row->time;
    return 1.0;
}

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    size_t a = s.find_first_not_of(blanks), b = s.find_last_not_of(blanks);
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

namespace {

size_t seq_len(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 6) return 2;
    if ((c >> 4) == 14) return 3;
    if ((c >> 3) == 30) return 4;
    // A stray continuation byte advances by one, so the loops below cannot stall.
    return 1;
}

}  // namespace

std::string cut_chars(const std::string& s, size_t n) {
    size_t i = 0, count = 0;
    while (i < s.size() && count < n) {
        // A three-byte lead with one byte left advances by one, not past the end.
        i += std::min(seq_len((unsigned char)s[i]), s.size() - i);
        ++count;
    }
    return s.substr(0, i);
}

size_t char_count(const std::string& s) {
    size_t i = 0, count = 0;
    while (i < s.size()) {
        i += std::min(seq_len((unsigned char)s[i]), s.size() - i);
        ++count;
    }
    return count;
}

}  // namespace game::mp
