#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/scene/signal.h"

namespace game {

// The text service: player-facing texts by dotted key ("prompt.take") from the tables
// "data/i18n/ru.json" and "en.json" of the game folder, with random variants, {name}
// variables and the profanity token "{!word}" shown or censored by one switch; and the
// client's reaction lines from "npc_reactions_mature.json" / "npc_reactions_clean.json".
// A missing or malformed table is empty; a missing key shows the key itself. Never throws.
class I18n {
public:
    // Reads the tables once. `profanity` is the saved switch; `rng` draws the variants and
    // must outlive the service.
    I18n(const engine::Files& files, bool profanity, engine::Rng& rng);

    // The value of a key: a text (formatted), or any other table value unchanged; the key
    // itself when it is found nowhere. An override for the key wins.
    engine::json t(const std::string& key, const engine::json& vars = {}) const;
    // `t` as text: numbers and other values in their text form. The usual call.
    std::string ts(const std::string& key, const engine::json& vars = {}) const;
    // Every variant, formatted: empty for a missing key, one text for a non-list value.
    std::vector<std::string> t_list(const std::string& key, const engine::json& vars = {}) const;
    bool has(const std::string& key) const;  // in the current language or in "ru"
    // One reaction line of a kind ("punch", "heavy", ...), or "".
    std::string npc_line(const std::string& kind) const;

    void set_profanity(bool on);
    void set_lang(const std::string& code);  // "en" gives English, anything else Russian
    // A value that replaces the key's table value; null removes the override.
    void set_override(const std::string& key, const engine::json& value = nullptr);

    // Fills a text: "{!word}" tokens first (the word or its censored form), then {name}
    // variables when `vars` is a non-empty object. Inserted values are never scanned again.
    std::string format(const std::string& text, const engine::json& vars = {}) const;
    // "word" -> "w****": the first character and an asterisk per further character (at least
    // two); a word of at most one character stays. Counts UTF-8 characters, not bytes.
    static std::string censor(const std::string& word);

    const std::string& lang() const { return _lang; }
    bool profanity() const { return _profanity; }

    engine::Signal<const std::string&> lang_changed;  // the new language code

private:
    const engine::json* _lookup(const engine::json& table, const std::string& key) const;
    const engine::json* _find(const std::string& key) const;  // current language, then "ru"
    engine::json _finish(const engine::json& value, const engine::json& vars) const;

    std::map<std::string, engine::json> _langs;      // "ru", "en"
    std::map<std::string, engine::json> _reactions;  // "mature", "clean"
    std::map<std::string, engine::json> _overrides;
    std::string _lang = "ru";
    bool _profanity = true;
    engine::Rng& _rng;
};

// The text form of a JSON value: a text as it is, whole numbers without decimals,
// other values as compact JSON.
std::string json_text(const engine::json& v);

}  // namespace game
