/*
 * Mixes voices, which play clips or streams, through a tree of buses into one stereo output. Play
 * calls fill a slot; each block then advances every live voice, adds it to its bus buffer, runs
 * the buses from the deepest to the master with effects before volume, and moves the frame clock.
 * The blocks are driven by render or, without a device, by update, which advances the same state
 * but skips the mixing. Callers hold ids made of slot and generation, so a stale id finds nothing.
 * Functions that change voices or buses take the backend's lock, which exists only while a device
 * is open.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/clip.h"
#include "engine/audio/output_impl.h"
#include "engine/audio/stream.h"
#include "engine/core/log.h"

namespace engine::audio {

namespace {
// Also the size of each bus buffer in frames, so no caller may mix more than this in one go.
constexpr int BLOCK = 256;  // frames mixed at a time; levels ramp across a block
constexpr float SQRT2 = std::numbers::sqrt2_v<float>;
constexpr float INV_I16 = 1.0f / 32768.0f;

// Playback positions are fixed point, 32 bits of frame and 32 of fraction, so that a voice
// advanced without mixing can jump a whole block at once and land on exactly the position
// that per-sample steps reach: integer sums do not round.
constexpr int FRAC_BITS = 32;
// One whole frame. Half a frame is 0x80000000, and a position of 1.5 frames is 0x180000000.
constexpr uint64_t FRAC_ONE = uint64_t(1) << FRAC_BITS;
constexpr float INV_FRAC = 1.0f / float(FRAC_ONE);

// Negative positions become 0, since converting a negative double to an unsigned type is
// undefined.
uint64_t to_fixed(double frames) {
    return uint64_t(std::max(0.0, frames) * double(FRAC_ONE));
}

// Frames of the source per output frame, in fixed point; never 0, so a voice always moves.
uint64_t fixed_step(int source_rate, int out_rate, float rate) {
    // A 44100 Hz source on a 48000 Hz output at rate 1 steps 0.91875 frames, stored as 3946001203.
    double step = double(source_rate) / double(out_rate) * double(rate);
    return std::max<uint64_t>(1, uint64_t(std::llround(step * double(FRAC_ONE))));
}

// The cast drops the whole frames and keeps the low 32 bits. Fractions just under one can round up
// to 1.0 in float, which merely lands on the next sample.
float fraction(uint64_t pos) {
    return float(uint32_t(pos)) * INV_FRAC;
}
}  // namespace

// A slot's whole state. A default-made Voice is a free slot: not alive, generation 0 and holding
// no clip or stream. A live voice has one of clip and stream, and the clip branch is tested first
// wherever both are handled.
struct Mixer::Voice {
    uint32_t gen = 0;
    bool alive = false;
    std::shared_ptr<const Clip> clip;
    std::shared_ptr<Stream> stream;
    BusId bus = MASTER_BUS;
    float db = 0, target_db = 0, db_per_sec = 0;
    bool stopping = false;
    float rate = 1;
    bool loop = false;
    uint64_t pos = 0;  // frames into the clip, fixed point (FRAC_BITS)
    bool positional = false;
    glm::vec3 position{0.0f};
    float ref = 1, max_distance = 0, max_gain = 2, panning = 1;
    int64_t start_frame = 0;
    bool started = false;
    bool gains_ready = false;
    float gl = 0, gr = 0;  // gains applied at the end of the last block
    float s_prev[2] = {}, s_cur[2] = {};
    uint64_t s_frac = 0;  // fraction between s_prev and s_cur, fixed point (FRAC_BITS)
};

// Buses refer to one another by index in _buses. Gain holds the linear level reached by the last
// block and db the requested one, so a volume or mute change is smoothed over the next block.
struct Mixer::Bus {
    std::string name;
    BusId send = NO_BUS;
    float db = 0;
    bool mute = false;
    float gain = 1;  // applied at the end of the last block
    std::vector<std::unique_ptr<Effect>> effects;
    std::vector<float> buf;
};

Mixer::Mixer(const MixerConfig& config)
    : _rate(std::max(8000, config.sample_rate)), _config(config) {
    // The master is created first so that it gets index 0, and it keeps NO_BUS as its send, which
    // ends every walk up the tree.
    auto master = std::make_unique<Bus>();
    master->name = "Master";
    master->buf.assign(2 * BLOCK, 0.0f);
    _buses.push_back(std::move(master));
}

Mixer::~Mixer() {
    // The backend was given a reference to this mixer, so it has to be gone before the voices and
    // buses are destroyed.
    close_device();
}

bool Mixer::open_device() {
    // Opening twice keeps the first device. When opening fails the pointer stays null and update
    // goes on driving the mixer.
    if (_backend) return true;
    _backend.reset(OutputBackend::open(*this, _rate, _config.device_buffer_frames));
    return _backend != nullptr;
}

void Mixer::close_device() {
    _backend.reset();
}

bool Mixer::has_device() const {
    return _backend != nullptr;
}

// Does nothing without a device, so the lock guards against the backend and gives no exclusion
// between the caller's own threads when none is open.
void Mixer::_lock() const {
    if (_backend) _backend->lock();
}

void Mixer::_unlock() const {
    if (_backend) _backend->unlock();
}

void Mixer::update(double dt) {
    // With a device open the clock belongs to the backend, and advancing here too would run voices
    // too fast. Writing the test as !(dt > 0) also turns away NaN.
    if (_backend || !(dt > 0)) return;
    _pending_frames += dt * double(_rate);
    auto frames = size_t(_pending_frames);
    // The fraction of a frame is carried over so that the clock does not drift. A dt of 1/64 s at
    // 44100 Hz is 689.0625 frames: 689 are run and 0.0625 is kept, so every 16th call runs 690.
    _pending_frames -= double(frames);
    _scratch.resize(2 * BLOCK);
    // Without a device nobody hears the result: voices advance and end as they would, but
    // nothing is mixed and the buses' effect chains are skipped (render() keeps them for
    // offline use).
    _discard = true;
    while (frames > 0) {
        size_t n = std::min<size_t>(frames, BLOCK);
        _render_unlocked(_scratch.data(), n);
        frames -= n;
    }
    _discard = false;
}

double Mixer::now() const {
    _lock();
    // Counts frames rendered or skipped, not wall time. PlayParams::start_time is measured on this
    // same clock.
    double t = double(_frames_rendered) / double(_rate);
    _unlock();
    return t;
}

BusId Mixer::add_bus(const std::string& name, BusId send) {
    BusId found = find_bus(name);
    // A known name returns the existing bus and ignores the send argument, so repeated calls are
    // harmless but do not reroute.
    if (found != NO_BUS) return found;
    _lock();
    auto b = std::make_unique<Bus>();
    b->name = name;
    // A send can only name a bus that already exists, so a new bus cannot close a loop; anything
    // out of range goes to the master.
    b->send = (send >= 0 && send < int(_buses.size())) ? send : MASTER_BUS;
    b->buf.assign(2 * BLOCK, 0.0f);
    _buses.push_back(std::move(b));
    // The processing order is rebuilt by the next render rather than here.
    _order_dirty = true;
    BusId id = BusId(_buses.size() - 1);
    _unlock();
    return id;
}

BusId Mixer::find_bus(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i]->name == name) return BusId(i);
    return NO_BUS;
}

int Mixer::bus_count() const {
    return int(_buses.size());
}

std::string Mixer::bus_name(BusId bus) const {
    return (bus >= 0 && bus < int(_buses.size())) ? _buses[size_t(bus)]->name : std::string();
}

bool Mixer::set_bus_send(BusId bus, BusId parent) {
    int n = int(_buses.size());
    // The master must stay the root, so it cannot be given a parent.
    if (bus <= MASTER_BUS || bus >= n || parent < 0 || parent >= n || parent == bus) return false;
    // Walks from the new parent up to the root and refuses if it meets the bus itself. If bus 2
    // sends to 1, asking 1 to send to 2 visits 2, then 1, and fails; a loop would leave no valid
    // processing order.
    for (BusId p = parent; p != NO_BUS; p = _buses[size_t(p)]->send)
        if (p == bus) return false;
    _lock();
    _buses[size_t(bus)]->send = parent;
    _order_dirty = true;
    _unlock();
    return true;
}

BusId Mixer::bus_send(BusId bus) const {
    return (bus >= 0 && bus < int(_buses.size())) ? _buses[size_t(bus)]->send : NO_BUS;
}

void Mixer::set_bus_volume_db(BusId bus, float db) {
    if (bus < 0 || bus >= int(_buses.size())) return;
    _lock();
    _buses[size_t(bus)]->db = db;
    _unlock();
}

float Mixer::bus_volume_db(BusId bus) const {
    return (bus >= 0 && bus < int(_buses.size())) ? _buses[size_t(bus)]->db : 0.0f;
}

void Mixer::set_bus_mute(BusId bus, bool mute) {
    if (bus < 0 || bus >= int(_buses.size())) return;
    _lock();
    _buses[size_t(bus)]->mute = mute;
    _unlock();
}

bool Mixer::is_bus_muted(BusId bus) const {
    return bus >= 0 && bus < int(_buses.size()) && _buses[size_t(bus)]->mute;
}

Effect* Mixer::add_effect(BusId bus, std::unique_ptr<Effect> effect) {
    if (bus < 0 || bus >= int(_buses.size()) || !effect) return nullptr;
    // The rate is set before the effect joins the chain, so its first block already runs with the
    // right coefficients and buffers.
    effect->set_sample_rate(_rate);
    // The bus owns the effect; the raw pointer stays good when the vector grows, because only the
    // owning pointers move.
    Effect* raw = effect.get();
    _lock();
    _buses[size_t(bus)]->effects.push_back(std::move(effect));
    _unlock();
    return raw;
}

int Mixer::effect_count(BusId bus) const {
    return (bus >= 0 && bus < int(_buses.size())) ? int(_buses[size_t(bus)]->effects.size()) : 0;
}

Effect* Mixer::effect(BusId bus, int index) const {
    if (bus < 0 || bus >= int(_buses.size())) return nullptr;
    const auto& fx = _buses[size_t(bus)]->effects;
    return (index >= 0 && index < int(fx.size())) ? fx[size_t(index)].get() : nullptr;
}

// Reuses the most recently freed slot or appends one. Appending may move the whole vector, so a
// Voice pointer from _find must not be kept past the lock.
VoiceId Mixer::_add_voice(Voice&& v) {
    _lock();
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = uint32_t(_voices.size());
        _voices.emplace_back();
    }
    // A new generation for each voice makes ids to the slot's former occupant fail in _find: if
    // slot 3 held generation 7 and now holds 8, the old id no longer matches. Zero is skipped on
    // wrap-around because cleared slots carry it.
    v.gen = _next_gen++;
    if (_next_gen == 0) _next_gen = 1;
    v.alive = true;
    _voices[slot] = std::move(v);
    ++_live;
    VoiceId id{slot, _voices[slot].gen};
    _unlock();
    return id;
}

namespace {
// Copies the parameters with their limits applied, so the mixing code need not check them again:
// the bus exists, the rate is positive and ref is above zero.
template <class V>
void fill_voice(V& v, const PlayParams& p, int bus_count, int64_t now_frames, int rate) {
    v.bus = (p.bus >= 0 && p.bus < bus_count) ? p.bus : MASTER_BUS;
    v.db = v.target_db = p.volume_db;
    v.rate = std::clamp(p.rate, 0.01f, 16.0f);
    v.loop = p.loop;
    v.positional = p.positional;
    v.position = p.position;
    v.ref = std::max(0.0001f, p.ref_distance);
    v.max_distance = std::max(0.0f, p.max_distance);
    v.max_gain = db_to_linear(p.max_gain_db);
    v.panning = std::clamp(p.panning, 0.0f, 1.0f);
    // Turns the start time into an absolute frame; 2.0 s at 48000 Hz is frame 96000. Zero,
    // negative or past times mean now, so a late request plays from its beginning instead of
    // skipping ahead.
    v.start_frame =
        p.start_time > 0 ? int64_t(std::llround(p.start_time * double(rate))) : now_frames;
    if (v.start_frame < now_frames) v.start_frame = now_frames;
}
}  // namespace

VoiceId Mixer::play(std::shared_ptr<const Clip> clip, const PlayParams& params) {
    // An empty clip is refused here because later code divides by its length and reads its first
    // frame.
    if (!clip || clip->frames() == 0) return {};
    Voice v;
    fill_voice(v, params, bus_count(), int64_t(_frames_rendered), _rate);
    double len = double(clip->frames());
    double start = std::max(0.0, params.start_sec) * clip->sample_rate();
    // A loop wraps the start offset, so 5 s into a 2 s clip begins at 1 s. A one-shot asked to
    // start past its end begins on its last frame, which keeps the position inside the data.
    if (v.loop)
        start = std::fmod(start, len);
    else if (start >= len)
        start = len - 1;
    v.pos = to_fixed(start);
    v.clip = std::move(clip);
    return _add_voice(std::move(v));
}

// The stream path uses neither start_sec nor loop. A stream that runs dry does not end its voice,
// so the voice lives until it is stopped.
VoiceId Mixer::play_stream(std::shared_ptr<Stream> stream, const PlayParams& params) {
    if (!stream) return {};
    Voice v;
    fill_voice(v, params, bus_count(), int64_t(_frames_rendered), _rate);
    v.stream = std::move(stream);
    return _add_voice(std::move(v));
}

Mixer::Voice* Mixer::_find(VoiceId id) {
    if (!id.is_valid() || id.slot >= _voices.size()) return nullptr;
    Voice& v = _voices[id.slot];
    // Both tests matter: a slot freed by stop keeps its old generation until it is reused, so
    // alive must be checked too.
    return (v.alive && v.gen == id.gen) ? &v : nullptr;
}

const Mixer::Voice* Mixer::_find(VoiceId id) const {
    return const_cast<Mixer*>(this)->_find(id);
}

void Mixer::stop(VoiceId id, float fade_sec) {
    _lock();
    if (Voice* v = _find(id)) {
        // A voice that has not started yet, or is already below the silence floor, goes at once.
        if (fade_sec <= 0 || !v->started || v->db <= SILENT_DB) {
            // References are dropped now instead of at the slot's next use, so a finished clip is
            // not kept in memory. _add_voice later overwrites the rest of the slot.
            v->alive = false;
            v->clip.reset();
            v->stream.reset();
            _free.push_back(id.slot);
            --_live;
        } else {
            v->stopping = true;
            v->target_db = SILENT_DB;
            // The speed is set from the current level so the fade takes fade_sec wherever it
            // starts. Calling stop again during a fade begins a new one from the level reached so
            // far.
            v->db_per_sec = (v->db - SILENT_DB) / fade_sec;
        }
    }
    _unlock();
}

void Mixer::stop_all() {
    _lock();
    for (uint32_t i = 0; i < _voices.size(); ++i) {
        // Dead slots are already in the free list; adding one twice would hand the same slot to
        // two voices.
        if (!_voices[i].alive) continue;
        _voices[i] = Voice{};
        _free.push_back(i);
    }
    _live = 0;
    _unlock();
}

bool Mixer::is_playing(VoiceId id) const {
    _lock();
    const Voice* v = _find(id);
    // A voice fading out counts as stopped, while one still waiting for its start time counts as
    // playing.
    bool r = v && !v->stopping;
    _unlock();
    return r;
}

void Mixer::set_volume_db(VoiceId id, float db, float glide_sec) {
    _lock();
    Voice* v = _find(id);
    // A stopping voice ignores volume changes, since a new target would undo its fade and it might
    // never end.
    if (v && !v->stopping) {
        v->target_db = db;
        if (glide_sec <= 0) {
            v->db = db;
            v->db_per_sec = 0;
        } else {
            // Speed in dB per second, without sign: 0 to -12 dB over 2 s is 6. _mix_voice finds
            // the direction from the target.
            v->db_per_sec = std::fabs(db - v->db) / glide_sec;
        }
    }
    _unlock();
}

void Mixer::set_rate(VoiceId id, float rate) {
    _lock();
    if (Voice* v = _find(id)) v->rate = std::clamp(rate, 0.01f, 16.0f);
    _unlock();
}

void Mixer::set_position(VoiceId id, const glm::vec3& pos) {
    _lock();
    if (Voice* v = _find(id)) v->position = pos;
    _unlock();
}

// Fills in everything but the id, which callers add because a voice does not know its own slot.
// position_sec is 0 for streams, which have no position.
VoiceInfo Mixer::_info(const Voice& v) const {
    VoiceInfo i;
    i.clip = v.clip.get();
    i.bus = v.bus;
    i.volume_db = v.db;
    i.target_db = v.target_db;
    i.rate = v.rate;
    i.loop = v.loop;
    i.positional = v.positional;
    i.position = v.position;
    i.ref_distance = v.ref;
    i.max_distance = v.max_distance;
    i.started = v.started;
    i.stopping = v.stopping;
    i.position_sec = v.clip ? double(v.pos) / double(FRAC_ONE) / v.clip->sample_rate() : 0.0;
    return i;
}

std::optional<VoiceInfo> Mixer::voice_info(VoiceId id) const {
    _lock();
    std::optional<VoiceInfo> r;
    if (const Voice* v = _find(id)) {
        r = _info(*v);
        r->id = id;
    }
    _unlock();
    return r;
}

std::vector<VoiceInfo> Mixer::voices() const {
    _lock();
    std::vector<VoiceInfo> out;
    for (uint32_t i = 0; i < _voices.size(); ++i) {
        if (!_voices[i].alive) continue;
        out.push_back(_info(_voices[i]));
        out.back().id = VoiceId{i, _voices[i].gen};
    }
    _unlock();
    return out;
}

// Includes voices that are waiting to start or fading out, unlike is_playing.
int Mixer::voice_count() const {
    return _live;
}

void Mixer::set_listener(const glm::vec3& pos, const glm::vec3& forward, const glm::vec3& up) {
    // A zero-length forward cannot be normalized, so -Z is used. The right vector falls back to +X
    // when forward and up are parallel; forward -Z with up +Y gives that same +X.
    glm::vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : glm::vec3(0, 0, -1);
    glm::vec3 r = glm::cross(f, up);
    r = glm::length(r) > 1e-6f ? glm::normalize(r) : glm::vec3(1, 0, 0);
    _lock();
    _listener_pos = pos;
    _listener_fwd = f;
    _listener_right = r;
    _unlock();
}

glm::vec3 Mixer::listener_position() const {
    return _listener_pos;
}

// Advances the same voices and clock that a device would. An odd trailing float in the span is
// left untouched.
void Mixer::render(std::span<float> stereo) {
    _lock();
    _render_unlocked(stereo.data(), stereo.size() / 2);
    _unlock();
}

// Expects the lock to be held already. It cuts the request into blocks that fit the bus buffers,
// and the last one may be shorter.
void Mixer::_render_unlocked(float* out, size_t frames) {
    if (_order_dirty) _update_order();
    while (frames > 0) {
        int n = int(std::min<size_t>(frames, BLOCK));
        _mix_block(out, n);
        out += 2 * n;
        frames -= size_t(n);
    }
}

// Sorts buses by their distance from the master, deepest first, so a bus has received everything
// sent to it before its own effects run. With 2 sending to 1 and 1 to the master 0, the order is
// 2, 1, 0.
void Mixer::_update_order() {
    std::vector<std::pair<int, BusId>> depth;
    for (BusId b = 0; b < BusId(_buses.size()); ++b) {
        int d = 0;
        for (BusId p = b; p != MASTER_BUS && p != NO_BUS && d <= int(_buses.size());
             p = _buses[size_t(p)]->send)
            ++d;
        depth.push_back({d, b});
    }
    std::stable_sort(depth.begin(), depth.end(),
                     [](auto& a, auto& b) { return a.first > b.first; });
    _order.clear();
    for (auto& [d, b] : depth) _order.push_back(b);
    _order_dirty = false;
}

void Mixer::_mix_block(float* out, int n) {
    if (!_discard)
        for (auto& b : _buses) std::fill(b->buf.begin(), b->buf.begin() + 2 * n, 0.0f);
    for (uint32_t i = 0; i < _voices.size(); ++i) {
        Voice& v = _voices[i];
        if (!v.alive) continue;
        _mix_voice(v, n);
        // Finished voices are cleared here, in one place, so _mix_voice and its helpers only lower
        // alive and never touch the free list. Clearing also releases the clip or stream.
        if (!v.alive) {
            v = Voice{};
            _free.push_back(i);
            --_live;
        }
    }
    // Effects are reset once at the start of a skipped stretch, so old echoes do not sound when
    // mixing resumes; _effects_clear avoids repeating that each block. Bus gains jump to their
    // targets, as there is no sound to smooth.
    if (_discard) {
        // Nothing was mixed: only the state a later render starts from moves on.
        for (auto& b : _buses) {
            if (!_effects_clear)
                for (auto& fx : b->effects) fx->reset();
            b->gain = b->mute ? 0.0f : db_to_linear(b->db);
        }
        _effects_clear = true;
        _frames_rendered += uint64_t(n);
        return;
    }
    std::fill(out, out + 2 * n, 0.0f);
    for (BusId id : _order) {
        Bus& b = *_buses[size_t(id)];
        float* buf = b.buf.data();
        // Effects run before the bus volume, so turning a bus down does not change how hard it
        // drives a compressor or distortion.
        for (auto& fx : b.effects) fx->process(buf, n);
        float target = b.mute ? 0.0f : db_to_linear(b.db);
        // The gain moves in equal steps over the block, since an instant change would click.
        float g = b.gain, dg = (target - g) / float(n);
        float* dst =
            (id == MASTER_BUS || b.send == NO_BUS) ? out : _buses[size_t(b.send)]->buf.data();
        for (int k = 0; k < n; ++k) {
            g += dg;
            dst[2 * k] += buf[2 * k] * g;
            dst[2 * k + 1] += buf[2 * k + 1] * g;
        }
        // Stores the target itself, not the summed g, so rounding errors do not build up from
        // block to block.
        b.gain = target;
    }
    _effects_clear = false;
    _frames_rendered += uint64_t(n);
}

// Advances one voice by up to n frames in a fixed order: start check, level glide, gains, then
// samples. The gains belong to the block's end, and the samples ramp towards them from the
// previous ones.
void Mixer::_mix_voice(Voice& v, int n) {
    const auto t0 = int64_t(_frames_rendered);
    int offset = 0;
    if (!v.started) {
        if (v.start_frame >= t0 + n) return;
        // Starts are exact to the frame: in a block from 1024 to 1279, a start at 1100 gives
        // offset 76 and mixes 180 frames. A voice due later has already returned, so count is at
        // least 1 and the divisions by it hold.
        offset = int(std::max<int64_t>(0, v.start_frame - t0));
        v.started = true;
    }
    const int count = n - offset;
    const float secs = float(count) / float(_rate);

    // Level glide, linear in dB.
    if (v.db != v.target_db) {
        float step = v.db_per_sec * secs;
        // Jumps to the target when the rest is within one step, so the glide neither overshoots
        // nor circles around it. At 6 dB per second and 48000 Hz a full block moves 0.032 dB.
        if (v.db_per_sec <= 0 || std::fabs(v.target_db - v.db) <= step)
            v.db = v.target_db;
        else
            v.db += v.target_db > v.db ? step : -step;
    }
    // Decided before mixing but acted on at the end, so the last block still ramps down to the
    // silent level instead of being cut off.
    bool fade_done = v.stopping && v.db <= v.target_db;

    float g = db_to_linear(v.db);
    float sl = 1, sr = 1;
    if (v.positional) {
        glm::vec3 rel = v.position - _listener_pos;
        float d = glm::length(rel);
        // Inverse distance law: with ref 2, a source 8 units away gets 0.25, and closer than ref
        // it rises above 1 until max_gain. The small minimum avoids dividing by zero at the
        // listener's own position.
        float att = std::min(v.max_gain, v.ref / std::max(d, 1e-4f));
        // A max_distance of 0 means no limit. Crossing the limit is still smoothed by the block's
        // gain ramp.
        if (v.max_distance > 0 && d > v.max_distance) att = 0;
        g *= att;
        // Runs from -1 for fully left to 1 for fully right, scaled by panning. A source on top of
        // the listener has no direction and stays centred.
        float x = d > 1e-4f ? glm::dot(rel / d, _listener_right) * v.panning : 0.0f;
        float theta = (x + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        // Scaling by the square root of 2 gives 1 on both sides at the centre, and the cap keeps
        // the near side there. At x = 0.5 the left drops to about 0.54 and the right stays at 1.
        sl = std::min(1.0f, std::cos(theta) * SQRT2);
        sr = std::min(1.0f, std::sin(theta) * SQRT2);
    }
    float gl1 = g * sl, gr1 = g * sr;
    // The first block has no earlier gain to ramp from; without this the attack of each sound
    // would be softened by a fade from zero.
    if (!v.gains_ready) {
        v.gl = gl1;
        v.gr = gr1;
        v.gains_ready = true;
    }
    const float gl = v.gl, gr = v.gr;
    if (_discard) {
        _skip_voice(v, count);
    } else {
        _mix_samples(v, offset, count, gl, gr, (gl1 - gl) / float(count),
                     (gr1 - gr) / float(count));
    }
    // Saved even when mixing was skipped, so the next mixed block ramps from the current level and
    // not from an old one.
    v.gl = gl1;
    v.gr = gr1;
    if (fade_done) v.alive = false;
}

void Mixer::_mix_samples(Voice& v, int offset, int count, float gl, float gr, float dgl,
                         float dgr) {
    // The offset moves the first write to the frame where the voice starts within the block.
    float* dst = _buses[size_t(v.bus)]->buf.data() + 2 * offset;
    const bool mono_out = v.positional;

    if (v.clip) {
        const Clip& c = *v.clip;
        const int16_t* d = c.data();
        const size_t len = c.frames();
        const uint64_t end = uint64_t(len) << FRAC_BITS;
        const uint64_t step = fixed_step(c.sample_rate(), _rate, v.rate);
        const bool st = c.channels() == 2;
        uint64_t pos = v.pos;
        for (int i = 0; i < count; ++i) {
            auto i0 = size_t(pos >> FRAC_BITS);
            float fr = fraction(pos);
            size_t i1 = i0 + 1;
            // The last frame blends into the first when looping, which keeps the seam smooth. A
            // one-shot repeats its last frame instead of reading past the end.
            if (i1 >= len) i1 = v.loop ? 0 : i0;
            float l, r;
            if (st) {
                l = (float(d[2 * i0]) + (float(d[2 * i1]) - float(d[2 * i0])) * fr) * INV_I16;
                r = (float(d[2 * i0 + 1]) + (float(d[2 * i1 + 1]) - float(d[2 * i0 + 1])) * fr) *
                    INV_I16;
                // Positional sources are folded to mono, because the left and right gains alone
                // place them.
                if (mono_out) l = r = 0.5f * (l + r);
            } else {
                l = r = (float(d[i0]) + (float(d[i1]) - float(d[i0])) * fr) * INV_I16;
            }
            // Stepping before use makes the final sample of the block reach the full target gain.
            gl += dgl;
            gr += dgr;
            dst[2 * i] += l * gl;
            dst[2 * i + 1] += r * gr;
            pos += step;
            if (pos >= end) {
                if (v.loop) {
                    // A remainder rather than one subtraction, since a fast step can pass a short
                    // loop several times: a 4-frame loop at position 10 lands on 2.
                    pos %= end;
                } else {
                    v.alive = false;
                    // The rest of the block keeps what other voices put there. pos stays at the
                    // first step at or beyond the end, the value _skip_voice reproduces.
                    break;
                }
            }
        }
        v.pos = pos;
    } else if (v.stream) {
        Stream& s = *v.stream;
        const uint64_t step = fixed_step(s.sample_rate(), _rate, v.rate);
        for (int i = 0; i < count; ++i) {
            const float fr = fraction(v.s_frac);
            float l = v.s_prev[0] + (v.s_cur[0] - v.s_prev[0]) * fr;
            float r = v.s_prev[1] + (v.s_cur[1] - v.s_prev[1]) * fr;
            if (mono_out) l = r = 0.5f * (l + r);
            gl += dgl;
            gr += dgr;
            dst[2 * i] += l * gl;
            dst[2 * i + 1] += r * gr;
            v.s_frac += step;
            // A loop, because one output step can cross several source frames at high rates. Each
            // pass shifts the pair by one frame; both start at zero, so a stream rises out of
            // silence.
            while (v.s_frac >= FRAC_ONE) {
                v.s_frac -= FRAC_ONE;
                v.s_prev[0] = v.s_cur[0];
                v.s_prev[1] = v.s_cur[1];
                // When the stream has nothing to give, silence is fed in and the voice stays alive
                // to pick up again.
                if (!s.pop(v.s_cur[0], v.s_cur[1])) v.s_cur[0] = v.s_cur[1] = 0.0f;
            }
        }
    }
}

void Mixer::_skip_voice(Voice& v, int count) {
    // Lands where count mixed samples would have left the voice, in one step: fixed-point
    // sums are exact, so (pos + count·step) mod end is the per-sample path's position, and a
    // one-shot ends on the step that first reaches the end, as it does when mixed.
    if (v.clip) {
        const uint64_t end = uint64_t(v.clip->frames()) << FRAC_BITS;
        const uint64_t step = fixed_step(v.clip->sample_rate(), _rate, v.rate);
        const uint64_t total = v.pos + uint64_t(count) * step;
        if (total < end) {
            v.pos = total;
        } else if (v.loop) {
            v.pos = total % end;
        } else {
            // Rounds the remaining distance up to whole steps. From 1 with end 10 and step 4 it
            // takes (9 + 3) / 4 = 3 steps and stops at 13, as mixing would through 5, 9 and 13.
            v.pos += (end - v.pos + step - 1) / step * step;
            v.alive = false;
        }
    } else if (v.stream) {
        // A generated stream must still be drawn: its generator's state moves on.
        Stream& s = *v.stream;
        const uint64_t total =
            v.s_frac + uint64_t(count) * fixed_step(s.sample_rate(), _rate, v.rate);
        // The low bits stay as the new fraction and the high bits say how many frames to pull.
        // Starting at 0.5, 256 steps of 0.5 make 128.5: 128 pops with 0.5 left, just as the mixing
        // loop does.
        v.s_frac = total & (FRAC_ONE - 1);
        for (uint64_t k = total >> FRAC_BITS; k > 0; --k) {
            v.s_prev[0] = v.s_cur[0];
            v.s_prev[1] = v.s_cur[1];
            if (!s.pop(v.s_cur[0], v.s_cur[1])) v.s_cur[0] = v.s_cur[1] = 0.0f;
        }
    }
}

}  // namespace engine::audio
