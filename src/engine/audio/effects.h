#pragma once
#include <memory>
#include <vector>

namespace engine::audio {

// Decibels and linear gains. db_to_linear(-inf) is 0; linear_to_db clamps at `floor_db`.
float db_to_linear(float db);
float linear_to_db(float linear, float floor_db = -100.0f);

// One stage of a bus effect chain. Works in place on interleaved stereo frames.
// Parameter setters may be called at any time (under the mixer's lock while a device runs).
class Effect {
public:
    virtual ~Effect() = default;
    virtual void set_sample_rate(int rate) { _rate = rate; }
    virtual void process(float* stereo, int frames) = 0;
    virtual void reset() {}
    virtual const char* kind() const = 0;
    int sample_rate() const { return _rate; }

protected:
    int _rate = 48000;
};

// Second-order filter (12 dB per octave) with a cutoff in Hz and a resonance Q.
class Biquad : public Effect {
public:
    enum class Type { low_pass, high_pass, band_pass };
    Biquad(Type type, float cutoff_hz, float q = 0.7071f);

    void set_cutoff(float hz);
    void set_q(float q);
    float cutoff() const { return _cutoff; }
    Type type() const { return _type; }
    void set_sample_rate(int rate) override;
    void process(float* stereo, int frames) override;
    void reset() override;
    const char* kind() const override;

private:
    void _update();

    Type _type;
    float _cutoff;
    float _q;
    float _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    float _x1[2] = {}, _x2[2] = {}, _y1[2] = {}, _y2[2] = {};
};

class LowPass : public Biquad {
public:
    explicit LowPass(float cutoff_hz, float q = 0.7071f) : Biquad(Type::low_pass, cutoff_hz, q) {}
};
class HighPass : public Biquad {
public:
    explicit HighPass(float cutoff_hz, float q = 0.7071f) : Biquad(Type::high_pass, cutoff_hz, q) {}
};

struct ReverbParams {
    float room_size = 0.8f;
    float damping = 0.5f;
    float wet = 0.5f;
    float dry = 1.0f;
    float width = 1.0f;
    float predelay_ms = 150.0f;
};

// A room reverb: parallel feedback combs into series all-passes per channel, with a
// pre-delay. room_size and damping are 0..1; wet and dry are linear levels.
class Reverb : public Effect {
public:
    using Params = ReverbParams;
    explicit Reverb(const Params& params = {});

    void set_room_size(float v);
    void set_damping(float v);
    void set_wet(float v) { _p.wet = v; }
    void set_dry(float v) { _p.dry = v; }
    void set_width(float v) { _p.width = v; }
    void set_predelay_ms(float ms);
    const Params& params() const { return _p; }

    void set_sample_rate(int rate) override;
    void process(float* stereo, int frames) override;
    void reset() override;
    const char* kind() const override { return "reverb"; }

private:
    struct Comb {
        std::vector<float> buf;
        int idx = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> buf;
        int idx = 0;
    };
    void _build();

    Params _p;
    float _feedback = 0.84f;
    float _damp = 0.2f;
    Comb _combs[2][8];
    Allpass _allpasses[2][4];
    std::vector<float> _pre;  // stereo ring of the pre-delay
    int _pre_idx = 0;
    int _pre_len = 0;
};

struct CompressorParams {
    float threshold_db = -18.0f;
    float ratio = 3.0f;
    float attack_ms = 8.0f;
    float release_ms = 250.0f;
    float makeup_db = 0.0f;
};

// Downward compressor with a peak detector: above the threshold the level grows by 1/ratio.
class Compressor : public Effect {
public:
    using Params = CompressorParams;
    explicit Compressor(const Params& params = {});
    void set_params(const Params& p);
    const Params& params() const { return _p; }
    float gain_reduction_db() const { return _gr_db; }

    void set_sample_rate(int rate) override;
    void process(float* stereo, int frames) override;
    void reset() override;
    const char* kind() const override { return "compressor"; }

private:
    void _update();
    Params _p;
    float _att = 0, _rel = 0, _env = 0, _gr_db = 0;
};

// Hard limiter: no output sample ever exceeds the ceiling; the gain recovers over `release_ms`.
class Limiter : public Effect {
public:
    explicit Limiter(float ceiling_db = -0.3f, float release_ms = 60.0f);
    void set_ceiling_db(float db);
    float ceiling_db() const { return _ceiling_db; }

    void set_sample_rate(int rate) override;
    void process(float* stereo, int frames) override;
    void reset() override { _gain = 1; }
    const char* kind() const override { return "limiter"; }

private:
    float _ceiling_db;
    float _ceiling;
    float _release_ms;
    float _rel = 0;
    float _gain = 1;
};

// Waveshaping distortion; drive 0..1 (0 leaves the signal nearly clean).
class Distortion : public Effect {
public:
    enum class Mode { clip, atan, overdrive };
    explicit Distortion(Mode mode = Mode::overdrive, float drive = 0.25f,
                        float post_gain_db = 0.0f);
    void set_drive(float d);
    float drive() const { return _drive; }
    Mode mode() const { return _mode; }

    void process(float* stereo, int frames) override;
    const char* kind() const override { return "distortion"; }

private:
    Mode _mode;
    float _drive;
    float _post;
};

}  // namespace engine::audio
