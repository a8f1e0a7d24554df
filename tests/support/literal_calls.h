#pragma once
// Calls with a string literal as their first argument, found in source text: `name("literal"`.
// A plain scanner rather than std::regex, whose code g++ 12 warns about under the sanitizers.
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct LiteralCall {
    std::string name;     // one of the names asked for
    std::string literal;  // the text between the quotes (escapes left as written)
    char after = '\0';    // the first character past the closing quote and any spaces
};

// Every `name( "literal"` where `name` is one of `names` and starts a word; spaces may stand
// before the parenthesis too when `spaced`. A call the filter refuses is passed over, and the
// scan goes on just after its name; one it takes resumes the scan past its literal.
template <class Filter>
std::vector<LiteralCall> literal_calls(std::string_view text,
                                       std::initializer_list<std::string_view> names, bool spaced,
                                       Filter take) {
    auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto skip_spaces = [&](size_t i) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        return i;
    };
    std::vector<LiteralCall> out;
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i + 1;
        if (i == 0 || !is_word(text[i - 1])) {
            for (std::string_view name : names) {
                if (text.substr(i, name.size()) != name) continue;
                size_t k = i + name.size();
                if (spaced) k = skip_spaces(k);
                if (k >= text.size() || text[k] != '(') continue;
                k = skip_spaces(k + 1);
                if (k >= text.size() || text[k] != '"') continue;
                const size_t close = text.find('"', k + 1);
                if (close == std::string_view::npos) continue;
                LiteralCall call{std::string(name), std::string(text.substr(k + 1, close - k - 1))};
                const size_t end = skip_spaces(close + 1);
                call.after = end < text.size() ? text[end] : '\0';
                if (!take(call)) continue;
                out.push_back(std::move(call));
                next = close + 1;
                break;
            }
        }
        i = next;
    }
    return out;
}

}  // namespace test_support
