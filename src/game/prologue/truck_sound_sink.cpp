/*
 * Passes the truck systems' requests to the audio service and to the speech callback. One-shots
 * are played and logged, while loops are held by key, so that repeated calls adjust a running
 * sound instead of starting another. The state kept beside them can be read back without touching
 * the audio.
 */
#include "game/prologue/truck_sound_sink.h"

#include "game/audio/audio.h"
#include "game/audio/sound_handle.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/ui/hud.h"

namespace game {

// The callback keeps a reference to `s`, which must outlive the sink. The HUD is looked up for
// each line, so it may come and go.
std::unique_ptr<TruckSoundSink> TruckSoundSink::with_hud(Services& s) {
    return std::make_unique<TruckSoundSink>(s.audio,
                                            [&s](const std::string& key, const std::string& who) {
                                                if (HUD* hud = s.game.get<HUD>(Slot::hud))
                                                    hud->say(s.i18n.ts(key), s.i18n.ts(who));
                                                else
                                                    s.game.say(s.i18n.ts(key));
                                            });
}

void TruckSoundSink::sample(const std::string& id, double vol, bool at_truck) {
    SoundOptions o;
    o.vol = vol;
    if (at_truck) o.pos = _pos;
    _audio.sample(id, o);
    _shots.push_back(id);
    // The log keeps the last 32 ids.
    if (_shots.size() > 32) _shots.erase(_shots.begin());
}

void TruckSoundSink::loop(const std::string& key, double vol, double tc, double rate) {
    auto it = _loops.find(key);
    // Zero volume keeps a loop running silently; a negative one ends it and forgets the key, so a
    // later call starts it anew.
    if (vol < 0) {
        if (it != _loops.end()) {
            if (it->second) it->second->stop(tc);
            _loops.erase(it);
            _state.erase(key);
        }
        return;
    }
    if (it == _loops.end()) {
        // What follows '#' just tells apart loops of the same sample: "a#off" plays "a". Without a
        // '#' the whole key is the id.
        const std::string id = key.substr(0, key.find('#'));
        std::shared_ptr<SoundHandle> h;
        if (_audio.has(id)) {
            SoundOptions o;
            o.loop = true;
            o.vol = 0.0;
            o.offset_random = true;
            h = _audio.sample(id, o);
        }
        // A null handle is stored too, so a missing sample isn't looked up again at each step.
        it = _loops.emplace(key, h).first;
    }
    if (!it->second) return;
    it->second->set_volume(vol, tc);
    it->second->set_rate(rate);
    _state[key] = {vol, rate, !it->second->ended()};
}

void TruckSoundSink::say(const std::string& key, const std::string& speaker) {
    if (_say) _say(key, speaker);
}

}  // namespace game
