/*
 * Turns interleaved stereo floats into filtered, reverberated, compressed, limited or distorted
 * ones, in place and block by block. Setters and set_sample_rate turn user units such as hertz,
 * decibels and milliseconds into coefficients, so process runs on ready numbers and must follow a
 * set_sample_rate call with the true rate; until then the effects assume the base class default.
 * Filter history, delay lines, envelopes and gains live in members between calls, so a signal cut
 * into blocks sounds continuous. reset clears that running state and leaves the parameters alone.
 */
#include "engine/audio/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine::audio {

namespace {

// Keeps recursive filters out of the denormal range once a signal has died away.
inline float undenormal(float v) {
    // Values this small lie far below anything audible, so snapping them to zero changes nothing
    // heard, while denormal arithmetic can be many times slower on common CPUs.
    return std::fabs(v) < 1e-20f ? 0.0f : v;
}

// Per-sample factor of a one-pole smoother with time constant ms: after that time about 37% of the
// starting distance remains. 10 ms at 48000 Hz is 480 samples, giving exp(-1/480), about 0.9979. A
// time of zero or less returns 0, which makes the smoother jump straight to its target.
float ms_coef(float ms, int rate) {
    if (ms <= 0.0f) return 0.0f;
    return std::exp(-1.0f / (ms * 0.001f * float(rate)));
}

}  // namespace

