/*
 * Generates the game's music by placing sampled notes and drum hits slightly ahead on the audio
 * clock. Each frame Music::update hands a horizon to the joined players; a MusicPlayer passes it
 * to its TrackPlayer, which turns the due steps into calls of Music::note and Music::hit, and
 * these play samples through the audio service. Speaker and Radio each wrap a MusicPlayer with its
 * own output bus. Music holds players and speakers by weak reference, so their owners decide how
 * long they live, and a player must be joined before its track advances.
 */
#include "game/audio/music.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/effects.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/audio/audio.h"

namespace game {

// `_def` is declared before `_name`, so the name is looked up before it is moved from.
TrackPlayer::TrackPlayer(Music& music, std::string name, MusicOutput out)
    : _music(music), _def(track_def(name)), _name(std::move(name)), _out(std::move(out)) {
    // One step is a sixteenth note: 120 bpm gives 60 / 120 / 4 = 0.125 s. The floor of 1 bpm keeps
    // the division from meeting zero.
    _step = 60.0 / std::max(1.0, _def.bpm) / 4.0;
}

void TrackPlayer::begin() {
    Audio& a = _music.audio();
    _alive = true;
    _n = 0;
    // The lead of 0.12 s is shorter than the 0.15 s horizon of Music::update, so the first step is
    // already due at the next update and still lies ahead of the clock.
    _next = a.now() + 0.12;
    _gain = 1.0;
    if (_def.vinyl) {
        SoundOptions o;
        o.rng = &a.own_rng();
        o.vol = *_def.vinyl * _out.vol;
        o.loop = true;
        o.offset_random = true;
        o.fade_in = 1.0;
        o.bus = "music";
        o.pos = _out.pos;
        o.dest = _out.dest;
        _crackle = a.sample("inst/vinyl", o);
    }
}

// With a step of 0.125 s, `_next` at 10.12 and a horizon of 10.15, one step is played and `_next`
// moves to 10.245, which waits for a later frame. Adding to `_next` instead of reading the clock
// keeps the tempo free of frame jitter.
void TrackPlayer::schedule(double horizon) {
    // Every step is played, late ones at once (the sample call starts a past time now).
    while (_alive && _next < horizon) {
        _play_step(_n, _next);
        _next += _step;
        ++_n;
    }
}

// A bar has 16 steps: n = 37 is step 5 of bar 2. Chords and drum bars each wrap at their own
// length, so with four chords bar 5 uses chord 1.
void TrackPlayer::_play_step(long n, double t) {
    engine::Rng& rng = _music.audio().own_rng();
    const long bar = n / 16;
    const int s = int(n % 16);
    if (_def.chords.empty()) return;
    const std::vector<int>& ch = _def.chords[size_t(bar % long(_def.chords.size()))];
    // Swing delays the odd steps by a fraction of a step (0.2 of 0.125 s is 25 ms), and the random
    // shift is at most 3 ms either way. It is drawn once per step, so all parts of the step stay
    // together.
    double at = t + ((n % 2) ? _def.swing * _step : 0.0) + rng.range(-0.003, 0.003);
    const double g = _gain * _out.vol;
    // Ended notes are removed here, at each step, or the list would grow for as long as the track
    // plays.
    std::erase_if(_out.sustain, [](const SoundHandleRef& h) { return !h || h->ended(); });
    auto has = [](const std::vector<int>& v, int x) {
        return std::find(v.begin(), v.end(), x) != v.end();
    };
    auto shifted = [&](int o) {
        std::vector<int> v;
        for (int m : ch) v.push_back(m + o);
        return v;
    };

    for (const TrackPart& p : _def.parts) {
        const int o = p.oct;
        if (p.type == "drums") {
            if (p.bars.empty()) continue;
            for (const auto& [letter, row] : p.bars[size_t(bar % long(p.bars.size()))]) {
                // A row shorter than 16 characters is silent for the rest of the bar; 'X' is an
                // accented hit.
                if (size_t(s) >= row.size() || (row[size_t(s)] != 'x' && row[size_t(s)] != 'X'))
                    continue;
                auto id = drums().find(letter);
                if (id == drums().end()) continue;
                double vel = p.vel * (row[size_t(s)] == 'X' ? 1.2 : 1.0) * rng.range(0.85, 1.1);
                // The 'h' row is softer off the beat: full level on steps 0, 4, 8 and 12, 0.7 of
                // it elsewhere.
                if (letter == 'h' && s % 4 != 0) vel *= 0.7;
                _music.hit(id->second, at, vel, _out, g);
            }
            continue;
        }
        const double vel = p.vel * rng.range(0.9, 1.1);
        if (p.type == "pad") {
            if (s == 0) _music.note(p.inst, shifted(o), at, 16 * _step, vel * 0.6, _out, g);
        } else if (p.type == "chord") {
            if (has(p.steps, s))
                _music.note(p.inst, shifted(o), at, p.len * _step, vel * 0.55, _out, g);
        } else if (p.type == "bass") {
            if (has(p.steps, s)) {
                // Takes the chord's first note, so a chord must not be empty. With `fifth` the
                // second half of the bar is 7 semitones higher: 45 on step 0 becomes 52 from step
                // 8.
                int m = ch.front() + o + ((p.fifth && s >= 8) ? 7 : 0);
                _music.note(p.inst, {m}, at, p.len * _step, vel, _out, g);
            }
        } else if (p.type == "arp") {
            const int every = std::max(1, p.every);
            if (s < p.from || (s - p.from) % every != 0 || p.pattern.empty()) continue;
            if (p.prob && rng.uniform() > *p.prob) continue;
            // The index counts from the start of the bar, not from `from`: with from 4 and every 2
            // the first note takes pattern entry 2. Entries past the chord's size wrap to its low
            // end without an octave shift.
            int idx = p.pattern[size_t((s / every) % int(p.pattern.size()))];
            int m = ch[size_t(idx % int(ch.size()))] + o;
            _music.note(p.inst, {m}, at, every * 1.5 * _step, vel, _out, g);
        } else if (p.type == "melody") {
            if (s % 2 != 0 || p.notes.empty()) continue;
            const long len = long(p.notes.size());
            // One melody entry covers two steps, and the index follows n and not the bar, so a
            // melody may span several bars or wrap in the middle of one.
            const long i = (n / 2) % len;
            const int m = p.notes[size_t(i)];
            if (m == REST) continue;
            // Counts the entry and the rests after it, so a note rings into the silence that
            // follows. The length is capped at three entries: no rest gives 1.9 steps, two or more
            // give 5.7.
            int k = 1;
            while (k < 8 && p.notes[size_t((i + k) % len)] == REST) ++k;
            _music.note(p.inst, {m + o}, at, 2.0 * std::min(k, 3) * 0.95 * _step, vel, _out, g);
        }
    }
}

// Notes already scheduled but not yet heard are in the sustain list too, so they are stopped as
// well. Drum hits are not in it and ring out.
void TrackPlayer::end(double fade) {
    _alive = false;
    if (_crackle) _crackle->stop(fade);
    _crackle.reset();
    for (auto& h : _out.sustain)
        if (h) h->stop(fade);
    _out.sustain.clear();
}

void MusicPlayer::start(const std::string& track, double fade) {
    // stop() clears `_playing`, so the same track can be started afresh after a stop.
    if (_playing && _track == track) return;
    _track = track;
    _playing = true;
    // The old player keeps its own sustain list and the new one starts with an empty one; ending
    // the old track therefore cannot cut notes of the new.
    auto old = std::move(_current);
    _current = std::make_unique<TrackPlayer>(
        _music, track, MusicOutput{_out.vol, _out.pos, _out.ref, _out.dest, {}});
    if (old) old->end(fade);
    _current->begin();
}

void MusicPlayer::stop(double fade) {
    _playing = false;
    _track.clear();
    if (_current) _current->end(fade);
    _current.reset();
}

void MusicPlayer::schedule(double horizon) {
    if (_current) _current->schedule(horizon);
}

// Stored for later tracks and passed to the current one. The level is read when a step is played,
// so notes already placed keep theirs.
void MusicPlayer::set_vol(double v) {
    _out.vol = v;
    if (_current) _current->output().vol = v;
}

void MusicPlayer::set_pos(const glm::vec3& p) {
    _out.pos = p;
    if (_current) _current->output().pos = p;
}

// Only builds the player; it sounds once it has been joined and given a track, as Music::speaker
// does.
Speaker::Speaker(Audio& audio, Music& music, const glm::vec3& pos, double vol, double ref)
    : SoundHandle(audio), _music(music) {
    _ended = false;
    this->vol = vol;
    loop = true;
    _positional = true;
    MusicOutput out;
    out.pos = pos;
    out.ref = ref;
    out.vol = vol * 1.6;
    out.dest = "Speaker";
    _player = std::make_shared<MusicPlayer>(music, std::move(out));
}

Speaker::~Speaker() {
    // A speaker that nobody holds any more goes silent; its place in the music's players
    // lapses by itself (the music may already be gone).
    if (!_stopped) _player->stop(0.2);
}

// The smoothing time is ignored: the new level applies from the next step. The factor 1.6 must
// match the constructor's, where a level of 0.5 becomes 0.8.
void Speaker::set_volume(double v, double) {
    if (_stopped) return;
    vol = v;
    _player->set_vol(v * 1.6);
}

void Speaker::set_pos(const std::optional<glm::vec3>& p) {
    if (p && !_stopped) _player->set_pos(*p);
}

void Speaker::set_track(const std::string& track) {
    if (_stopped) return;
    _music.join(_player);
    _player->start(track, 0.4);
}

// The caller's fade is ignored in favour of 0.2 s. A stopped speaker cannot be revived, since the
// setters return early from then on.
void Speaker::stop(double) {
    _stopped = true;
    _player->stop(0.2);
    _music.leave(_player.get());
}

Music::Music(Audio& audio)
    : _audio(audio), _main(std::make_shared<MusicPlayer>(*this, MusicOutput{})) {}

Music::~Music() = default;

void Music::update() {
    // A frame that takes longer than this margin makes steps late.
    const double h = _audio.now() + 0.15;
    std::erase_if(_players, [](const std::weak_ptr<MusicPlayer>& w) { return w.expired(); });
    std::erase_if(_speakers, [](const std::weak_ptr<Speaker>& w) { return w.expired(); });
    auto players = _players;  // a step may start or stop players
    for (auto& w : players)
        if (auto p = w.lock()) p->schedule(h);
}

// Joining twice is harmless, so callers join before each start without checking.
void Music::join(const std::shared_ptr<MusicPlayer>& p) {
    for (auto& w : _players)
        if (w.lock() == p) return;
    _players.push_back(p);
}

void Music::leave(const MusicPlayer* p) {
    std::erase_if(_players, [&](const std::weak_ptr<MusicPlayer>& w) {
        auto l = w.lock();
        return !l || l.get() == p;
    });
}

void Music::start(const std::string& track, double fade) {
    // Without this a track waiting behind an ending sting would later replace the one started
    // here.
    cancel_ending();
    join(_main);
    _main->start(track, fade);
}

void Music::stop(double fade) {
    cancel_ending();
    _main->stop(fade);
}

// Stops the main track, plays the sting and leaves the follow-up track to a timer.
void Music::ending(const std::string& e) {
    struct Row {
        const char* ending;
        const char* sting;
        const char* track;
    };
    static const Row ROWS[] = {{"perfect", "fanfare", "win"},
                               {"good", "sting/good", "good"},
                               {"poor", "trombone", "sad"},
                               {"fail", "trombone", "sad"},
                               {"fire", "sting/catastrophe", "panic"},
                               {"flood", "sting/catastrophe", "panic"}};
    // An unknown ending falls back to the "good" row.
    const Row* row = &ROWS[1];
    for (const Row& r : ROWS)
        if (e == r.ending) row = &r;
    _audio.duck("ending", 0.5, 4.0, {"music", "ui"});
    _main->stop(0.8);
    _audio.play(row->sting);
    // Must come before the generation is read: it voids an earlier ending's timer and gives this
    // one a fresh number. If this timer holds 5, a later start() raises the count to 6 and the
    // timer returns without playing.
    cancel_ending();
    _ending_pending = true;
    const long gen = _ending_gen;
    std::string track = row->track;
    _audio.after(
        e == "perfect" ? 3.2 : 2.6,
        [this, gen, track] {
            if (gen != _ending_gen) return;
            _ending_pending = false;
            join(_main);
            _main->start(track, 1.5);
        },
        &_audio);
}

std::shared_ptr<Speaker> Music::speaker(const glm::vec3& pos, double vol, const std::string& track,
                                        const SoundOptions& o) {
    namespace ea = engine::audio;
    ea::Mixer& mx = _audio.mixer();
    // The bus is made by the first speaker and shared by the rest; the test keeps the effects from
    // being added again.
    if (mx.find_bus("Speaker") == ea::NO_BUS) {
        // A small loudspeaker: no lows, no highs, a little grit.
        ea::BusId b = _audio.ensure_bus("Speaker", "Music");
        mx.add_effect(b, std::make_unique<ea::HighPass>(220.0f));
        mx.add_effect(b, std::make_unique<ea::LowPass>(5200.0f));
        mx.add_effect(b, std::make_unique<ea::Distortion>(ea::Distortion::Mode::overdrive, 0.25f));
    }
    auto s = std::make_shared<Speaker>(_audio, *this, pos, vol, o.ref.value_or(2.5));
    // Only a weak reference is kept here, so the speaker falls silent when the caller lets go of
    // the returned pointer.
    _speakers.push_back(s);
    join(s->player_ref());
    s->player().start(track, 0.3);
    return s;
}

void Music::note(const std::string& inst, const std::vector<int>& notes, double at, double dur,
                 double vel, MusicOutput& out, double gain) {
    auto it = instruments().find(inst);
    if (it == instruments().end()) return;
    const InstrumentDef& def = it->second;
    for (int m : notes) {
        // The instrument must have at least one key.
        int key = def.keys.front();
        for (int k : def.keys)
            if (std::abs(k - m) < std::abs(key - m)) key = k;  // a tie keeps the lower key
        SoundOptions o;
        o.rng = &_audio.own_rng();
        o.vol = vel * gain;
        // Resampling by equal-tempered semitones: note 62 from key 60 plays at 2^(2/12), about
        // 1.122 times the speed.
        o.rate = std::pow(2.0, (m - key) / 12.0);
        o.loop = def.held;
        o.when = at;
        o.pitch = 0.0;
        o.fade_in = def.attack;
        o.bus = "music";
        o.pos = out.pos;
        o.ref = out.pos ? std::optional<double>(out.ref) : std::nullopt;
        o.dest = out.dest;
        const std::string id = def.prefix + std::to_string(key);
        SoundHandleRef h = _audio.sample(id, o);
        if (!h) {
            _audio.warn_missing(id, "music");
            continue;
        }
        // Lets TrackPlayer::end fade the note before its own stop time.
        out.sustain.push_back(h);
        const double release = def.release;
        // The timer holds the note weakly, so a voice that has already gone is not kept alive for
        // its stop.
        std::weak_ptr<SoundHandle> w = h;
        _audio.at(
            at + dur,
            [w, release] {
                if (auto l = w.lock()) l->stop(release);
            },
            &_audio);
    }
}

// No stop is timed and the handle is not kept, so a hit plays to its natural end.
void Music::hit(const std::string& drum_id, double at, double vel, MusicOutput& out, double gain) {
    SoundOptions o;
    o.rng = &_audio.own_rng();
    o.vol = vel * gain;
    o.when = at;
    o.pitch = 0.02;
    o.bus = "music";
    o.pos = out.pos;
    o.ref = out.pos ? std::optional<double>(out.ref) : std::nullopt;
    o.dest = out.dest;
    if (!_audio.sample(drum_id, o)) _audio.warn_missing(drum_id, "music");
}

engine::json Music::dump_state() const {
    engine::json j;
    j["track"] = _main->track().empty() ? engine::json() : engine::json(_main->track());
    j["playing"] = _main->is_playing();
    // Counts list entries, so a player freed since the last update is still included.
    j["players"] = _players.size();
    engine::json sp = engine::json::array();
    for (auto& w : _speakers)
        if (auto s = w.lock(); s && !s->ended()) sp.push_back(s->player().track());
    j["speakers"] = sp;
    j["ending_pending"] = _ending_pending;
    return j;
}

// The player is not joined here; that waits until a station's source starts.
Radio::Radio(Music& music) : _music(music) {
    namespace ea = engine::audio;
    ea::Mixer& mx = music.audio().mixer();
    if (mx.find_bus("Radio") == ea::NO_BUS) {
        ea::BusId b = music.audio().ensure_bus("Radio", "Music");
        mx.add_effect(b, std::make_unique<ea::HighPass>(160.0f));
        mx.add_effect(b, std::make_unique<ea::LowPass>(6000.0f));
    }
    MusicOutput out;
    out.vol = 0.9;
    out.dest = "Radio";
    _player = std::make_shared<MusicPlayer>(music, std::move(out));
}

Radio::~Radio() {
    // A radio dropped while it plays (the truck goes at a restart) leaves nothing sounding.
    *_alive = false;
    _player->stop(0.05);
    _music.leave(_player.get());
    if (_song) _song->stop(0.1);
    if (_static) _static->stop(0.1);
}

SoundOptions Radio::_on_radio(double vol) const {
    SoundOptions o;
    o.rng = &_music.audio().own_rng();
    o.vol = vol;
    o.bus = "music";
    o.dest = "Radio";
    return o;
}

void Radio::set_station(const std::string& st) {
    Audio& a = _music.audio();
    // Counted for every change, switching off included, so a start still waiting from an earlier
    // choice is void.
    ++_changes;
    a.sample("radio/tune", _on_radio(0.6));
    if (st.empty()) {
        _station.clear();
        _player->stop(0.05);
        if (_song) _song->stop(0.1);
        _song.reset();
        if (_static) _static->stop(0.1);
        _static.reset();
        return;
    }
    _station = st;
    if (!_static) {
        // Static begins at level zero and gets its real level from _mix().
        SoundOptions o = _on_radio(0.0);
        o.loop = true;
        o.offset_random = true;
        _static = a.sample("radio/static", o);
    }
    const long change = _changes;
    // The radio can be freed within the 0.3 s, unlike the audio service that owns the timer, so
    // the callback checks this token before it touches `this`. Until it runs, the previous
    // station's source plays on.
    std::weak_ptr<bool> alive = _alive;
    a.after(
        0.3,
        [this, alive, change, st] {
            if (alive.expired() || change != _changes || _station != st) return;
            _start_source();
        },
        &a);
}

void Radio::_start_source() {
    Audio& a = _music.audio();
    _music.join(_player);
    if (_station == "music") {
        _player->stop(0.1);
        // Choosing "music" again keeps a song that is still playing instead of restarting it.
        if (!_song || _song->ended()) {
            SoundOptions o = _on_radio(1.15);
            o.loop = true;
            _song = a.sample("music/radio_song", o);
        }
        if (!_song) _player->start("pop", 0.3);  // no recorded song: the generated one
    } else {
        if (_song) _song->stop(0.1);
        _song.reset();
        _player->start(_station == "ads" ? "shop" : "lofi", 0.3);
    }
    // Needed last, because a new song starts at its full level, without the signal and user
    // volume.
    _mix();
}

void Radio::_mix() {
    // Stations other than "music" play their track at 0.35, and a lost signal still leaves a
    // quarter of the level. For "news" at signal 0.5 and user volume 1, k is 0.35 * 0.625 = 0.219
    // and static is 0.5 * 0.7 + 0.03 = 0.38; a full signal keeps 0.03 of static.
    const double k = (_station == "music" ? 1.0 : 0.35) * (0.25 + 0.75 * _signal) * _user;
    _player->set_vol(0.9 * k);
    if (_song) _song->set_volume(1.15 * k, 0.1);
    if (_static)
        _static->set_volume(_station.empty() ? 0.0 : ((1.0 - _signal) * 0.7 + 0.03) * _user, 0.3);
}

void Radio::set_user_volume(double v) {
    _user = std::clamp(v, 0.0, 1.0);
    _mix();
}

// The value is used as given; the formulas in _mix() expect 0 to 1.
void Radio::set_signal(double k) {
    _signal = k;
    _mix();
}

}  // namespace game
