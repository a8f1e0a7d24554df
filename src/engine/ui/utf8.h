#pragma once
#include <string>
#include <string_view>

namespace engine::ui {

constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

// Decodes the code point at text[i] and advances i past it. A bad, overlong, surrogate or cut
// sequence gives U+FFFD and advances one byte, so every input decodes without stopping.
char32_t utf8_next(std::string_view text, size_t& i);
std::u32string utf8_decode(std::string_view text);
void utf8_append(std::string& out, char32_t c);  // invalid code points are written as U+FFFD
std::string utf8_encode(std::u32string_view text);
size_t utf8_length(std::string_view text);  // in code points

}  // namespace engine::ui
