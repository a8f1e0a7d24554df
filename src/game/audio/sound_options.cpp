/*
 * Reads a JSON record into a SoundOptions key by key, so sounds can be described as data. A record
 * that is not an object gives the plain defaults, and `follow` and `rng` have no key here and keep
 * theirs.
 */
#include "game/audio/sound_types.h"

#include "game/core/u.h"

namespace game {

SoundOptions SoundOptions::from_json(const engine::json& j) {
    namespace js = engine::js;
    SoundOptions o;
    if (!j.is_object()) return o;
    // Writes on a number alone, so the optional otherwise stays empty and the manifest entry's
    // value can still apply; an explicit 0 counts as given.
    auto opt_num = [&](const char* key, std::optional<double>& out) {
        if (js::get(j, key).is_number()) out = js::num(j, key);
    };
    if (js::has(j, "pos")) o.pos = U::v3(js::get(j, "pos"));
    opt_num("vol", o.vol);
    opt_num("ref", o.ref);
    opt_num("pitch", o.pitch);
    opt_num("offset", o.offset);
    opt_num("when", o.when);
    opt_num("strength", o.strength);
    opt_num("mass", o.mass);
    opt_num("dur", o.dur);
    opt_num("freq", o.freq);
    opt_num("interval", o.interval);
    if (js::get(j, "loop").is_boolean()) o.loop = js::boolean(j, "loop");
    o.variant = int(js::integer(j, "variant", -1));
    o.bus = js::str(j, "bus");
    o.dest = js::str(j, "dest");
    o.max = js::num(j, "max", 0.0);
    o.rate = js::num(j, "rate", 1.0);
    o.offset_random = js::boolean(j, "offset_random");
    // The inner read is the fallback of the outer, so "fadeIn" wins when both spellings are
    // present.
    o.fade_in = js::num(j, "fadeIn", js::num(j, "fade_in", 0.0));
    o.key = js::str(j, "key");
    o.gap = js::num(j, "gap", 0.03);
    o.surface = js::str(j, "surface");
    o.material = js::str(j, "material");
    o.kind = js::str(j, "kind");
    o.track = js::str(j, "track");
    o.heavy = js::boolean(j, "heavy");
    o.wall = js::boolean(j, "wall");
    o.slam = js::boolean(j, "slam");
    o.lighter = js::boolean(j, "lighter");
    o.stop = js::boolean(j, "stop");
    o.car = js::boolean(j, "car");
    return o;
}

}  // namespace game
