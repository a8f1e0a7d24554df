/*
 * Loads text tables once, then answers each request in two stages: a dotted key is resolved to a
 * JSON value (override, current language, Russian), and that value is turned into text by drawing
 * a variant and filling its tokens. Lookups hand out pointers into the loaded tables, which do not
 * change after construction, so only formatted results are copied. Language and profanity switches
 * change what later calls return and announce it through one signal. Reaction lines come from
 * separate tables with a fallback order of their own.
 */
#include "game/core/i18n.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace game {

namespace {

// A missing file is silent because parts and languages are optional, while a malformed one is
// logged. Both give an empty object, so the caller can merge the result without a check.
engine::json read_table_file(const engine::Files& files, const std::string& rel) {
    auto text = files.read_game_file(rel);
    if (!text) return engine::json::object();
    auto j = engine::parse_json(*text);
    if (!j || !j->is_object()) {
        log_warn("i18n", "text table '%s' is not a JSON object; ignored", rel.c_str());
        return engine::json::object();
    }
    return *j;
}

// A table is its main file "<code>.json" plus, folded in by key in name order, the parts
// "<code>_<area>.json" that each area of the game keeps beside it. The main file wins.
engine::json load_table(const engine::Files& files, const std::string& code) {
    engine::json table = engine::json::object();
    std::vector<std::string> parts;
    std::error_code ec;
    std::filesystem::path dir = files.game_path("data/i18n");
    if (!dir.empty()) {
        // The error-code forms end the loop on a missing or unreadable folder instead of throwing.
        for (auto it = std::filesystem::directory_iterator(dir, ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            // The length test asks for at least one character of area name: for "ru", "_" and
            // ".json" make 8 characters, so "ru_.json" is skipped and "ru_a.json" (9) is taken.
            if (name.size() > code.size() + 6 && name.rfind(code + "_", 0) == 0 &&
                name.ends_with(".json") && !name.ends_with(".json.json"))
                parts.push_back(name);
        }
    }
    // Directory order is unspecified; sorting makes the result the same everywhere. When two parts
    // share a key, the later name wins.
    std::sort(parts.begin(), parts.end());
    for (const std::string& part : parts)
        table.update(read_table_file(files, "data/i18n/" + part), true);
    // Merged last so that its values win. The true flag merges nested objects instead of replacing
    // them, so a part's "prompt.a" survives beside the main file's "prompt.b".
    table.update(read_table_file(files, "data/i18n/" + code + ".json"), true);
    return table;
}

bool is_utf8_continuation(unsigned char c) {
    // Continuation bytes have the bit form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string json_text(const engine::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number_float()) {
        double d = v.get<double>();
        // 3.0 becomes "3", while 2.5 goes on to "%g". The bound keeps the cast within the range of
        // long long; larger values, infinities and NaN also take "%g", which keeps six significant
        // digits.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string((long long)d);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    if (v.is_null()) return "";
    return engine::dump_json(v);
}

// All four entries are created even when their files are missing, which is what lets the later
// at("ru") and at("clean") calls succeed.
I18n::I18n(const engine::Files& files, bool profanity, engine::Rng& rng)
    : _profanity(profanity), _rng(rng) {
    _langs["ru"] = load_table(files, "ru");
    _langs["en"] = load_table(files, "en");
    _reactions["mature"] = load_table(files, "npc_reactions_mature");
    _reactions["clean"] = load_table(files, "npc_reactions_clean");
}

// Walks one object level per dotted part: "prompt.take" opens "prompt", then finds "take" in it. A
// step into a non-object ends the search, and a table key that itself contains a dot can't be
// reached.
const engine::json* I18n::_lookup(const engine::json& table, const std::string& key) const {
    const engine::json* cur = &table;
    size_t start = 0;
    while (true) {
        size_t dot = key.find('.', start);
        std::string part =
            key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(part);
        if (it == cur->end()) return nullptr;
        cur = &*it;
        if (dot == std::string::npos) return cur;
        start = dot + 1;
    }
}

const engine::json* I18n::_find(const std::string& key) const {
    auto cur = _langs.find(_lang);
    if (cur != _langs.end())
        if (const engine::json* v = _lookup(cur->second, key)) return v;
    if (_lang != "ru")
        if (const engine::json* v = _lookup(_langs.at("ru"), key)) return v;
    return nullptr;
}

// A list yields one random entry, so repeated calls for the same key may differ and each draw
// advances the shared generator, although the method is const. An empty list gives an empty text.
engine::json I18n::_finish(const engine::json& value, const engine::json& vars) const {
    if (value.is_array()) {
        if (value.empty()) return "";
        const engine::json& pick = value[size_t(_rng.range_int(0, int(value.size()) - 1))];
        return pick.is_string() ? engine::json(format(pick.get<std::string>(), vars)) : pick;
    }
    if (value.is_string()) return format(value.get<std::string>(), vars);
    return value;
}

engine::json I18n::t(const std::string& key, const engine::json& vars) const {
    // An override is not drawn from: a list is returned whole. Lookups by `has` and `t_list` go to
    // the tables alone.
    if (auto o = _overrides.find(key); o != _overrides.end()) {
        if (o->second.is_string()) return format(o->second.get<std::string>(), vars);
        return o->second;
    }
    const engine::json* v = _find(key);
    if (!v) return key;
    return _finish(*v, vars);
}

std::string I18n::ts(const std::string& key, const engine::json& vars) const {
    return json_text(t(key, vars));
}

std::vector<std::string> I18n::t_list(const std::string& key, const engine::json& vars) const {
    const engine::json* v = _find(key);
    if (!v) return {};
    std::vector<std::string> out;
    auto add = [&](const engine::json& e) {
        out.push_back(e.is_string() ? format(e.get<std::string>(), vars) : json_text(e));
    };
    if (v->is_array()) {
        for (const auto& e : *v) add(e);
    } else {
        add(*v);
    }
    return out;
}

bool I18n::has(const std::string& key) const {
    return _find(key) != nullptr;
}

std::string I18n::npc_line(const std::string& kind) const {
    // For a kind missing in English with profanity on, the search goes from mature English to
    // mature Russian to clean Russian. The line found is not passed through `format`.
    const engine::json& set = _reactions.at(_profanity ? "mature" : "clean");
    auto pool_of = [&](const engine::json& s, const std::string& lang) -> const engine::json* {
        const engine::json& l = engine::js::obj(s, lang);
        auto it = l.find(kind);
        return it == l.end() ? nullptr : &*it;
    };
    const engine::json* pool = pool_of(set, _lang);
    if (!pool) pool = pool_of(set, "ru");
    if (!pool) pool = pool_of(_reactions.at("clean"), "ru");
    if (!pool) return "";
    if (pool->is_array()) {
        if (pool->empty()) return "";
        return json_text((*pool)[size_t(_rng.range_int(0, int(pool->size()) - 1))]);
    }
    return json_text(*pool);
}

void I18n::set_profanity(bool on) {
    _profanity = on;
    // The language is unchanged, but formatted texts now differ, so listeners get the same signal
    // as for a language switch.
    lang_changed.emit(_lang);
}

void I18n::set_lang(const std::string& code) {
    _lang = code == "en" ? "en" : "ru";
    lang_changed.emit(_lang);
}

void I18n::set_override(const std::string& key, const engine::json& value) {
    if (value.is_null())
        _overrides.erase(key);
    else
        _overrides[key] = value;
}

std::string I18n::censor(const std::string& word) {
    // Split into UTF-8 characters: a lead byte and its continuation bytes.
    std::vector<std::string> chars;
    for (size_t i = 0; i < word.size();) {
        size_t j = i + 1;
        while (j < word.size() && is_utf8_continuation((unsigned char)word[j])) ++j;
        // Cutting at whole characters matters for Cyrillic, where each letter takes two bytes; a
        // byte cut would leave broken UTF-8 and double the asterisks.
        chars.push_back(word.substr(i, j - i));
        i = j;
    }
    if (chars.size() <= 1) return word;
    // Four characters give three asterisks; two characters still give two, so "ab" becomes "a**".
    size_t stars = std::max<size_t>(2, chars.size() - 1);
    return chars[0] + std::string(stars, '*');
}

std::string I18n::format(const std::string& text, const engine::json& vars) const {
    // Words appear in full only in Russian with the switch on; in English they are censored either
    // way.
    bool uncensored = _profanity && _lang == "ru";
    std::string pass1;
    pass1.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "{!") == 0) {
            size_t close = text.find('}', i + 2);
            // An unclosed "{!" or an empty "{!}" is no token and is copied as it stands.
            if (close != std::string::npos && close > i + 2) {
                std::string word = text.substr(i + 2, close - i - 2);
                pass1 += uncensored ? word : censor(word);
                i = close + 1;
                continue;
            }
        }
        pass1 += text[i++];
    }
    if (!vars.is_object() || vars.empty()) return pass1;

    std::string out;
    out.reserve(pass1.size());
    for (size_t i = 0; i < pass1.size();) {
        if (pass1[i] == '{') {
            size_t j = i + 1;
            while (j < pass1.size() && is_name_char(pass1[j])) ++j;
            if (j > i + 1 && j < pass1.size() && pass1[j] == '}') {
                auto it = vars.find(pass1.substr(i + 1, j - i - 1));
                // An unknown name keeps its braces: "{n} of {max}" with only n = 2 gives "2 of
                // {max}". Copying then moves on by one byte, so a later token is still found.
                if (it != vars.end()) {
                    out += json_text(*it);  // appended to the output: never rescanned
                    i = j + 1;
                    continue;
                }
            }
        }
        out += pass1[i++];
    }
    return out;
}

}  // namespace game
