#pragma once
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "game/audio/sound_handle.h"

namespace engine::audio {
class Stream;
}

namespace game {

class Audio;

// Filtered white noise fed each frame into a generated stream: the "spray", "scrape" and
// "paint" loops. The filter keeps its history across frames, so the noise is seamless.
class NoiseLoop {
public:
    static constexpr int RATE = 22050;
    static constexpr double BUFFER_SEC = 0.2;

    // type "lowpass", "highpass", anything else a band-pass with 0 dB peak.
    static SoundHandleRef make(Audio& audio, const std::string& type, double freq, double q,
                               double level, const std::optional<glm::vec3>& pos);
    NoiseLoop(uint64_t seed, const std::string& type, double freq, double q);

    void fill();  // tops the stream's buffer up

    double gain = 0.0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::shared_ptr<engine::audio::Stream> stream;

private:
    engine::Rng _rng;
};

}  // namespace game
