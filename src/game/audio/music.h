#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/audio/sound_handle.h"
#include "game/audio/sound_types.h"
#include "game/audio/tracks.h"

namespace game {

class Audio;
class Music;

// Where a track's notes go: level, an optional world position (every note then positional,
// with the reference factor `ref`), a bus that overrides "Music", and the notes that may
// still sound.
struct MusicOutput {
    double vol = 1.0;
    std::optional<glm::vec3> pos;
    double ref = 2.5;
    std::string dest;
    std::vector<SoundHandleRef> sustain;
};

// Plays one track from its first bar: each frame it schedules the steps that fall within the
// horizon on the audio clock; steps already past (after a long frame) play at once.
class TrackPlayer {
public:
    TrackPlayer(Music& music, std::string name, MusicOutput out);

    void begin();
    void schedule(double horizon);
    void end(double fade = 1.2);  // no step after this; sounding notes fade out

    const std::string& name() const { return _name; }
    MusicOutput& output() { return _out; }
    bool is_alive() const { return _alive; }
    double step_duration() const { return _step; }
    long steps_played() const { return _n; }

private:
    void _play_step(long n, double t);

    Music& _music;
    const TrackDef& _def;
    std::string _name;
    MusicOutput _out;
    long _n = 0;
    double _next = 0.0;
    double _step = 0.1;
    bool _alive = false;
    double _gain = 1.0;
    SoundHandleRef _crackle;
};

// Keeps one track playing on one output and switches between tracks.
class MusicPlayer {
public:
    MusicPlayer(Music& music, MusicOutput out) : _music(music), _out(std::move(out)) {}

    // A new track from its first bar (the old one fades over `fade`); the track already
    // playing goes on uninterrupted.
    void start(const std::string& track = "main", double fade = 1.2);
    void stop(double fade = 1.2);
    void schedule(double horizon);
    void set_vol(double v);
    void set_pos(const glm::vec3& p);

    bool is_playing() const { return _playing; }
    const std::string& track() const { return _track; }  // empty: none
    TrackPlayer* current() { return _current.get(); }

private:
    Music& _music;
    MusicOutput _out;
    std::unique_ptr<TrackPlayer> _current;
    bool _playing = false;
    std::string _track;
};

// A positional music source in the world that fits wherever a sound handle does: its level,
// position and track can change; stopping it ends it.
class Speaker : public SoundHandle {
public:
    Speaker(Audio& audio, Music& music, const glm::vec3& pos, double vol, double ref);
    ~Speaker() override;

    void set_volume(double v, double tc = 0.06) override;
    void set_rate(double) override {}
    void set_pos(const std::optional<glm::vec3>& p) override;
    void stop(double fade = 0.05) override;
    bool ended() const override { return _stopped; }
    void set_track(const std::string& track);

    MusicPlayer& player() { return *_player; }
    const std::shared_ptr<MusicPlayer>& player_ref() const { return _player; }

private:
    Music& _music;
    std::shared_ptr<MusicPlayer> _player;
    bool _stopped = false;
};

// The truck radio: three stations ("music", "ads", "news"; empty: off) with a tuning sound,
// static that rises as the signal falls, and a user volume. Everything plays on the "Radio"
// bus. Freeing it silences it and takes its player off the music's list.
class Radio {
public:
    explicit Radio(Music& music);
    ~Radio();
    Radio(const Radio&) = delete;
    Radio& operator=(const Radio&) = delete;

    // The station's source starts 0.3 s later (audio clock) unless another change came first.
    void set_station(const std::string& station);
    void set_user_volume(double v);  // clamped to 0..1
    void set_signal(double k);

    const std::string& station() const { return _station; }
    MusicPlayer& player() { return *_player; }
    const SoundHandleRef& song() const { return _song; }
    const SoundHandleRef& noise() const { return _static; }

private:
    void _start_source();
    void _mix();
    SoundOptions _on_radio(double vol) const;

    Music& _music;
    std::shared_ptr<MusicPlayer> _player;
    std::string _station;
    double _signal = 1.0;
    double _user = 1.0;
    SoundHandleRef _static, _song;
    long _changes = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The music: the instruments, the drums and the tracks, the main player of the game's music
// and every player that the frame step schedules. Lives as long as the audio service.
class Music {
public:
    explicit Music(Audio& audio);
    ~Music();

    void update();  // schedules every player 0.15 s ahead

    void start(const std::string& track = "main", double fade = 1.2);
    void stop(double fade = 1.2);
    bool is_playing() const { return _main->is_playing(); }
    const std::string& track() const { return _main->track(); }
    // The sting of the day's ending, then its track a little later on the audio clock. The
    // delayed start is dropped by the main player's next start or stop and by `cancel_ending`.
    void ending(const std::string& ending);
    void cancel_ending() {
        ++_ending_gen;
        _ending_pending = false;
    }
    bool is_ending_pending() const { return _ending_pending; }
    // A new speaker playing `track` at `pos` (level vol; option "ref", 2.5 unless given).
    std::shared_ptr<Speaker> speaker(const glm::vec3& pos, double vol = 0.5,
                                     const std::string& track = "lofi", const SoundOptions& o = {});

    std::unique_ptr<Radio> radio() { return std::make_unique<Radio>(*this); }

    // One sampled note per MIDI note, from the nearest key; an unknown instrument plays
    // nothing. Held notes stop after `dur` seconds with the instrument's release.
    void note(const std::string& inst, const std::vector<int>& notes, double at, double dur,
              double vel, MusicOutput& out, double gain);
    void hit(const std::string& drum_id, double at, double vel, MusicOutput& out, double gain);

    // Players join on their first start and leave only when a speaker stops.
    void join(const std::shared_ptr<MusicPlayer>& p);
    void leave(const MusicPlayer* p);
    MusicPlayer& main_player() { return *_main; }
    Audio& audio() { return _audio; }
    engine::json dump_state() const;  // the "music" section

private:
    Audio& _audio;
    std::shared_ptr<MusicPlayer> _main;
    std::vector<std::weak_ptr<MusicPlayer>> _players;
    std::vector<std::weak_ptr<Speaker>> _speakers;
    long _ending_gen = 0;
    bool _ending_pending = false;
};

}  // namespace game
