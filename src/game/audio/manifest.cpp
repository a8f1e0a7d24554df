/*
 * Turns the parsed sound manifest into a map from sound id to a filled-in entry. File names are
 * filtered first, and an entry left with none is dropped on its own while the loop goes on, so one
 * bad row does not cost the others.
 */
#include "game/audio/manifest.h"

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace game {

namespace js = engine::js;

std::map<std::string, SoundEntry> parse_sound_manifest(const engine::json& doc) {
    std::map<std::string, SoundEntry> out;
    const engine::json& sounds = js::obj(doc, "sounds");
    if (!js::get(doc, "sounds").is_object())
        log_warn("audio",
                 "the sound manifest's \"sounds\" is not an object: every sound is silent");
    for (auto it = sounds.begin(); it != sounds.end(); ++it) {
        const engine::json& e = it.value();
        SoundEntry entry;
        for (const engine::json& f : js::arr(e, "files")) {
            std::string name = js::as_str(f);
            if (!engine::is_safe_relative_path(name)) {
                log_warn("audio", "manifest entry '%s': refused file '%s'", it.key().c_str(),
                         name.c_str());
                continue;
            }
            entry.files.push_back(std::move(name));
        }
        // Tested after the filter, so an entry whose files were all refused goes the same way as
        // one that listed none.
        if (entry.files.empty() || !e.is_object()) {
            log_warn("audio", "manifest entry '%s' has no files", it.key().c_str());
            continue;
        }
        for (const engine::json& u : js::arr(e, "user")) {
            std::string rel = js::as_str(u);
            // An empty name passes, and a refused one is cleared instead of skipped, so the
            // positions hold: "a", "../b", "c" becomes "a", "", "c" and c stays at index 2.
            if (!rel.empty() && !engine::is_safe_relative_path(rel)) {
                log_warn("audio", "manifest entry '%s': refused user file '%s'", it.key().c_str(),
                         rel.c_str());
                rel.clear();
            }
            entry.user.push_back(std::move(rel));
        }
        entry.loop = js::boolean(e, "loop", false);
        entry.cat = js::str(e, "cat", "sfx");
        entry.ref = js::num(e, "ref", 1.5);
        entry.pitch = js::num(e, "pitch", 0.0);
        entry.vol = js::num(e, "vol", 1.0);
        out.emplace(it.key(), std::move(entry));
    }
    return out;
}

}  // namespace game