float db_to_linear(float db) {
    // NaN fails the comparison as well and so ends as 0, silence; only positive infinity takes the
    // large finite gain, which keeps infinities out of the sample math.
    if (!std::isfinite(db)) return db > 0 ? 1e9f : 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float linear_to_db(float linear, float floor_db) {
    // The floor is applied in the linear domain before the logarithm, so zero or negative input
    // gives floor_db instead of minus infinity or NaN.
    float floor_lin = std::pow(10.0f, floor_db / 20.0f);
    return 20.0f * std::log10(std::max(floor_lin, linear));
}

// The coefficients are computed here for the default rate; set_sample_rate recomputes them, since
// they depend on cutoff divided by rate.
Biquad::Biquad(Type type, float cutoff_hz, float q) : _type(type), _cutoff(cutoff_hz), _q(q) {
    _update();
}

void Biquad::set_cutoff(float hz) {
    _cutoff = hz;
    _update();
}

void Biquad::set_q(float q) {
    _q = q;
    _update();
}

void Biquad::set_sample_rate(int rate) {
    Effect::set_sample_rate(rate);
    _update();
}

const char* Biquad::kind() const {
    switch (_type) {
        case Type::low_pass:
            return "low_pass";
        case Type::high_pass:
            return "high_pass";
        default:
            return "band_pass";
    }
}

void Biquad::_update() {
    // Cookbook coefficients; the cutoff stays below Nyquist so a 20 kHz low-pass at
    // 44.1 kHz still behaves.
    float f = std::clamp(_cutoff, 1.0f, 0.49f * float(_rate));
    // q divides in alpha below, so a zero or negative value must not get through.
    float q = std::max(0.05f, _q);
    float w = 2.0f * pi<float> * f / float(_rate);
    float c = std::cos(w);
    float alpha = std::sin(w) / (2.0f * q);
    float b0, b1, b2;
    switch (_type) {
        case Type::low_pass:
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
            break;
        case Type::high_pass:
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
            break;
        default:
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
    }
    // All coefficients are divided by a0 so that process needs no division. As a check, the
    // low-pass at DC has numerator and denominator both summing to 2(1 - c), a gain of exactly 1.
    float a0 = 1 + alpha;
    _b0 = b0 / a0;
    _b1 = b1 / a0;
    _b2 = b2 / a0;
    _a1 = -2 * c / a0;
    _a2 = (1 - alpha) / a0;
}

// Runs each channel on its own in direct form I, keeping the last two inputs and outputs. That
// history holds plain signal values, not coefficient-dependent state, so a cutoff change between
// blocks carries on from it without a reset.
void Biquad::process(float* s, int frames) {
    for (int ch = 0; ch < 2; ++ch) {
        float x1 = _x1[ch], x2 = _x2[ch], y1 = _y1[ch], y2 = _y2[ch];
        for (int i = 0; i < frames; ++i) {
            float x = s[2 * i + ch];
            float y = _b0 * x + _b1 * x1 + _b2 * x2 - _a1 * y1 - _a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            s[2 * i + ch] = y;
        }
        // Flushing once per block is enough to stop a decaying tail from lingering in the feedback
        // terms, and it keeps the check out of the inner loop.
        _x1[ch] = undenormal(x1);
        _x2[ch] = undenormal(x2);
        _y1[ch] = undenormal(y1);
        _y2[ch] = undenormal(y2);
    }
}

void Biquad::reset() {
    for (int ch = 0; ch < 2; ++ch) _x1[ch] = _x2[ch] = _y1[ch] = _y2[ch] = 0;
}

// ---- Reverb: the classic eight-comb, four-all-pass network, tuned at 44.1 kHz and
// scaled to the actual rate; the right channel's delays are 23 samples longer.
namespace {
constexpr int COMB_TUNING[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_TUNING[4] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float FIXED_GAIN = 0.015f;
constexpr float SCALE_WET = 3.0f;
constexpr float SCALE_DAMP = 0.4f;
constexpr float SCALE_ROOM = 0.28f;
constexpr float OFFSET_ROOM = 0.7f;
constexpr float MAX_PREDELAY_MS = 500.0f;
}  // namespace

// The two setters run first to clamp the parameters and derive the loop gains; _build then sizes
// the delay lines and derives the pre-delay length.
Reverb::Reverb(const Params& params) : _p(params) {
    set_room_size(_p.room_size);
    set_damping(_p.damping);
    _build();
}

void Reverb::set_room_size(float v) {
    _p.room_size = std::clamp(v, 0.0f, 1.0f);
    // Room size 0..1 maps to a comb feedback of 0.7..0.98. It has to stay below 1, or the combs
    // would never decay.
    _feedback = _p.room_size * SCALE_ROOM + OFFSET_ROOM;
}

void Reverb::set_damping(float v) {
    _p.damping = std::clamp(v, 0.0f, 1.0f);
    _damp = _p.damping * SCALE_DAMP;
}

void Reverb::set_predelay_ms(float ms) {
    _p.predelay_ms = std::clamp(ms, 0.0f, MAX_PREDELAY_MS);
    // Stored in frames, so it depends on the rate; _build calls this setter again after a rate
    // change.
    _pre_len = int(_p.predelay_ms * 0.001f * float(_rate));
}

void Reverb::set_sample_rate(int rate) {
    Effect::set_sample_rate(rate);
    _build();
}

void Reverb::_build() {
    float k = float(_rate) / 44100.0f;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < 8; ++i) {
            // The truncated length must be at least 1, because process reads a slot before it
            // checks for wrap-around. At 48000 Hz the first comb has 1214 samples on the left and
            // 1239 on the right.
            int n = std::max(1, int((COMB_TUNING[i] + ch * STEREO_SPREAD) * k));
            _combs[ch][i] = Comb{std::vector<float>(size_t(n), 0.0f), 0, 0.0f};
        }
        for (int i = 0; i < 4; ++i) {
            int n = std::max(1, int((ALLPASS_TUNING[i] + ch * STEREO_SPREAD) * k));
            _allpasses[ch][i] = Allpass{std::vector<float>(size_t(n), 0.0f), 0};
        }
    }
    // One frame more than the longest pre-delay, so that even at the maximum the read position
    // never meets the write position. At 48000 Hz that is 24001 frames for a delay of up to 24000.
    _pre.assign(size_t(2 * (int(MAX_PREDELAY_MS * 0.001f * float(_rate)) + 1)), 0.0f);
    _pre_idx = 0;
    set_predelay_ms(_p.predelay_ms);
}

