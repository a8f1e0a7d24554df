/*
 * Turns the residents' JSON into lookup tables and answers queries on them. Loading reads the
 * file, logs a failure and passes a valid object on to the parser, which drops entries of the
 * wrong type instead of failing. Queries never change the tables: a missing name or template falls
 * back to its key, a missing speech list to null.
 */
#include "game/npc/town_texts.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace game {

namespace {

// A table of texts: non-text members are skipped.
std::map<std::string, std::string> text_table(const engine::json& j) {
    std::map<std::string, std::string> out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
    return out;
}

TownTexts::Lines kinds_table(const engine::json& j) {
    TownTexts::Lines out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_array()) continue;
        // The entry is created before its lines are read, so an array without any text leaves an
        // empty list. Callers of list() must therefore handle an empty list as well as null.
        std::vector<std::string>& list = out[it.key()];
        for (const engine::json& line : it.value())
            if (line.is_string()) list.push_back(line.get<std::string>());
    }
    return out;
}

}  // namespace

TownTexts TownTexts::from_json(const engine::json& j, bool profanity) {
    TownTexts t;
    if (!j.is_object()) return t;
    t.loaded = true;
    t.names = text_table(engine::js::get(engine::js::get(j, "names"), "ru"));
    const engine::json& ui = engine::js::get(j, "ui");
    // "ui" without "ru" is the table itself.
    t.ui = text_table(ui.is_object() && ui.contains("ru") ? ui["ru"] : ui);
    // There is no fallback between the two speech tables: if the chosen one is absent, lines stays
    // empty although loaded is true.
    const engine::json& lines =
        engine::js::get(engine::js::get(j, "lines"), profanity ? "ru_mat" : "ru_clean");
    if (lines.is_object())
        for (auto it = lines.begin(); it != lines.end(); ++it)
            t.lines[it.key()] = kinds_table(it.value());
    return t;
}

TownTexts TownTexts::load(const engine::Files& files, bool profanity) {
    std::string why;
    std::optional<engine::json> j = engine::load_json_file(files.game_path(PATH), &why);
    if (!j || !j->is_object()) {
        // The comparison relies on the exact wording load_json_file gives for an unreadable file;
        // any other reason is logged as invalid JSON.
        log_error("town", "the residents' texts '%s' %s", PATH,
                  !j ? (why == "cannot read" ? "are missing" : "are not valid JSON")
                     : "are not a JSON object");
        return {};
    }
    return from_json(*j, profanity);
}

std::string TownTexts::format(const std::string& key, const engine::json& args) const {
    auto it = ui.find(key);
    if (it == ui.end()) return key;
    std::string out = it->second;
    if (!args.is_object()) return out;
    for (auto a = args.begin(); a != args.end(); ++a) {
        std::string mark = "{";
        mark += a.key();
        mark += '}';
        std::string value;
        if (a.value().is_string())
            value = a.value().get<std::string>();
        else if (a.value().is_number()) {
            // Whole numbers print without a fraction, so 50.0 becomes "50" and 2.5 stays "2.5".
            const double v = a.value().get<double>();
            char buf[32];
            std::snprintf(buf, sizeof buf, v == std::floor(v) ? "%.0f" : "%g", v);
            value = buf;
        } else
            value = a.value().dump();
        // The search resumes behind the inserted value, so a value containing its own mark cannot
        // loop forever. With "{fine}" at 8 and the value "50", it goes on from 10.
        for (size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

std::string TownTexts::name_of(const std::string& type) const {
    auto it = names.find(type);
    return it == names.end() ? type : it->second;
}

// Does not fall back to "all"; the caller has to ask for that key itself. The pointer leads into
// lines and is valid only while that table stays unchanged.
const std::vector<std::string>* TownTexts::list(const std::string& type,
                                                const std::string& kind) const {
    auto t = lines.find(type);
    if (t == lines.end()) return nullptr;
    auto k = t->second.find(kind);
    return k == t->second.end() ? nullptr : &k->second;
}

}  // namespace game
