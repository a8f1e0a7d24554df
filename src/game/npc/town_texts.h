#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/io/json.h"

namespace engine {
class Files;
}

namespace game {

// The residents' texts of "data/i18n/npc_town.json": display names by type key, interface
// templates with {name}/{fine} placeholders, and the speech table (a type key or "all" to a
// speech kind to its lines), mature or clean by the profanity switch at load time.
struct TownTexts {
    static constexpr const char* PATH = "data/i18n/npc_town.json";

    using Lines = std::map<std::string, std::vector<std::string>>;  // speech kind -> lines

    std::map<std::string, std::string> names;
    std::map<std::string, std::string> ui;
    std::map<std::string, Lines> lines;  // type key or "all" -> kinds
    bool loaded = false;                 // false: the file was missing or not an object

    // Reads the file; a missing file or one that is not a JSON object leaves every table
    // empty and `loaded` false (logged naming the file). Missing members give empty tables;
    // entries that are not texts are skipped.
    static TownTexts load(const engine::Files& files, bool profanity);
    static TownTexts from_json(const engine::json& j, bool profanity);

    // The template of key with each {arg} replaced by its value's text; the key itself when
    // the table lacks it.
    std::string format(const std::string& key, const engine::json& args = {}) const;
    // The display name of a type, the type key itself without one.
    std::string name_of(const std::string& type) const;
    // A list of a type's kind, or null.
    const std::vector<std::string>* list(const std::string& type, const std::string& kind) const;
};

}  // namespace game