// Rebuilding replaces every delay line with zeros and so also allocates memory.
void Reverb::reset() {
    _build();
}

void Reverb::process(float* s, int frames) {
    const int pre_cap = int(_pre.size() / 2);
    // Width splits the wet level between a channel's own output and the opposite one, and the two
    // parts always add up to wet * SCALE_WET. Width 1 gives wet2 = 0, full stereo; width 0 makes
    // both equal, so the reverb is mono.
    const float wet1 = _p.wet * SCALE_WET * (_p.width / 2 + 0.5f);
    const float wet2 = _p.wet * SCALE_WET * ((1 - _p.width) / 2);
    const float fb = _feedback, damp1 = _damp, damp2 = 1 - _damp;
    for (int i = 0; i < frames; ++i) {
        float l = s[2 * i], r = s[2 * i + 1];
        // Pre-delay on the reverb's input only; the dry path stays in time.
        float in = (l + r) * FIXED_GAIN;
        if (_pre_len > 0) {
            int read = _pre_idx - _pre_len;
            if (read < 0) read += pre_cap;
            float delayed = _pre[size_t(2 * read)];
            _pre[size_t(2 * _pre_idx)] = in;
            in = delayed;
            if (++_pre_idx >= pre_cap) _pre_idx = 0;
        }
        float out[2] = {0, 0};
        for (int ch = 0; ch < 2; ++ch) {
            float acc = 0;
            for (Comb& c : _combs[ch]) {
                // The slot is read before it is overwritten, so the delay equals the buffer
                // length. The fed-back signal passes a one-pole low-pass held in store, which
                // makes high frequencies die sooner as damping rises.
                float y = c.buf[size_t(c.idx)];
                c.store = undenormal(y * damp2 + c.store * damp1);
                c.buf[size_t(c.idx)] = in + c.store * fb;
                if (++c.idx >= int(c.buf.size())) c.idx = 0;
                acc += y;
            }
            // The all-passes run in series on the summed combs, each feeding the next through acc;
            // they thicken the echoes without favouring frequencies much.
            for (Allpass& a : _allpasses[ch]) {
                float b = a.buf[size_t(a.idx)];
                a.buf[size_t(a.idx)] = undenormal(acc + b * 0.5f);
                acc = b - acc;
                if (++a.idx >= int(a.buf.size())) a.idx = 0;
            }
            out[ch] = acc;
        }
        s[2 * i] = l * _p.dry + out[0] * wet1 + out[1] * wet2;
        s[2 * i + 1] = r * _p.dry + out[1] * wet1 + out[0] * wet2;
    }
}

Compressor::Compressor(const Params& params) : _p(params) {
    _update();
}

void Compressor::set_params(const Params& p) {
    _p = p;
    _update();
}

void Compressor::set_sample_rate(int rate) {
    Effect::set_sample_rate(rate);
    _update();
}

void Compressor::_update() {
    _att = ms_coef(_p.attack_ms, _rate);
    _rel = ms_coef(_p.release_ms, _rate);
}

void Compressor::reset() {
    _env = 0;
    _gr_db = 0;
}

void Compressor::process(float* s, int frames) {
    // Share of the overshoot that is removed. With ratio 3 the slope is 2/3: a level of -6 dB over
    // a -18 dB threshold is 12 dB too high, loses 8 and comes out at -14. Ratios below 1 count as
    // 1, no compression.
    const float slope = 1.0f - 1.0f / std::max(1.0f, _p.ratio);
    const float makeup = db_to_linear(_p.makeup_db);
    const float threshold_lin = db_to_linear(_p.threshold_db);
    float env = _env;
    // Neither branch in the loop sets the gain while the level stays low and no reduction is
    // pending, so it must start from the stored reduction.
    float gain = db_to_linear(-_gr_db);
    for (int i = 0; i < frames; ++i) {
        // The louder channel drives one gain for both, which keeps the stereo image from shifting.
        float peak = std::max(std::fabs(s[2 * i]), std::fabs(s[2 * i + 1]));
        float coef = peak > env ? _att : _rel;
        env = peak + coef * (env - peak);
        // The logarithm is only needed above the threshold; quiet passages stay cheap.
        if (env > threshold_lin) {
            float over = 20.0f * std::log10(env) - _p.threshold_db;
            _gr_db = over * slope;
            gain = db_to_linear(-_gr_db);
        } else if (_gr_db != 0.0f) {
            // The reduction already tends to 0 as the envelope nears the threshold, so dropping to
            // unity here causes no jump.
            _gr_db = 0.0f;
            gain = 1.0f;
        }
        s[2 * i] *= gain * makeup;
        s[2 * i + 1] *= gain * makeup;
    }
    _env = undenormal(env);
}

