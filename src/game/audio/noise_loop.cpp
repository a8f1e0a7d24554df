/*
 * Computes the coefficients of a second-order filter once, then runs random samples through it
 * into a stream played by a mixer voice. make() fills the buffer before the voice starts and gives
 * the noise object to a SoundHandle, whose set_volume changes the gain here, not the voice's
 * level. fill() must run again before the buffer of 0.2 s, or 4410 frames, is used up.
 */
#include "game/audio/noise_loop.h"

#include <cmath>
#include <numbers>

#include "engine/audio/stream.h"
#include "game/audio/audio.h"

namespace game {

namespace ea = engine::audio;

NoiseLoop::NoiseLoop(uint64_t seed, const std::string& type, double freq, double q) : _rng(seed) {
    const double w = 2.0 * std::numbers::pi * freq / RATE;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    if (type == "lowpass") {
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
    } else if (type == "highpass") {
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
    } else {
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
    }
    a1 = -2 * c;
    a2 = 1 - alpha;
    // Dividing by a0 here lets fill() leave that term out for each sample.
    b0 /= a0;
    b1 /= a0;
    b2 /= a0;
    a1 /= a0;
    a2 /= a0;
    stream = std::make_shared<ea::Stream>(RATE, size_t(RATE * BUFFER_SEC));
}

SoundHandleRef NoiseLoop::make(Audio& audio, const std::string& type, double freq, double q,
                               double level, const std::optional<glm::vec3>& pos) {
    auto noise = std::make_shared<NoiseLoop>(audio.rng().next_u64(), type, freq, q);
    noise->gain = level;
    ea::PlayParams p;
    p.bus = audio.bus_of("sfx");
    p.loop = true;
    if (pos) {
        p.positional = true;
        p.position = *pos;
        p.ref_distance = 2.5f;
    }
    noise->fill();
    ea::VoiceId voice = audio.mixer().play_stream(noise->stream, p);
    auto h =
        std::make_shared<SoundHandle>(audio, voice, level, true, std::string(), pos.has_value());
    h->noise = std::move(noise);
    return h;
}

void NoiseLoop::fill() {
    for (size_t n = stream->space(); n > 0; --n) {
        double x = _rng.range(-1.0, 1.0);
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Gain is applied after the filter, so a volume change leaves its history intact.
        float s = float(y * gain);
        stream->push(s, s);
    }
}

}  // namespace game
