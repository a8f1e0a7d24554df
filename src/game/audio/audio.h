#pragma once
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "game/core/sinks.h"

#include <glm/glm.hpp>

#include "engine/audio/mixer.h"
#include "engine/core/random.h"
#include "engine/scene/object.h"
#include "game/audio/ambient.h"
#include "game/audio/player_audio.h"
#include "game/audio/sound_handle.h"
#include "game/audio/sound_types.h"

namespace engine {
class Files;
class Rng;
class Node3D;
namespace audio {
class Clip;
class Reverb;
}  // namespace audio
}  // namespace engine

namespace game {

class Music;

// The sound service: the bus layout with its effects, the sound manifest, playback of
// manifest sounds (`sample`), the named sounds and loops (`play`, `loop`), the one-shot
// voice limit, ducking, the listener and its own clock with a scheduler. Lives for the
// whole run; `update` runs every rendered frame, also while the game is paused.
//
// Volumes come from a function of the setting key ("master", "music", "ambient", "sfx",
// "ui"; linear 0..1, 1 when none is given); call on_setting_changed after a change.
// Bad content plays nothing: a missing or malformed manifest leaves it empty (one log line),
// a missing id or file gives no handle, and with no sound device the mixer runs silently.
class Audio : public engine::Object, public SoundSink {
public:
    static constexpr int MAX_VOICES = 56;
    static constexpr float BUS_FLOOR_DB = -80.0f;
    static constexpr float SOUND_FLOOR_DB = -100.0f;
    static constexpr const char* MANIFEST_PATH = "assets/audio/manifest.json";
    static constexpr double INF = std::numeric_limits<double>::infinity();

    using VolumeFn = std::function<double(const std::string& key)>;
    // Makes a music speaker for the "radio" loop (position, level, track, the caller's options).
    using SpeakerFactory = std::function<SoundHandleRef(
        const glm::vec3& pos, double vol, const std::string& track, const SoundOptions&)>;

    struct Sound {
        std::shared_ptr<const engine::audio::Clip> stream;
        const SoundEntry* meta = nullptr;
        int variant = 0;
    };
    struct Scheduled {
        double at = 0.0;
        std::function<void()> fn;
        engine::OwnerToken owner;
    };

    Audio(engine::Files& files, engine::Rng& rng, engine::audio::Mixer& mixer,
          VolumeFn volumes = {});
    ~Audio() override;

    // The frame step (frame time dt). With no sound device it also advances the mixer.
    void update(double dt);

    double now() const;  // seconds of the audio clock; pause does not stop it
    bool has(const std::string& id) const;
    const SoundEntry* meta(const std::string& id) const;
    const std::map<std::string, SoundEntry>& manifest() const { return _manifest; }
    // `draw`: the source of a random variant; null: the service's.
    std::optional<Sound> get_sound(const std::string& id, int variant = -1,
                                   engine::Rng* draw = nullptr);
    // Plays one manifest sound; nullptr when the id or its file is missing.
    SoundHandleRef sample(const std::string& id, const SoundOptions& o = {});

    // Calls fn once when the clock has advanced by `seconds` (at a later frame step), unless
    // `owner` is gone by then.
    void after(double seconds, std::function<void()> fn, const engine::Object* owner = nullptr);
    void at(double time, std::function<void()> fn, const engine::Object* owner = nullptr);
    const std::vector<Scheduled>& scheduled() const { return _scheduled; }

    void duck(const std::string& key, double amount = 0.3, double hold = 0.0,
              std::vector<std::string> except = {"voice", "ui"});
    void unduck(const std::string& key);
    double duck_factor(const std::string& category) const;
    void apply_volumes();
    void set_volume_source(VolumeFn volumes);
    void on_setting_changed(const std::string& key);  // "*": any

    // The listener of the voice scores and of panning; the main scene calls it every frame.
    void set_listener(const glm::vec3& pos, const glm::vec3& forward = {0, 0, -1},
                      const glm::vec3& up = {0, 1, 0});
    void set_listener(const engine::Node3D& camera);
    const glm::vec3& listener() const { return _listener; }