Limiter::Limiter(float ceiling_db, float release_ms)
    : _ceiling_db(ceiling_db), _ceiling(db_to_linear(ceiling_db)), _release_ms(release_ms) {
    set_sample_rate(_rate);
}

void Limiter::set_ceiling_db(float db) {
    _ceiling_db = db;
    _ceiling = db_to_linear(db);
}

void Limiter::set_sample_rate(int rate) {
    Effect::set_sample_rate(rate);
    _rel = ms_coef(_release_ms, rate);
}

// One gain serves both channels, follows peaks down at once and climbs back by _rel. With ceiling
// 0.5 and gain 1, a peak of 1.0 sets the gain to 0.5; a following peak of 0.25 lets it rise.
void Limiter::process(float* s, int frames) {
    const float c = _ceiling;
    float g = _gain;
    for (int i = 0; i < frames; ++i) {
        float peak = std::max(std::fabs(s[2 * i]), std::fabs(s[2 * i + 1]));
        // The division is reached only when peak is above zero, so silence cannot divide by zero.
        float target = peak * g > c ? c / peak : 1.0f;
        // Instant attack, smooth release back toward unity.
        g = target < g ? target : 1.0f + _rel * (g - 1.0f);
        // The recovery step may have lifted the gain too far for this very sample, so it is
        // checked again; the clamp below catches what rounding leaves over.
        if (peak * g > c) g = c / peak;
        s[2 * i] = std::clamp(s[2 * i] * g, -c, c);
        s[2 * i + 1] = std::clamp(s[2 * i + 1] * g, -c, c);
    }
    _gain = g;
}

// Drive stops at 0.99 because overdrive divides by 1 - drive; there k tops out near 198.
Distortion::Distortion(Mode mode, float drive, float post_gain_db)
    : _mode(mode), _drive(std::clamp(drive, 0.0f, 0.99f)), _post(db_to_linear(post_gain_db)) {}

void Distortion::set_drive(float d) {
    _drive = std::clamp(d, 0.0f, 0.99f);
}

void Distortion::process(float* s, int frames) {
    const int n = frames * 2;
    switch (_mode) {
        case Mode::clip: {
            float pre = 1.0f + _drive * 20.0f;
            for (int i = 0; i < n; ++i) s[i] = std::clamp(s[i] * pre, -1.0f, 1.0f) * _post;
            break;
        }
        case Mode::atan: {
            float pre = 1.0f + _drive * 20.0f;
            // Scales the curve so that a full-scale input still comes out at 1 before the post
            // gain, whatever the drive.
            float norm = 1.0f / std::atan(pre);
            for (int i = 0; i < n; ++i) s[i] = std::atan(s[i] * pre) * norm * _post;
            break;
        }
        case Mode::overdrive: {
            // Soft knee waveshaper: k grows without bound as drive approaches 1.
            float k = 2.0f * _drive / (1.0f - _drive);
            // Input 1 maps to 1 for any k, and quieter input is lifted: with drive 0.25, k is
            // 0.667 and 0.5 becomes 0.625.
            for (int i = 0; i < n; ++i)
                s[i] = (1.0f + k) * s[i] / (1.0f + k * std::fabs(s[i])) * _post;
            break;
        }
    }
}

}  // namespace engine::audio
