#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/effects.h"

namespace engine::audio {

class Clip;
class Stream;
class OutputBackend;

// A voice of the mixer: slot plus generation, so a finished voice's id never names a new one.
struct VoiceId {
    uint32_t slot = 0;
    uint32_t gen = 0;  // 0: invalid
    bool is_valid() const { return gen != 0; }
    bool operator==(const VoiceId&) const = default;
};

using BusId = int;  // index in the bus list; 0 is "Master", -1 is none
constexpr BusId MASTER_BUS = 0;
constexpr BusId NO_BUS = -1;

struct MixerConfig {
    int sample_rate = 48000;
    int device_buffer_frames = 1024;  // SDL callback size
};

struct PlayParams {
    BusId bus = MASTER_BUS;  // an unknown bus plays on Master
    float volume_db = 0.0f;
    float rate = 1.0f;  // playback rate (pitch); clamped to 0.01..16
    bool loop = false;
    double start_sec = 0.0;    // where in the sound to begin
    double start_time = -1.0;  // mixer clock time to begin at; past or negative: at once
    // Positional voices: inverse-distance attenuation ref / max(d, ref·0.0001) capped at
    // max_gain_db, silent beyond max_distance (0: no limit), panned from the listener.
    bool positional = false;
    glm::vec3 position{0.0f};
    float ref_distance = 1.0f;
    float max_distance = 0.0f;
    float max_gain_db = 6.0f;
    float panning = 1.0f;  // 0: centred, 1: full panning
};

struct VoiceInfo {
    VoiceId id;
    const Clip* clip = nullptr;  // null for a generated stream
    BusId bus = MASTER_BUS;
    float volume_db = 0.0f;  // current (gliding) level
    float target_db = 0.0f;
    float rate = 1.0f;
    bool loop = false;
    bool positional = false;
    glm::vec3 position{0.0f};
    float ref_distance = 1.0f;
    float max_distance = 0.0f;
    bool started = false;       // false while waiting for its start time
    bool stopping = false;      // fading out before it is freed
    double position_sec = 0.0;  // playback position in the sound
};

// Mixes voices into named buses (each with an effect chain, a level, mute and a parent it
// sends to) and buses into the output, in the device callback or offline through render().
// The same calls and render sizes give the same samples. With no device (headless, or no
// sound card) a null backend keeps the mixer running: update(dt) renders dt into nothing,
// so voices finish and the clock advances with frame time.
//
// Thread use: the game calls everything from its one thread; while a device is open every
// call takes the device lock, and the callback mixes under it.
class Mixer {
public:
    static constexpr float SILENT_DB = -80.0f;  // stop fades end here

    explicit Mixer(const MixerConfig& config = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Tries to open the default output (SDL). False (sound off, null backend) when it fails.
    bool open_device();
    void close_device();
    bool has_device() const;
    // Once per frame: with no device, renders `dt` seconds (kept exact across frames) and
    // discards them; with a device, does nothing (the callback pulls).
    void update(double dt);
    // Seconds of sound rendered since the mixer was made: the audio clock. It never pauses.
    double now() const;
    int sample_rate() const { return _rate; }

    // Buses. Names are unique; add_bus of a present name returns that bus.
    BusId add_bus(const std::string& name, BusId send = MASTER_BUS);
    BusId find_bus(std::string_view name) const;
    int bus_count() const;
    std::string bus_name(BusId bus) const;
    // The parent a bus mixes into. Refused (false) for Master, unknown buses and cycles.
    bool set_bus_send(BusId bus, BusId parent);
    BusId bus_send(BusId bus) const;
    void set_bus_volume_db(BusId bus, float db);
    float bus_volume_db(BusId bus) const;
    void set_bus_mute(BusId bus, bool mute);
    bool is_bus_muted(BusId bus) const;
    // Appends an effect to the bus chain (run in order, before the bus level). The mixer
    // owns it; the pointer stays valid as long as the mixer. Null for an unknown bus.
    Effect* add_effect(BusId bus, std::unique_ptr<Effect> effect);
    int effect_count(BusId bus) const;
    Effect* effect(BusId bus, int index) const;
    // Runs fn under the device lock (for changing effect parameters while a device plays).
    template <class F>
    void locked(F&& fn) {
        _lock();
        fn();
        _unlock();
    }

    // Voices. A null clip or stream gives an invalid id and plays nothing.
    VoiceId play(std::shared_ptr<const Clip> clip, const PlayParams& params);
    VoiceId play_stream(std::shared_ptr<Stream> stream, const PlayParams& params);
    // Fades to SILENT_DB over fade_sec and frees the voice (at once for 0). Unknown ids: no-op.
    void stop(VoiceId id, float fade_sec = 0.0f);
    void stop_all();
    // True from play() until the voice finished or was stopped (a stop fade counts as ended).
    bool is_playing(VoiceId id) const;
    // Glides the level linearly in dB over glide_sec (at once for 0).
    void set_volume_db(VoiceId id, float db, float glide_sec = 0.0f);
    void set_rate(VoiceId id, float rate);
    void set_position(VoiceId id, const glm::vec3& pos);
    std::optional<VoiceInfo> voice_info(VoiceId id) const;
    std::vector<VoiceInfo> voices() const;  // live voices, stopping ones included
    int voice_count() const;

    // The listener of positional voices; forward and up need not be normalised.
    void set_listener(const glm::vec3& pos, const glm::vec3& forward = {0, 0, -1},
                      const glm::vec3& up = {0, 1, 0});
    glm::vec3 listener_position() const;

    // Mixes size/2 stereo frames into `stereo` (overwritten) and advances the clock.
    void render(std::span<float> stereo);

private:
    struct Voice;
    struct Bus;
    friend class OutputBackend;

    void _render_unlocked(float* out, size_t frames);
    void _mix_block(float* out, int frames);
    void _mix_voice(Voice& v, int frames);
    void _mix_samples(Voice& v, int offset, int count, float gl, float gr, float dgl, float dgr);
    void _skip_voice(Voice& v, int count);  // advances a voice without mixing it
    void _update_order();
    Voice* _find(VoiceId id);
    const Voice* _find(VoiceId id) const;
    VoiceId _add_voice(Voice&& v);
    VoiceInfo _info(const Voice& v) const;
    void _lock() const;
    void _unlock() const;

    int _rate;
    MixerConfig _config;
    std::vector<std::unique_ptr<Bus>> _buses;  // declared before the voices that name them
    std::vector<BusId> _order;                 // deepest buses first
    bool _order_dirty = true;
    std::vector<Voice> _voices;  // slots
    std::vector<uint32_t> _free;
    uint32_t _next_gen = 1;
    int _live = 0;
    glm::vec3 _listener_pos{0.0f};
    glm::vec3 _listener_fwd{0, 0, -1};
    glm::vec3 _listener_right{1, 0, 0};
    uint64_t _frames_rendered = 0;
    double _pending_frames = 0.0;  // null backend: fractional frames carried between updates
    std::vector<float> _scratch;
    std::unique_ptr<OutputBackend> _backend;
    bool _discard = false;        // rendering for nobody: effect chains skipped
    bool _effects_clear = false;  // the chains were reset since they last processed
};

}  // namespace engine::audio
