// The named sounds and loops of the game: the one place where names meet manifest ids.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/clip.h"
#include "engine/audio/effects.h"
#include "engine/core/random.h"
#include "game/audio/audio.h"
#include "game/audio/noise_loop.h"

namespace game {

namespace ea = engine::audio;

namespace {

// A named sound that plays one id. Its level is `level` when it ignores the caller's, else
// (caller's "vol" or `level`) × `mul`. ref, rate 0 and pitch < 0 mean "not given".
struct Row {
    // Lookup is by exact match and the first hit wins, so a name must appear once in the table.
    const char* name;
    const char* id;
    double level;
    bool takes_vol;
    double mul;
    double ref;
    bool plain;
    // Null leaves the bus at the default of SoundOptions; otherwise this string replaces it.
    const char* cat;
    double rate;
    // Zero is a real value here (_sampled_loop sets 0.0 on purpose), which is why "not given" has
    // to be negative.
    double pitch;
};

// Readable values for the two bool columns: FIXED and VOL fill `takes_vol`, POS and PLAIN fill
// `plain`. POS is false because the column asks whether the caller's position is dropped.
constexpr bool FIXED = false, VOL = true, POS = false, PLAIN = true;

const Row ROWS[] = {
    {"hurt", "voice/hurt", 0.9, FIXED, 1, 0, PLAIN, "voice", 0, -1},
    {"exhale", "voice/exhale", 0.35, VOL, 2, 0, PLAIN, "voice", 0, -1},
    {"burp", "voice/burp", 0.9, VOL, 1, 0, POS, "voice", 0, -1},
    {"gulp", "voice/gulp", 0.8, FIXED, 1, 0, PLAIN, "voice", 0, -1},
    {"meow", "foley/meow", 0.9, FIXED, 1, 3, POS, "voice", 0, -1},
    {"beerOpen", "food/can_open", 0.9, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"whoosh", "foley/whoosh", 0.45, VOL, 1.4, 0, PLAIN, nullptr, 0, 0.12},
    {"spray", "foley/whoosh", 0.2, FIXED, 1, 0, PLAIN, nullptr, 0, -1},
    {"punch", "impact/punch", 0.9, VOL, 1, 0, POS, nullptr, 0, -1},
    {"slide", "foley/slide", 0.6, VOL, 1, 0, POS, nullptr, 0, -1},
    {"thud", "impact/thud", 0.9, VOL, 1, 3, POS, nullptr, 0, -1},
    {"plop", "impact/plastic", 0.35, FIXED, 1, 0, POS, nullptr, 1.3, -1},
    {"glass", "break/glass", 1.0, VOL, 1, 3, POS, nullptr, 0, -1},
    {"mirror", "break/mirror", 1.0, VOL, 1, 3, POS, nullptr, 0, -1},
    {"ceramic", "break/ceramic", 1.0, VOL, 1, 3, POS, nullptr, 0, -1},
    {"woodBreak", "break/wood", 1.0, VOL, 1, 3, POS, nullptr, 0, -1},
    {"wallHit", "break/wall", 1.0, VOL, 1, 4, POS, nullptr, 0, -1},
    {"tvCrash", "break/tv", 1.0, FIXED, 1, 4, POS, nullptr, 0, -1},
    {"bulbPop", "break/bulb", 0.9, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"furnitureFall", "furniture/fall", 1.0, VOL, 1, 4, POS, nullptr, 0, -1},
    {"sofa", "furniture/sofa", 1.0, VOL, 1, 0, POS, nullptr, 0, -1},
    {"chair", "furniture/chair", 1.0, VOL, 1, 0, POS, nullptr, 0, -1},
    {"doorOpen", "door/creak", 0.8, VOL, 1, 2, POS, nullptr, 0, -1},
    {"doorSlam", "door/slam", 1.0, FIXED, 1, 3, POS, nullptr, 0, -1},
    {"knock", "door/knock", 1.0, VOL, 1, 3, POS, nullptr, 0, -1},
    {"locked", "door/locked", 0.8, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"squeak", "foley/squeak", 0.6, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"click", "elec/switch", 0.35, VOL, 2.4, 1.5, POS, nullptr, 0, -1},
    {"spark", "elec/spark", 0.8, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"pop", "elec/toaster_pop", 0.9, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"ding", "elev/ding", 0.5, VOL, 1.4, 2, POS, nullptr, 1.5, -1},
    {"elevatorDing", "elev/ding", 0.9, FIXED, 1, 3, POS, nullptr, 0, -1},
    {"tvOn", "elec/tv_on", 0.8, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"tvStatic", "radio/tune", 0.15, VOL, 4, 0, PLAIN, nullptr, 0, -1},
    {"toasterOn", "elec/toaster_on", 0.9, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"bulbBurn", "elec/bulb_burn", 0.8, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"flush", "water/flush", 1.0, FIXED, 1, 2.5, POS, nullptr, 0, -1},
    {"splash", "water/splash", 0.6, VOL, 1, 2, POS, nullptr, 0, -1},
    {"drip", "water/drip", 0.25, VOL, 2.2, 1.5, POS, nullptr, 0, -1},
    {"rip", "foley/rip", 0.9, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"rummage", "foley/rummage", 0.9, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"twang", "foley/twang", 0.9, FIXED, 1, 2, POS, nullptr, 0, -1},
    {"stamp", "foley/stamp", 0.9, FIXED, 1, 0, POS, nullptr, 0, -1},
    {"scrape", "crash/scrape", 0.6, VOL, 1, 3, POS, nullptr, 0, -1},
    {"doorbell", "ui/doorbell", 0.9, FIXED, 1, 4, POS, nullptr, 0, -1},
    {"typewriter", "foley/typewriter", 0.5, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"uiClick", "ui/click", 0.9, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"uiHover", "ui/hover", 0.8, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"uiOpen", "ui/open", 0.8, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"uiClose", "ui/close", 0.8, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"notify", "ui/notify", 0.9, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"success", "ui/success", 0.9, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"fail", "ui/fail", 0.9, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"blip", "ui/blip", 0.8, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"coins", "ui/coins", 0.9, FIXED, 1, 0, PLAIN, "ui", 0, -1},
    {"fanfare", "sting/perfect", 0.9, FIXED, 1, 0, PLAIN, "music", 0, -1},
    {"trombone", "sting/fail", 0.9, FIXED, 1, 0, PLAIN, "music", 0, -1},
    {"arrive", "sting/arrive", 0.9, FIXED, 1, 0, PLAIN, "music", 0, -1},
    // The prologue's vehicle horn (0.55 or 0.8 at the vehicle) and the cab phone's ring.
    {"horn", "sfx/horn", 0.8, VOL, 1, 6, POS, "sfx", 0, -1},
    {"phoneRing", "sfx/phone_ring", 0.6, VOL, 1, 0, PLAIN, "sfx", 0, -1},
};

// Each name here has its own branch in _play_named. The two must be kept in step: a branch missing
// from this list still plays, but is_named_sound denies it.
const char* const COMPUTED[] = {"typeTick", "step",      "impact", "crash",  "grunt", "creak",
                                "crumble",  "doorClose", "beep",   "ignite", "siren", "elevCreak",
                                "shawarma", "chips",     "coffee", "water",  "beer",  "cigs"};

// Some names, such as "water", "spray" and "scrape", are also one-shot sounds. Whether play() or
// loop() is called decides which is meant.
const char* const LOOPS[] = {"water", "fire", "tvStatic", "hum",    "ticks", "alarm", "radio",
                             "pump",  "pee",  "spray",    "scrape", "paint", "breath"};

// Shared by named_sound_ids and the "impact" branch, so each entry needs an "impact/" id of the
// same name. A material left out falls back to wood.
const char* const IMPACT_MATERIALS[] = {"wood",    "metal",  "cardboard", "glass",
                                        "ceramic", "fabric", "plastic",   "stone"};

// The pointer leads into the constant table, so it stays valid for the whole run; null means that
// no row has this name.
const Row* find_row(const std::string& name) {
    for (const Row& r : ROWS)
        if (name == r.name) return &r;
    return nullptr;
}

}  // namespace

// Raw ids such as "door/slam" give false here although play() accepts them through its slash
// branch.
bool Audio::is_named_sound(const std::string& name) {
    if (find_row(name)) return true;
    return std::any_of(std::begin(COMPUTED), std::end(COMPUTED),
                       [&](const char* n) { return name == n; });
}

bool Audio::is_named_loop(const std::string& name) {
    return std::any_of(std::begin(LOOPS), std::end(LOOPS),
                       [&](const char* n) { return name == n; });
}

// The set removes repeats, since several names can share an id ("whoosh" and "spray" both use
// foley/whoosh), and it returns the ids sorted.
std::vector<std::string> Audio::named_sound_ids() {
    std::set<std::string> ids;
    for (const Row& r : ROWS) ids.insert(r.id);
    for (const char* m : IMPACT_MATERIALS) ids.insert(std::string("impact/") + m);
    // Kept by hand: these ids are literals inside _play_named, loop() and PlayerAudio, where no
    // table can be walked. A new literal there needs an entry here too.
    for (const char* id :
         {"impact/thud", "crash/heavy", "crash/medium", "crash/light", "crash/scrape",
          "voice/grunt_heavy", "voice/grunt_light", "door/creak_long", "door/creak", "break/wall",
          "break/crumble", "door/slam", "door/close", "station/scanner", "elec/beep",
          "foley/lighter", "fire/ignite", "siren/fire", "siren/police", "elev/stop", "elev/start",
          // loops
          "water/tub", "water/shower", "water/tap", "fire/loop", "amb/tv_static", "elev/motor",
          "amb/fridge", "amb/lamp_buzz", "elec/tick", "siren/car_alarm", "elec/alarm_beep",
          "station/pump", "station/pee",
          // body sounds
          "step/concrete", "step/stairs", "foley/cloth", "voice/breath_gasp", "voice/breath_run",
          "voice/breath_calm", "voice/cough", "voice/hiccup", "food/wrapper", "food/crunch",
          "food/chew", "station/bag", "food/coffee_machine", "food/sip", "food/bottle_open",
          "voice/gulp", "food/can_open", "voice/burp"})
        ids.insert(id);
    return {ids.begin(), ids.end()};
}

// Limits repeats per name plus `key`, so callers with different keys don't silence each other.
// With a gap of 0.1, a sound played at 2.0 is refused until 2.1. A refused call leaves the stored
// time alone, so steady calling can't block the sound for good.
void Audio::play(const std::string& name, const SoundOptions& o) {
    const double t = now();
    const std::string key = name + o.key;
    auto it = _guard.find(key);
    if (it != _guard.end() && it->second + o.gap > t) return;
    _guard[key] = t;
    _play_named(name, o);
}

void Audio::_play_named(const std::string& name, const SoundOptions& o) {
    auto v_or = [&](double d) { return o.vol.value_or(d); };
    // Options of a row: the caller's position unless plain, a level and a reference factor.
    auto base = [&](double level, double ref = 0, bool plain = false) {
        // Starts from fresh options, so whatever else the caller set (bus, rate, pitch) is dropped
        // unless a branch copies it.
        SoundOptions s;
        if (!plain) s.pos = o.pos;
        s.vol = level;
        if (ref > 0) s.ref = ref;
        return s;
    };

    // Rows are tried before the branches below, so a row added under a computed name would hide
    // its branch.
    if (const Row* r = find_row(name)) {
        SoundOptions s = base(r->takes_vol ? v_or(r->level) * r->mul : r->level, r->ref, r->plain);
        if (r->cat) s.bus = r->cat;
        if (r->rate > 0) s.rate = r->rate;
        if (r->pitch >= 0) s.pitch = r->pitch;
        sample(r->id, s);
        return;
    }
    if (name == "typeTick") {
        _play_tick();
    } else if (name == "step") {
        std::string surface = o.surface.empty() ? "concrete" : o.surface;
        // A step without a position belongs to the local player and goes through PlayerAudio,
        // which may swap in the stairs sound and add cloth. A positioned step skips both.
        if (!o.pos) {
            _player_audio.footstep(surface, v_or(0.4));
        } else {
            sample("step/" + surface, base(v_or(0.5) * 1.2, 1.2));
        }
    } else if (name == "impact") {
        std::string mat = o.material.empty() ? "wood" : o.material;
        const double s = o.strength.value_or(3.0);
        // Strength 8 and above counts as full force. The default 3 gives k = 0.375, so a level of
        // 0.2 + 0.8 × 0.375 = 0.5 and a rate of 0.965; harder hits are louder and slightly higher.
        const double k = std::clamp(s / 8.0, 0.08, 1.0);
        bool known = std::any_of(std::begin(IMPACT_MATERIALS), std::end(IMPACT_MATERIALS),
                                 [&](const char* m) { return mat == m; });
        SoundOptions main = base(0.2 + 0.8 * k, 2);
        main.rate = 0.92 + (1.04 - 0.92) * k;
        sample("impact/" + (known ? mat : std::string("wood")), main);
        // Hard hits get a low layer on top. At strength 8, k is 1 and the thud plays at 0.5;
        // fabric never gets it.
        if (s > 7 && mat != "fabric") sample("impact/thud", base(0.5 * k, 3));
    } else if (name == "crash") {
        const double s = o.strength.value_or(6.0);
        // The limits are strict: 16 is still medium and 7 still light. The default 6 plays the
        // light crash at 0.4 + 6 / 25 = 0.64, and the level stops rising at 1.2, reached at
        // strength 20.
        const char* id = s > 16 ? "crash/heavy" : s > 7 ? "crash/medium" : "crash/light";
        sample(id, base(std::clamp(0.4 + s / 25.0, 0.4, 1.2), 6));
        // The draw happens only above strength 10, so weaker crashes leave the random sequence
        // untouched.
        if (s > 10 && _rng.chance(0.6)) {
            SoundOptions scrape = base(0.6, 5);
            // `when` is a point on the now() clock, not a delay, hence the sum.
            scrape.when = now() + 0.12;
            sample("crash/scrape", scrape);
        }
    } else if (name == "grunt") {
        // Either the flag or a mass of 35 or more picks the heavy grunt; with neither given it is
        // the light one.
        bool heavy = o.mass.value_or(0.0) >= 35 || o.heavy;
        SoundOptions s = base(v_or(0.8));
        s.bus = "voice";
        sample(heavy ? "voice/grunt_heavy" : "voice/grunt_light", s);
    } else if (name == "creak") {
        // The duration only chooses between two recordings and doesn't stretch them. A missing
        // duration counts as 0.6, and exactly 1.2 still takes the short creak.
        sample(o.dur.value_or(0.6) > 1.2 ? "door/creak_long" : "door/creak",
               base(v_or(0.35) * 2.2, 2));
    } else if (name == "crumble") {
        sample(o.wall ? "break/wall" : "break/crumble", base(v_or(1.0), 4));
    } else if (name == "doorClose") {
        sample(o.slam ? "door/slam" : "door/close", base(v_or(1.0), 2.5));
    } else if (name == "beep") {
        // The frequency is a selector too: below 2000 gives the scanner, while 2000 and above or
        // none at all gives the plain beep.
        sample(o.freq && *o.freq < 2000 ? "station/scanner" : "elec/beep", base(v_or(0.25) * 3, 2));
    } else if (name == "ignite") {
        sample(o.lighter ? "foley/lighter" : "fire/ignite", base(v_or(1.0), 3));
    } else if (name == "siren") {
        SoundOptions s = base(0.8, 15);
        s.bus = "sfx";
        // The caller's volume is ignored, and a kind other than "fire" gets the police siren.
        sample(o.kind == "fire" ? "siren/fire" : "siren/police", s);
    } else if (name == "elevCreak") {
        sample(o.stop ? "elev/stop" : "elev/start", base(0.9, 3));
    } else if (name == "shawarma" || name == "chips" || name == "coffee" || name == "water" ||
               name == "beer" || name == "cigs") {
        // Only the name is handed on: the caller's position and volume have no effect on eating
        // sounds.
        _player_audio.eat(name);
    } else if (name.find('/') != std::string::npos) {
        // A raw id keeps the caller's options whole, unlike the branches that use base(). A name
        // with no slash and no match ends here silently.
        sample(name, o);
    }
}

// Common start for recorded loops. `level` is the starting volume, while `vol_mul` is kept on the
// handle and scales only later set_volume calls, so a caller that scales its level by a factor
// must pass that factor here as well.
SoundHandleRef Audio::_sampled_loop(const std::string& id, const SoundOptions& o, double level,
                                    double ref, double vol_mul) {
    SoundOptions s;
    s.pos = o.pos;
    s.vol = level;
    s.loop = true;
    s.ref = ref;
    s.offset_random = true;
    s.fade_in = 0.25;
    // Given explicitly as zero, not left out.
    s.pitch = 0.0;
    SoundHandleRef h = sample(id, s);
    // sample() may return no handle; loop() turns that null into a dummy.
    if (h) h->vol_mul = vol_mul;
    return h;
}

SoundHandleRef Audio::_ticker(const std::string& id, double interval, double level,
                              const SoundOptions& o) {
    // The countdown starts at a full interval, so the first tick is heard one interval after the
    // call, not at once.
    auto h =
        SoundHandle::make_ticker(*this, SoundHandle::Ticker{id, interval, interval, o.pos}, level);
    _tickers.push_back(h);
    return h;
}

SoundHandleRef Audio::loop(const std::string& name, const SoundOptions& o) {
    auto v_or = [&](double d) { return o.vol.value_or(d); };
    SoundHandleRef h;
    if (name == "water") {
        const double v = v_or(0.35);
        // Loud water is the tub whatever the kind says: 0.45 or more wins over "shower".
        const char* id = (o.kind == "tub" || v >= 0.45) ? "water/tub"
                         : o.kind == "shower"           ? "water/shower"
                                                        : "water/tap";
        h = _sampled_loop(id, o, v * 2.4, 1.5);
    } else if (name == "fire") {
        // Silent by default until the caller sets a volume. The 2.2 is passed twice so that the
        // starting level and later set_volume calls share one scale.
        h = _sampled_loop("fire/loop", o, v_or(0.0) * 2.2, 3.0, 2.2);
    } else if (name == "tvStatic") {
        h = _sampled_loop("amb/tv_static", o, v_or(0.12) * 5, 2.0);
    } else if (name == "hum") {
        const double f = o.freq.value_or(55.0);
        // The frequency picks a recording: 55, the default, is the motor, 60 to below 80 the
        // fridge, 80 and up the lamp. The motor is scaled by 4 and the others by 8.
        const char* id = f < 60 ? "elev/motor" : f < 80 ? "amb/fridge" : "amb/lamp_buzz";
        h = _sampled_loop(id, o, v_or(0.2) * (f < 60 ? 4 : 8), 2.5);
    } else if (name == "ticks") {
        // The option is in milliseconds and the ticker counts seconds: 500 becomes 0.5. The factor
        // 3 matches the one SoundHandle::set_volume applies to tickers.
        h = _ticker("elec/tick", o.interval.value_or(500.0) / 1000.0, v_or(0.25) * 3, o);
    } else if (name == "alarm") {
        if (o.car)
            h = _sampled_loop("siren/car_alarm", o, v_or(0.3) * 2.5, 6.0);
        else
            h = _ticker("elec/alarm_beep", 0.7, v_or(0.25) * 3, o);
    } else if (name == "radio") {
        // With no factory set, `h` stays null and the caller gets a dummy.
        if (_speaker_factory)
            h = _speaker_factory(o.pos.value_or(glm::vec3(0.0f)), v_or(0.5),
                                 o.track.empty() ? "lofi" : o.track, o);
    } else if (name == "pump") {
        h = _sampled_loop("station/pump", o, v_or(0.8), 2.5);
    } else if (name == "pee") {
        h = _sampled_loop("station/pee", o, v_or(0.7), 1.5);
    } else if (name == "spray") {
        h = NoiseLoop::make(*this, "highpass", 1600, 0.5, v_or(0.4), std::nullopt);
    } else if (name == "scrape") {
        // Starts at gain zero, as "paint" does, and is heard only once the caller raises the
        // volume.
        h = NoiseLoop::make(*this, "lowpass", 320, 1.0, 0.0, o.pos);
    } else if (name == "paint") {
        h = NoiseLoop::make(*this, "bandpass", 650, 2.0, 0.0, std::nullopt);
    } else if (name != "breath" && name.find('/') != std::string::npos) {
        h = _sampled_loop(name, o, v_or(1.0), o.ref.value_or(1.5));
    }
    // Callers always get a handle they can use without a null check. Names that start nothing,
    // "breath" among them, get one that has already ended and is not stored in _loops.
    if (!h || h->ended()) return SoundHandle::dummy(*this);
    _loops.push_back(h);
    return h;
}

void Audio::stop_all() {
    // Stopping marks the handles as ended, so tickers among them leave _tickers at the next step.
    for (auto& h : _loops) h->stop();
    _loops.clear();
}

void Audio::_step_tickers(double dt) {
    std::erase_if(_tickers, [](const SoundHandleRef& h) { return h->ended(); });
    // Walks by index and copies the shared pointer, because growth of the vector would invalidate
    // iterators and references into it.
    for (size_t i = 0; i < _tickers.size(); ++i) {
        SoundHandleRef h = _tickers[i];  // a tick may grow the list
        SoundHandle::Ticker& tk = *h->ticker;
        tk.t -= dt;
        if (tk.t > 0) continue;
        // Adding the interval keeps the overshoot, so the beat doesn't drift: with 0.5 s, a
        // countdown at −0.03 goes to 0.47. One call plays at most one tick per ticker, however
        // long dt is.
        tk.t += tk.interval;
        // A muted ticker keeps counting, so it comes back in rhythm when its volume is raised.
        if (h->vol > 0.001) {
            SoundOptions s;
            s.pos = tk.pos;
            s.vol = h->vol;
            s.ref = 2.0;
            sample(tk.id, s);
        }
    }
}

void Audio::_play_tick() {
    if (!_tick_clip) {
        // A short band-passed click; its noise is drawn once, so every tick sounds alike.
        constexpr int N = 1323;
        // A local generator with a fixed seed gives the same clip in each run and takes no draws
        // from _rng.
        engine::Rng noise(0x7e57);
        std::vector<int16_t> s(N);
        double lp1 = 0, lp2 = 0;
        for (int i = 0; i < N; ++i) {
            double w = noise.range(-1.0, 1.0);
            // Two smoothing filters in a row; subtracting the slower from the faster removes both
            // the lowest and the highest frequencies.
            lp1 += (w - lp1) * 0.55;
            lp2 += (lp1 - lp2) * 0.12;
            double band = lp1 - lp2;
            double t = i / 44100.0;
            // Rises linearly over 2 ms to avoid a hard edge, then decays with a 6 ms time
            // constant. At the clip's end, 1323 / 44100 = 30 ms, about 1% is left.
            double env = t < 0.002 ? t / 0.002 : std::exp(-(t - 0.002) / 0.006);
            // The clamp must come before the cast, since a value outside the int16_t range would
            // not convert properly.
            s[size_t(i)] = int16_t(std::clamp(band * env * 0.9, -1.0, 1.0) * 32767.0);
        }
        _tick_clip = ea::Clip::from_samples(std::move(s), 1, 44100, "typeTick");
    }
    ea::PlayParams p;
    p.bus = bus_of("ui");
    p.volume_db = ea::linear_to_db(0.4f, SOUND_FLOOR_DB);
    // The clip is the same each time, so this random speed is what varies one keystroke from the
    // next.
    p.rate = float(_rng.range(0.85, 1.25));
    _mixer.play(_tick_clip, p);
}

}  // namespace game
