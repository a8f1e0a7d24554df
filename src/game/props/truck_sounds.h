#pragma once
#include "game/world/truck_doors.h"

namespace game {

class Audio;

// The truck doors' sounds through the audio service: manifest samples and named sounds.
class AudioDoorSounds : public DoorSounds {
public:
    explicit AudioDoorSounds(Audio& audio) : _audio(audio) {}  // `audio` outlives it
    bool has(const std::string& id) const override;
    void sample(const std::string& id, const glm::vec3& pos, double vol) override;
    void play(const std::string& name, const engine::json& options) override;

private:
    Audio& _audio;
};

}  // namespace game
