#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using json = nlohmann::json;

// Defensive readers for untrusted JSON: a missing key, a null or a wrong type gives the
// default and never throws. `j` itself may be of any type (a non-object reads as empty).
namespace js {

bool has(const json& j, std::string_view key);
double num(const json& j, std::string_view key, double def = 0.0);
float numf(const json& j, std::string_view key, float def = 0.0f);
long long integer(const json& j, std::string_view key, long long def = 0);  // numbers truncate
bool boolean(const json& j, std::string_view key, bool def = false);
std::string str(const json& j, std::string_view key, const std::string& def = {});
// The member when it is an object / array, else an empty object / array.
const json& obj(const json& j, std::string_view key);
const json& arr(const json& j, std::string_view key);
// The member of any type, or null.
const json& get(const json& j, std::string_view key);

// The same for a value that is itself the number / string / ...
double as_num(const json& v, double def = 0.0);
std::string as_str(const json& v, const std::string& def = {});
bool as_bool(const json& v, bool def = false);

}  // namespace js

// Arrays and objects nested deeper than this are refused as malformed: deeper text would
// only come from a hostile file, and copying or printing it recurses once per level.
constexpr int MAX_JSON_DEPTH = 256;

// Parses text; nullopt (and no throw) when it is not valid JSON or is nested deeper than
// MAX_JSON_DEPTH. Every reader of untrusted JSON goes through here.
std::optional<json> parse_json(std::string_view text);
// True when no array or object in `text` lies deeper than `max_depth` (strings skipped).
// Checks nesting only, not validity; for readers that hand text to another parser.
bool json_depth_within(std::string_view text, int max_depth = MAX_JSON_DEPTH);
// Reads and parses a file; nullopt when it cannot be read or is not valid JSON.
// `error` (optional) receives a short reason.
std::optional<json> load_json_file(const std::filesystem::path& path, std::string* error = nullptr);
// Writes atomically (a temporary file renamed over the target); false on failure.
bool save_json_file(const std::filesystem::path& path, const json& value, int indent = 2);
// Serialises without throwing on invalid UTF-8 (bad bytes are replaced).
std::string dump_json(const json& value, int indent = -1);

}  // namespace engine