    // Named sounds: fire and forget, behind a repeat guard. Names containing "/" are ids.
    void play(const std::string& name, const SoundOptions& o = {});
    void play(const std::string& name, const engine::json& options) override {
        play(name, SoundOptions::from_json(options));
    }
    // A named continuous sound; never null (a dead handle when nothing can be made).
    SoundHandleRef loop(const std::string& name, const SoundOptions& o = {});
    // Stops every handle made by `loop`; the main scene calls it on restart.
    void stop_all();
    // Whether a name has a row of the play / loop table (ids with "/" do not count).
    static bool is_named_sound(const std::string& name);
    static bool is_named_loop(const std::string& name);
    // Every manifest id the play and loop tables and the body sounds can ask for.
    static std::vector<std::string> named_sound_ids();

    // For the zones, music and body sounds.
    engine::audio::Mixer& mixer() { return _mixer; }
    engine::Rng& rng() { return _rng; }
    // The music's and the ambience's own seeded source (from the service's seed).
    engine::Rng& own_rng() { return _own_rng; }
    engine::audio::BusId bus_of(const std::string& category) const;
    engine::audio::BusId ensure_bus(const std::string& name, const std::string& parent);
    engine::audio::Reverb* world_reverb() const { return _world_reverb; }  // null: not ours
    PlayerAudio& player_audio() { return _player_audio; }
    void set_speaker_factory(SpeakerFactory f) { _speaker_factory = std::move(f); }
    // A music speaker through the factory; null when none is set.
    SoundHandleRef speaker(const glm::vec3& pos, double vol, const std::string& track,
                           const SoundOptions& o = {});

    // Logs once per id that a sound the music or the ambience asked for plays nothing.
    void warn_missing(const std::string& id, const char* who);

    // Zones: `add_zone` replaces a zone of the same name and keeps them by priority, highest
    // first. The current zone starts as "yard" (no test) and changes when another zone's test
    // holds at the listener; its preset glides the World reverb over 0.8 s.
    void add_zone(AudioZone zone);
    const AudioZone& zone() const { return _zone; }
    const std::vector<AudioZone>& zones() const { return _zones; }
    Ambient& ambient() { return _ambient; }
    Music& music() { return *_music; }
    // The "audio" section of the state dump.
    engine::json dump_state() const;
    const std::vector<SoundHandleRef>& voices() const { return _voices; }
    const std::vector<SoundHandleRef>& loops() const { return _loops; }
    int live_voice_count() const;

private:
    void _setup_buses();
    void _load_manifest();
    std::shared_ptr<const engine::audio::Clip> _load_variant(const SoundEntry& e, int variant);
    void _limit_voices();
    void _run_scheduled(double t);
    void _step_tickers(double dt);
    void _step_followers();
    void _play_named(const std::string& name, const SoundOptions& o);
    SoundHandleRef _sampled_loop(const std::string& id, const SoundOptions& o, double level,
                                 double ref, double vol_mul = 1.0);
    SoundHandleRef _ticker(const std::string& id, double interval, double level,
                           const SoundOptions& o);
    void _play_tick();
    void _choose_zone();
    void _step_reverb();

    engine::Files& _files;
    engine::Rng& _rng;
    engine::Rng _own_rng;
    engine::audio::Mixer& _mixer;
    VolumeFn _volumes;
    SpeakerFactory _speaker_factory;
    engine::audio::Reverb* _world_reverb = nullptr;

    std::map<std::string, SoundEntry> _manifest;
    std::unordered_map<std::string, std::shared_ptr<const engine::audio::Clip>>
        _cache;  // null: missing
    std::unordered_map<std::string, int> _last_variant;
    std::vector<SoundHandleRef> _voices;
    std::vector<SoundHandleRef> _loops;
    std::vector<SoundHandleRef> _tickers;
    std::unordered_map<std::string, double> _guard;
    std::vector<Scheduled> _scheduled;
    std::map<std::string, DuckEntry> _ducks;
    struct Follower {
        std::weak_ptr<SoundHandle> handle;
        engine::WeakRef<engine::Node3D> node;
        glm::vec3 fallback{0.0f};
    };
    std::vector<Follower> _followers;
    glm::vec3 _listener{0.0f};
    std::shared_ptr<const engine::audio::Clip> _tick_clip;
    PlayerAudio _player_audio;
    std::set<std::string> _missing;
    std::vector<AudioZone> _zones;
    AudioZone _zone{"yard", "yard", "yard", 0, {}};
    struct Glide {
        double start = 0.0, from_size = 0.0, from_wet = 0.0, to_size = 0.0, to_wet = 0.0;
        bool active = false;
    } _glide;
    Ambient _ambient{*this};
    std::unique_ptr<Music> _music;  // after everything it plays through
};

}  // namespace game
