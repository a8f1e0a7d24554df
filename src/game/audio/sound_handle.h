#pragma once
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/mixer.h"
#include "engine/scene/object.h"

namespace game {

class Audio;
class NoiseLoop;

// A sound that its holder can steer: returned by `sample` and `loop` of Audio. A dead
// handle (no voice) starts ended; every call on an ended handle does nothing. Handles may
// outlive the service: they then do nothing.
class SoundHandle {
public:
    struct Ticker {
        std::string id;
        double interval = 0.5;  // seconds
        double t = 0.5;         // seconds to the next tick
        std::optional<glm::vec3> pos;
    };

    SoundHandle(Audio& audio, engine::audio::VoiceId voice, double vol, bool loop, std::string id,
                bool positional);
    virtual ~SoundHandle() = default;
    static std::shared_ptr<SoundHandle> dummy(Audio& audio);
    // A handle without a voice that repeats a one-shot every interval until stopped.
    static std::shared_ptr<SoundHandle> make_ticker(Audio& audio, Ticker ticker, double level);

    // Level v (times the entry's gain) reached over 3·tc seconds; a ticker takes 3·v, a
    // noise loop its gain at once.
    virtual void set_volume(double v, double tc = 0.06);
    virtual void set_rate(double r);
    virtual void set_pos(const std::optional<glm::vec3>& p);
    // Fades to silence over max(0.01, fade) and frees the voice; the handle ends at once.
    virtual void stop(double fade = 0.05);
    virtual bool ended() const;

    void fade_to(double v, double seconds);  // linear in dB
    void set_volume_now(double v);
    double dist() const;  // metres from a positional voice to the listener, else 0

    engine::audio::VoiceId voice() const { return _voice; }
    bool is_positional() const { return _positional; }
    void mark_ended() { _ended = true; }

    double vol = 0.0;      // linear level as last set (entry gain included)
    double vol_mul = 1.0;  // kept across set_volume (2.2 for "fire")
    bool loop = false;
    std::string id;  // manifest id; empty for generated sounds
    std::optional<Ticker> ticker;
    std::shared_ptr<NoiseLoop> noise;

protected:
    explicit SoundHandle(Audio& audio);  // dead
    engine::audio::Mixer* _mixer() const;

    engine::WeakRef<Audio> _audio;
    engine::audio::VoiceId _voice;
    bool _positional = false;
    mutable bool _ended = false;
};

using SoundHandleRef = std::shared_ptr<SoundHandle>;

}  // namespace game
