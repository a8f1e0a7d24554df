/*
 * Passes the truck doors' sound calls straight on to the audio service, packing a sample's
 * position and volume into the options it takes.
 */
#include "game/props/truck_sounds.h"

#include "game/audio/audio.h"

namespace game {

bool AudioDoorSounds::has(const std::string& id) const {
    return _audio.has(id);
}

void AudioDoorSounds::sample(const std::string& id, const glm::vec3& pos, double vol) {
    SoundOptions o;
    o.pos = pos;
    o.vol = vol;
    _audio.sample(id, o);
}

void AudioDoorSounds::play(const std::string& name, const engine::json& options) {
    _audio.play(name, options);
}

}  // namespace game
