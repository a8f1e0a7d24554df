/*
 * Wraps the JSON library so that odd input gives defaults or nullopt instead of exceptions. The
 * keyed readers go through one member lookup that yields a shared null for a missing key, then
 * check the type. Text is checked for nesting depth before it is parsed, and files are read and
 * written through the helpers in files.h.
 */
#include "engine/io/json.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {
namespace js {
namespace {
// The lookups return references, so their fallbacks must outlive the call; these statics do. A
// reference to a real member lasts only as long as the document it came from.
const json& null_value() {
    static const json v;
    return v;
}
const json& empty_object() {
    static const json v = json::object();
    return v;
}
const json& empty_array() {
    static const json v = json::array();
    return v;
}
}  // namespace

const json& get(const json& j, std::string_view key) {
    if (!j.is_object()) return null_value();
    auto it = j.find(key);
    return it == j.end() ? null_value() : *it;
}

bool has(const json& j, std::string_view key) {
    return j.is_object() && j.contains(key);
}

double num(const json& j, std::string_view key, double def) {
    return as_num(get(j, key), def);
}

float numf(const json& j, std::string_view key, float def) {
    return static_cast<float>(as_num(get(j, key), def));
}

long long integer(const json& j, std::string_view key, long long def) {
    const json& v = get(j, key);
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Converting NaN or an out-of-range double to an integer is undefined, so these give the
        // default. Only NaN differs from itself, and 9.2e18 lies just under 2^63. Other values
        // lose their fraction: 2.9 gives 2, -2.9 gives -2.
        if (d != d || d > 9.2e18 || d < -9.2e18) return def;
        return static_cast<long long>(d);
    }
    return def;
}

bool boolean(const json& j, std::string_view key, bool def) {
    return as_bool(get(j, key), def);
}

std::string str(const json& j, std::string_view key, const std::string& def) {
    return as_str(get(j, key), def);
}

const json& obj(const json& j, std::string_view key) {
    const json& v = get(j, key);
    return v.is_object() ? v : empty_object();
}

const json& arr(const json& j, std::string_view key) {
    const json& v = get(j, key);
    return v.is_array() ? v : empty_array();
}

double as_num(const json& v, double def) {
    return v.is_number() ? v.get<double>() : def;
}
std::string as_str(const json& v, const std::string& def) {
    return v.is_string() ? v.get<std::string>() : def;
}
bool as_bool(const json& v, bool def) {
    return v.is_boolean() ? v.get<bool>() : def;
}

}  // namespace js

bool json_depth_within(std::string_view text, int max_depth) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the character after a backslash, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With max_depth 1, "[1]" passes and the second bracket of "[[1]]" makes the depth 2
            // and fails.
            if (++depth > max_depth) return false;
        } else if (c == ']' || c == '}') {
            // Brackets are not matched by kind, and surplus closing ones take the depth below
            // zero.
            --depth;
        }
    }
    return true;
}

std::optional<json> parse_json(std::string_view text) {
    // Checked before parsing: the parser itself copes, but the value it builds would not.
    if (!json_depth_within(text)) {
        log_warn("json", "text nested deeper than %d levels refused", MAX_JSON_DEPTH);
        return std::nullopt;
    }
    // The last argument turns exceptions off; a syntax error then comes back as a discarded value.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::optional<json> load_json_file(const std::filesystem::path& path, std::string* error) {
    auto text = read_text_file(path);
    if (!text) {
        if (error) *error = "cannot read";
        return std::nullopt;
    }
    auto j = parse_json(*text);
    // Text refused for its depth gets this same reason; only the log tells the two apart.
    if (!j && error) *error = "not valid JSON";
    return j;
}

std::string dump_json(const json& value, int indent) {
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

bool save_json_file(const std::filesystem::path& path, const json& value, int indent) {
    return write_text_file_atomic(path, dump_json(value, indent) + "\n");
}

}  // namespace engine
