/*
 * Converts between UTF-8 bytes and code points. Decoding and counting both step through utf8_next,
 * so they agree on where each code point ends, bad bytes included. Encoding builds its output one
 * code point at a time through utf8_append. Broken input on either path becomes a replacement
 * character, not an error.
 */
#include "engine/ui/utf8.h"

namespace engine::ui {

// Reads s[i] unchecked, so i must be below s.size(). Example: E2 82 AC starts with cp = 2, then
// 130, then 8364, which is U+20AC.
char32_t utf8_next(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return REPLACEMENT_CHAR;
    }
    if (i + extra >= s.size()) {  // cut short at the end
        ++i;
        return REPLACEMENT_CHAR;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + k);
        // Only the lead byte is skipped, because this byte may start a character itself: E2 41 42
        // gives U+FFFD, 'A', 'B'.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return REPLACEMENT_CHAR;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return REPLACEMENT_CHAR;
    }
    i += extra + 1;
    return cp;
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    // A code point takes at least one byte, so this never reallocates.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) out.push_back(utf8_next(text, i));
    return out;
}

void utf8_append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHAR;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) utf8_append(out, c);
    return out;
}

size_t utf8_length(std::string_view text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) utf8_next(text, i);
    return n;
}

}  // namespace engine::ui
