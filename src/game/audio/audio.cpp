/*
 * Turns sound ids into playing voices and keeps the mix up to date. A request goes from the
 * manifest entry to a decoded clip, then to a mixer voice on the bus of its category, and comes
 * back as a handle. Bus volumes combine the settings with the active ducks and are recomputed
 * whenever either changes. The frame update drives everything that moves: scheduled calls,
 * followed objects, the zone under the listener with its reverb glide, ambience and music. Zone
 * choice and ambience read the listener position stored by set_listener.
 */
#include "game/audio/audio.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/clip.h"
#include "engine/audio/effects.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/scene/node3d.h"
#include "game/audio/manifest.h"
#include "game/audio/music.h"
#include "game/audio/noise_loop.h"

namespace game {

namespace ea = engine::audio;

namespace {

// Category to bus; anything else plays on "SFX".
const char* category_bus(const std::string& cat) {
    if (cat == "music") return "Music";
    if (cat == "ambient") return "Ambient";
    if (cat == "voice") return "Voice";
    if (cat == "ui") return "UI";
    return "SFX";
}

// The lower bound keeps zero and negative volumes out of the logarithm.
float sound_db(double v) {
    return ea::linear_to_db(float(std::max(0.00001, v)), Audio::SOUND_FLOOR_DB);
}

}  // namespace

// The own generator is seeded from the game's seed but advances separately, so draws made on it do
// not shift the game's random sequence. Buses come first in the body, since the volumes applied at
// the end are set on them.
Audio::Audio(engine::Files& files, engine::Rng& rng, ea::Mixer& mixer, VolumeFn volumes)
    : _files(files),
      _rng(rng),
      _own_rng(rng.seed() ^ 0x5eedA0D10ull),
      _mixer(mixer),
      _volumes(std::move(volumes)),
      _player_audio(*this) {
    _setup_buses();
    _load_manifest();
    _music = std::make_unique<Music>(*this);
    _speaker_factory = [this](const glm::vec3& pos, double vol, const std::string& track,
                              const SoundOptions& o) -> SoundHandleRef {
        return _music->speaker(pos, vol, track, o);
    };
    apply_volumes();
}

Audio::~Audio() {
    // Music was built on this object, so it goes first, while the other members still exist.
    _music.reset();
    // Voices outlive nothing of ours but the mixer: silence them so a shared mixer stays clean.
    for (auto& h : _voices) _mixer.stop(h->voice());
    for (auto& h : _loops) _mixer.stop(h->voice());
}

void Audio::_setup_buses() {
    // Only buses the mixer lacks are added, so a mixer that already has them gets no duplicates;
    // the sends below are set either way.
    for (const char* name : {"World", "Music", "UI", "Ambient", "SFX", "Voice"})
        if (_mixer.find_bus(name) == ea::NO_BUS) _mixer.add_bus(name);
    auto send = [&](const char* bus, const char* parent) {
        _mixer.set_bus_send(_mixer.find_bus(bus), _mixer.find_bus(parent));
    };
    send("World", "Master");
    send("Music", "Master");
    send("UI", "Master");
    send("Ambient", "World");
    send("SFX", "World");
    send("Voice", "World");

    ea::BusId world = _mixer.find_bus("World");
    // Effects are added only to an empty chain, so they never stack up on a shared mixer. When the
    // World bus already has some, no reverb is taken over here, and zone changes then leave the
    // reverb alone.
    if (_mixer.effect_count(world) == 0) {
        _mixer.add_effect(world, std::make_unique<ea::LowPass>(20000.0f));
        // Wet and dry as the bus is set up; size, damping and pre-delay those of the yard
        // until the first zone change moves them.
        ea::ReverbParams p;
        p.room_size = 0.3125f;
        p.damping = 0.5f;
        p.wet = 0.12f;
        p.dry = 1.0f;
        p.predelay_ms = 18.0f;
        // The mixer owns the effect; this is a plain pointer for later parameter changes.
        _world_reverb =
            static_cast<ea::Reverb*>(_mixer.add_effect(world, std::make_unique<ea::Reverb>(p)));
    }
    if (_mixer.effect_count(ea::MASTER_BUS) == 0) {
        _mixer.add_effect(ea::MASTER_BUS, std::make_unique<ea::HighPass>(28.0f));
        ea::CompressorParams c;
        c.threshold_db = -18.0f;
        c.ratio = 3.0f;
        c.attack_ms = 8.0f;
        c.release_ms = 250.0f;
        _mixer.add_effect(ea::MASTER_BUS, std::make_unique<ea::Compressor>(c));
        _mixer.add_effect(ea::MASTER_BUS, std::make_unique<ea::Limiter>(-0.3f));
    }
}

void Audio::_load_manifest() {
    // Cleared first, so a failed load leaves an empty manifest and lookups simply find nothing.
    _manifest.clear();
    auto text = _files.read_game_file(MANIFEST_PATH);
    if (!text) {
        log_warn("audio", "no sound manifest '%s': every sound is silent", MANIFEST_PATH);
        return;
    }
    auto doc = engine::parse_json(*text);
    if (!doc || !doc->is_object()) {
        log_warn("audio", "sound manifest '%s' is not a JSON object: every sound is silent",
                 MANIFEST_PATH);
        return;
    }
    _manifest = parse_sound_manifest(*doc);
}

double Audio::now() const {
    return _mixer.now();
}

bool Audio::has(const std::string& id) const {
    return _manifest.count(id) != 0;
}

const SoundEntry* Audio::meta(const std::string& id) const {
    auto it = _manifest.find(id);
    return it == _manifest.end() ? nullptr : &it->second;
}

// The variant must be a valid index into e.files. The user list may be shorter or hold empty
// names, which mean no replacement.
std::shared_ptr<const ea::Clip> Audio::_load_variant(const SoundEntry& e, int variant) {
    // A player's own replacement is read afresh on every request, so it can be swapped
    // while the game runs; a missing one falls back to the main file.
    if (size_t(variant) < e.user.size() && !e.user[size_t(variant)].empty()) {
        for (const char* ext : {".ogg", ".mp3", ".wav"}) {
            std::string rel = "assets/" + e.user[size_t(variant)] + ext;
            if (!_files.game_file_exists(rel)) continue;
            if (auto bytes = _files.read_game_file(rel))
                if (auto clip = ea::decode_sound(*bytes, rel)) return clip;
            // The first extension that exists decides: if that file cannot be read or decoded, the
            // others are not tried and the main file is used.
            break;
        }
    }
    const std::string& file = e.files[size_t(variant)];
    auto it = _cache.find(file);
    // May be null, for a file that failed before.
    if (it != _cache.end()) return it->second;
    std::shared_ptr<const ea::Clip> clip;
    std::string rel = "assets/audio/ogg/" + file + ".ogg";
    if (auto bytes = _files.read_game_file(rel))
        clip = ea::decode_sound(*bytes, file);
    else
        log_warn("audio", "no sound file '%s': it plays nothing", rel.c_str());
    _cache[file] = clip;  // a miss is remembered and never tried again
    return clip;
}

// Picks a variant and loads its clip. A variant index outside the list, such as a negative one,
// means a random choice. The result is empty for an unknown id or a clip that cannot be loaded.
std::optional<Audio::Sound> Audio::get_sound(const std::string& id, int variant,
                                             engine::Rng* draw) {
    engine::Rng& rng = draw ? *draw : _rng;
    auto it = _manifest.find(id);
    if (it == _manifest.end()) return std::nullopt;
    const SoundEntry& e = it->second;
    int n = int(e.files.size());
    int v;
    if (variant >= 0 && variant < n) {
        v = variant;
    } else if (n == 1) {
        v = 0;
    } else {
        auto last = _last_variant.find(id);
        if (last != _last_variant.end() && last->second >= 0 && last->second < n) {
            // Never the same variant twice in a row: draw among the others.
            v = rng.range_int(0, n - 2);
            // Stepping over the last variant keeps the draw even: with 4 variants and last = 1,
            // the draws 0, 1, 2 become 0, 2, 3.
            if (v >= last->second) ++v;
        } else {
            v = rng.range_int(0, n - 1);
        }
    }
    // Recorded for requested variants too, so the next random draw also avoids those.
    _last_variant[id] = v;
    auto clip = _load_variant(e, v);
    if (!clip) return std::nullopt;
    // The entry pointer refers into the manifest and is valid only as long as the manifest is
    // unchanged.
    return Sound{std::move(clip), &e, v};
}

ea::BusId Audio::bus_of(const std::string& category) const {
    ea::BusId b = _mixer.find_bus(category_bus(category));
    return b == ea::NO_BUS ? _mixer.find_bus("SFX") : b;
}

// The parent counts only when the bus is new; an existing bus keeps its send. An unknown parent
// falls back to Master.
ea::BusId Audio::ensure_bus(const std::string& name, const std::string& parent) {
    ea::BusId b = _mixer.find_bus(name);
    if (b != ea::NO_BUS) return b;
    b = _mixer.add_bus(name);
    ea::BusId p = _mixer.find_bus(parent);
    _mixer.set_bus_send(b, p == ea::NO_BUS ? ea::MASTER_BUS : p);
    return b;
}

// Starts a sound and returns its handle, or null when there is no clip. Options that are set win
// over the manifest entry, except volume, where the two multiply.
SoundHandleRef Audio::sample(const std::string& id, const SoundOptions& o) {
    auto snd = get_sound(id, o.variant, o.rng);
    if (!snd) return nullptr;
    const SoundEntry& e = *snd->meta;
    const bool looped = o.loop.value_or(e.loop);
    const std::string cat = !o.bus.empty() ? o.bus : e.cat;

    ea::PlayParams p;
    p.loop = looped;
    engine::Node3D* follow = o.follow ? o.follow->get() : nullptr;
    const bool positional = o.pos.has_value() || o.follow.has_value();
    if (positional) {
        p.positional = true;
        p.ref_distance = float(1.6 * o.ref.value_or(e.ref));
        p.max_distance = float(std::max(0.0, o.max));
        p.max_gain_db = 6.0f;
        p.panning = 1.0f;
        // A followed object wins over the given position. If it is already gone, the sound plays
        // at that position, or at the origin without one.
        p.position = follow ? follow->global_position() : o.pos.value_or(glm::vec3(0.0f));
    }
    // dest names a bus directly, while bus names a category; an unknown dest falls back to the
    // category's bus.
    ea::BusId bus = o.dest.empty() ? ea::NO_BUS : _mixer.find_bus(o.dest);
    p.bus = bus != ea::NO_BUS ? bus : bus_of(cat);

    engine::Rng& draw = o.rng ? *o.rng : _rng;
    double pv = o.pitch.value_or(e.pitch);
    double rate = o.rate;
    // Example: a pitch spread of 0.1 at rate 1 gives 0.9..1.1. A spread of zero draws nothing, so
    // the generator does not advance.
    if (pv != 0.0) rate *= 1.0 + draw.range(-1.0, 1.0) * pv;
    p.rate = float(std::max(0.05, rate));

    const double vol = o.vol.value_or(1.0) * e.vol;
    const double len = snd->stream->length_sec();
    double start = 0.0;
    if (o.offset_random)
        start = draw.range(0.0, len);
    else if (o.offset)
        start = std::min(*o.offset, std::max(0.0, len - 0.01));
    // Wraps a loop start that lands exactly on the end back to 0; the length test avoids a
    // division by zero.
    if (looped && len > 0) start = std::fmod(std::max(0.0, start), len);
    p.start_sec = std::max(0.0, start);

    const double t = now();
    // A time less than 5 ms ahead, or already past, starts at once.
    if (o.when && *o.when > t + 0.005) p.start_time = *o.when;  // the mixer starts it on time
    // A fade-in starts from the floor and is ramped to the real volume right after the voice
    // exists.
    p.volume_db = o.fade_in > 0 ? SOUND_FLOOR_DB : sound_db(vol);

    ea::VoiceId voice = _mixer.play(snd->stream, p);
    if (o.fade_in > 0) _mixer.set_volume_db(voice, sound_db(vol), float(o.fade_in));
    auto h = std::make_shared<SoundHandle>(*this, voice, vol, looped, id, positional);
    if (o.follow) {
        if (follow) _followers.push_back({h, *o.follow, o.pos.value_or(glm::vec3(0.0f))});
    }
    // Loops are left out of _voices, so they neither count toward the voice limit nor get evicted
    // by it.
    if (!looped) {
        _voices.push_back(h);
        _limit_voices();
    }
    return h;
}

int Audio::live_voice_count() const {
    // Ended voices can stay listed until the next sweep, so they are filtered out here.
    return int(std::count_if(_voices.begin(), _voices.end(),
                             [](const SoundHandleRef& h) { return !h->ended(); }));
}

void Audio::_limit_voices() {
    // Stopped and finished voices free their place at once, not at the next frame, so a
    // burst of one-shots within a frame never evicts more than it needs to.
    std::erase_if(_voices, [](const SoundHandleRef& h) { return h->ended(); });
    if (int(_voices.size()) <= MAX_VOICES) return;
    size_t weakest = 0;
    double best = INF;
    // The newest voice, at the end, is never a candidate. Loud and near scores high: volume 0.8 at
    // distance 15 gives 0.05 and loses to 0.5 at distance 1, which gives 0.25.
    for (size_t i = 0; i + 1 < _voices.size(); ++i) {
        double score = _voices[i]->vol / (1.0 + _voices[i]->dist());
        if (score < best) {  // strict: on equal scores the earlier one goes
            best = score;
            weakest = i;
        }
    }
    // One eviction is enough, as the limit is checked after each added voice. The short fade
    // avoids a hard cut.
    _voices[weakest]->stop(0.03);
    _voices.erase(_voices.begin() + long(weakest));
}

void Audio::after(double seconds, std::function<void()> fn, const engine::Object* owner) {
    at(now() + seconds, std::move(fn), owner);
}

void Audio::at(double time, std::function<void()> fn, const engine::Object* owner) {
    // An empty function is dropped here, so _run_scheduled can call each entry without checking.
    if (fn) _scheduled.push_back({time, std::move(fn), engine::OwnerToken(owner)});
}

void Audio::_run_scheduled(double t) {
    // In list order. Calls added during the walk are compared with the same t, but only an
    // earlier time runs them now: a call added for "now" waits for the next frame step.
    size_t original = _scheduled.size();
    for (size_t i = 0; i < _scheduled.size();) {
        bool due = i < original ? _scheduled[i].at <= t : _scheduled[i].at < t;
        if (!due) {
            ++i;
            continue;
        }
        // Taken out of the list before it runs, because the call may schedule more and so move the
        // list's storage.
        Scheduled rec = std::move(_scheduled[i]);
        _scheduled.erase(_scheduled.begin() + long(i));
        // Keeps the boundary between old and newly added entries correct after the erase.
        if (i < original) --original;
        // A call whose owner has died is discarded without running.
        if (rec.owner.alive()) rec.fn();
    }
}

void Audio::duck(const std::string& key, double amount, double hold,
                 std::vector<std::string> except) {
    // Using the same key again replaces the earlier duck and its end time. Without a positive hold
    // it lasts until unduck.
    _ducks[key] = DuckEntry{amount, std::move(except), hold > 0 ? now() + hold : INF};
    apply_volumes();
}

void Audio::unduck(const std::string& key) {
    if (_ducks.erase(key)) apply_volumes();
}

double Audio::duck_factor(const std::string& category) const {
    // The deepest duck wins; overlapping ducks do not multiply.
    double f = 1.0;
    // Example: ducks of 0.3 and 0.6 give 0.4, not 0.28. A duck is skipped for the categories it
    // lists as exceptions.
    for (const auto& [key, d] : _ducks) {
        if (std::find(d.except.begin(), d.except.end(), category) != d.except.end()) continue;
        f = std::min(f, 1.0 - d.amount);
    }
    return f;
}

void Audio::set_volume_source(VolumeFn volumes) {
    _volumes = std::move(volumes);
    apply_volumes();
}

// The key is ignored, since every bus is recomputed anyway.
void Audio::on_setting_changed(const std::string&) {
    apply_volumes();
}

// Without a volume source each setting counts as 1. Voice shares the "sfx" setting but ducks under
// its own name. Example: music at setting 1 under a duck of 0.5 comes to 0.4.
void Audio::apply_volumes() {
    auto setting = [&](const char* key) { return _volumes ? _volumes(key) : 1.0; };
    auto set = [&](const char* bus, double v) {
        _mixer.set_bus_volume_db(_mixer.find_bus(bus),
                                 ea::linear_to_db(float(std::max(0.0001, v)), BUS_FLOOR_DB));
    };
    set("Master", setting("master"));
    set("Music", setting("music") * 0.8 * duck_factor("music"));
    set("UI", setting("ui") * duck_factor("ui"));
    set("Ambient", setting("ambient") * duck_factor("ambient"));
    set("SFX", setting("sfx") * duck_factor("sfx"));
    set("Voice", setting("sfx") * duck_factor("voice"));
}

void Audio::set_listener(const glm::vec3& pos, const glm::vec3& forward, const glm::vec3& up) {
    _listener = pos;
    _mixer.set_listener(pos, forward, up);
}

void Audio::set_listener(const engine::Node3D& camera) {
    glm::quat q = camera.global_rotation();
    // The camera looks along its local -Z with +Y up.
    set_listener(camera.global_position(), q * glm::vec3(0, 0, -1), q * glm::vec3(0, 1, 0));
}

void Audio::_step_followers() {
    // The handle is held weakly, so following does not keep a sound's handle alive. An entry
    // leaves the list once its handle is gone, its sound has ended or its object has disappeared.
    std::erase_if(_followers, [&](Follower& f) {
        auto h = f.handle.lock();
        if (!h || h->ended()) return true;
        if (engine::Node3D* n = f.node.get()) {
            _mixer.set_position(h->voice(), n->global_position());
            return false;
        }
        // The object is gone: the sound stays at the given position (origin when none).
        _mixer.set_position(h->voice(), f.fallback);
        return true;
    });
}

// The order matters: scheduled calls run first, so sounds they start are handled in the same
// frame. The zone is chosen before the reverb and ambience that depend on it, and the mixer steps
// last, after all changes.
void Audio::update(double dt) {
    const double t = now();
    _run_scheduled(t);
    const size_t before = _ducks.size();
    // Ducks without a hold have an infinite end time and never expire here.
    std::erase_if(_ducks, [&](const auto& kv) { return kv.second.until < t; });
    if (_ducks.size() != before) apply_volumes();
    _step_followers();
    _step_tickers(dt);
    // Ended loops are dropped first, so no noise is generated for them.
    std::erase_if(_loops, [](const SoundHandleRef& h) { return h->ended(); });
    for (auto& h : _loops)
        if (h->noise) h->noise->fill();
    std::erase_if(_voices, [](const SoundHandleRef& h) { return h->ended(); });
    _choose_zone();
    _step_reverb();
    _ambient.update(dt, _listener, _zone.amb);
    _player_audio.update(dt);
    _music->update();
    _mixer.update(dt);
}

SoundHandleRef Audio::speaker(const glm::vec3& pos, double vol, const std::string& track,
                              const SoundOptions& o) {
    return _speaker_factory ? _speaker_factory(pos, vol, track, o) : nullptr;
}

void Audio::warn_missing(const std::string& id, const char* who) {
    // Each id is reported once, whoever asks for it, so a sound retried several times a second
    // does not flood the log.
    if (_missing.insert(id).second)
        log_warn("audio", "the %s has no sound '%s': it plays nothing", who, id.c_str());
}

void Audio::add_zone(AudioZone zone) {
    // A zone with the same name is replaced. The stable sort keeps zones of equal priority in the
    // order they were added, and the first match wins.
    std::erase_if(_zones, [&](const AudioZone& z) { return z.name == zone.name; });
    _zones.push_back(std::move(zone));
    std::stable_sort(_zones.begin(), _zones.end(), [](const AudioZone& a, const AudioZone& b) {
        return a.priority > b.priority;
    });
}

// When no zone holds, the previous one stays in force with its reverb and ambience.
void Audio::_choose_zone() {
    for (const AudioZone& z : _zones) {
        if (!z.test || !z.test(_listener)) continue;
        // Compared by name: the same preset under another name still glides again.
        if (z.name == _zone.name) return;
        // Kept as a copy, so later changes to the zone list cannot invalidate it.
        _zone = z;
        if (!_world_reverb) return;  // the World bus came with a reverb of its own
        const ReverbPreset& p = reverb_preset(z.preset);
        const ea::ReverbParams& now_p = _world_reverb->params();
        // Starts from the reverb's present values, so a zone change in mid-glide continues without
        // a jump. Pre-delay and damping do not glide; they are set at once below.
        _glide = {now(), now_p.room_size, now_p.wet, p.room_size(), p.wet, true};
        _mixer.locked([&] {
            _world_reverb->set_predelay_ms(float(p.predelay_ms));
            _world_reverb->set_damping(0.5f);
        });
        return;
    }
}

void Audio::_step_reverb() {
    if (!_glide.active || !_world_reverb) return;
    // A linear glide over 0.8 s. From "yard" to "tunnel", after 0.4 s k is 0.5, so the room size
    // is 0.625 and wet is 0.31.
    double k = std::clamp((now() - _glide.start) / 0.8, 0.0, 1.0);
    _mixer.locked([&] {
        _world_reverb->set_room_size(
            float(_glide.from_size + (_glide.to_size - _glide.from_size) * k));
        _world_reverb->set_wet(float(_glide.from_wet + (_glide.to_wet - _glide.from_wet) * k));
    });
    // Switched off only after the end values have been written.
    if (k >= 1.0) _glide.active = false;
}

engine::json Audio::dump_state() const {
    engine::json j;
    j["zone"] = _zone.name;
    j["preset"] = _zone.preset;
    if (_world_reverb) {
        const ea::ReverbParams& p = _world_reverb->params();
        j["reverb"] = {{"room_size", p.room_size}, {"wet", p.wet}, {"predelay_ms", p.predelay_ms}};
    } else {
        // An explicit null tells that this object controls no reverb.
        j["reverb"] = nullptr;
    }
    j["scene"] = _ambient.scene();
    j["beds"] = _ambient.dump_beds();
    j["voices"] = live_voice_count();
    return j;
}

}  // namespace game
