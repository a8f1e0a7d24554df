// Footsteps per surface: a heel strike and a toe roll a few tens of milliseconds later, with the
// surface deciding the body of each.
#include "synth.h"

namespace soundgen {

namespace {

struct Surface {
    const char* name;
    int variants;
    Mono (*contact)(Rng& rng, double weight);  // one foot contact
    double toe_gap;                            // seconds from heel to toe
    double toe_level;
    double room_wet;
};

Mono concrete(Rng& rng, double w) {
    Mono m = burst(rng, 0.08, 0.0005, 0.012, 3500, 300);
    dsp::mix(m, thump(160, 90, 0.02, 0.08, 0.01), 0, 0.5 * w);
    Mono grit = dsp::dust(rng, 0.05, 2500);
    dsp::highpass(grit, 2500);
    dsp::shape(grit, [](double t) { return std::exp(-t / 0.015); });
    dsp::mix(m, grit, 0.003, 0.3);
    return m;
}

Mono stairs(Rng& rng, double w) {
    Mono m = concrete(rng, w);
    dsp::mix(m, thump(130, 70, 0.04, 0.12, 0.01), 0, 0.7 * w);  // a heavier tread
    return m;
}

Mono wood(Rng& rng, double w) {
    Mono m = knock(rng, rng.range(110, 170), {1.0, 2.45, 3.8, 6.1}, 0.035, 0.2, 0.25, 1800);
    dsp::mix(m, burst(rng, 0.06, 0.001, 0.012, 2500, 200), 0, 0.6 * w);
    return m;
}

Mono tile(Rng& rng, double w) {
    Mono m = burst(rng, 0.05, 0.0002, 0.006, 0, 1500);
    dsp::mix(m,
             dsp::modal({{rng.range(900, 1300), 0.5, 0.012}, {rng.range(2500, 3200), 0.3, 0.008}},
                        0.08, rng),
             0, 0.6);
    dsp::mix(m, thump(180, 100, 0.015, 0.06, 0.008), 0, 0.4 * w);
    return m;
}

Mono carpet(Rng& rng, double w) {
    Mono m = burst(rng, 0.12, 0.008, 0.03, 450);
    dsp::mix(m, burst(rng, 0.1, 0.01, 0.025, 4000, 1500), 0, 0.06 * w);  // pile brushing the sole
    return m;
}

Mono metal(Rng& rng, double w) {
    Mono m = knock(rng, rng.range(260, 420), {1.0, 2.76, 5.40, 8.93}, 0.12, 0.5, 0.3, 3000, 0.55);
    dsp::mix(m, thump(140, 80, 0.02, 0.08, 0.01), 0, 0.6 * w);
    return m;
}

Mono grass(Rng& rng, double w) {
    // Blades crushing: many tiny dry crackles over a soft low press of the sod.
    Mono m = dsp::dust(rng, 0.16, 2500);
    dsp::bandpass(m, 2200, 0.7);
    dsp::shape(m, [](double t) { return dsp::perc(t, 0.01, 0.04); });
    Mono press = burst(rng, 0.12, 0.006, 0.035, 500);
    dsp::mix(m, press, 0, 1.6 * w);
    return m;
}

Mono mud(Rng& rng, double w) {
    Mono m = burst(rng, 0.2, 0.005, 0.05, 600);
    // Suction: a falling resonance as the sole lifts.
    Mono suck = dsp::white(rng, 0.2);
    dsp::sweep_bandpass(
        suck, [](double t) { return 500 - 1200 * t; }, 6);
    dsp::shape(suck, [](double t) { return dsp::bell(t, 0.02, 0.18); });
    dsp::mix(m, suck, 0, 1.2 * w);
    return m;
}

Mono asphalt(Rng& rng, double w) {
    Mono m = concrete(rng, w);
    Mono grit = dsp::dust(rng, 0.08, 4000);
    dsp::bandpass(grit, 3500, 0.8);
    dsp::shape(grit, [](double t) { return std::exp(-t / 0.03); });
    dsp::mix(m, grit, 0.005, 0.5);
    return m;
}

Mono water(Rng& rng, double w) {
    Mono m = burst(rng, 0.15, 0.003, 0.03, 3000, 300);
    for (int i = 0; i < 4; ++i) {
        // Droplet blips: sines that rise quickly as small bubbles collapse.
        double f0 = rng.range(600, 1400), at = rng.range(0.0, 0.08);
        Mono b = dsp::osc(
            0.04, [f0](double t) { return f0 * (1 + 12 * t); }, dsp::sine_wave);
        dsp::shape(b, [](double t) { return dsp::perc(t, 0.001, 0.008); });
        dsp::mix(m, b, at, rng.range(0.15, 0.35));
    }
    dsp::mix(m, burst(rng, 0.1, 0.004, 0.025, 400), 0, 0.6 * w);
    return m;
}

Mono shoe(Rng& rng, double w) {
    // A hard leather heel on a hard floor: a crisp click with a small body.
    Mono m = burst(rng, 0.05, 0.0002, 0.005, 0, 2000);
    dsp::mix(m,
             dsp::modal({{rng.range(700, 900), 0.4, 0.015}, {rng.range(1800, 2200), 0.3, 0.01}},
                        0.06, rng),
             0, 0.8);
    dsp::mix(m, thump(170, 100, 0.015, 0.05, 0.008), 0, 0.5 * w);
    return m;
}

const Surface SURFACES[] = {
    {"concrete", 5, concrete, 0.05, 0.45, 0.10}, {"stairs", 4, stairs, 0.045, 0.5, 0.25},
    {"wood", 5, wood, 0.055, 0.5, 0.08},         {"tile", 4, tile, 0.05, 0.45, 0.12},
    {"carpet", 4, carpet, 0.06, 0.6, 0.0},       {"metal", 4, metal, 0.05, 0.45, 0.12},
    {"grass", 5, grass, 0.07, 0.7, 0.0},         {"mud", 4, mud, 0.08, 0.6, 0.0},
    {"asphalt", 4, asphalt, 0.05, 0.45, 0.05},   {"water", 4, water, 0.07, 0.7, 0.05},
    {"shoe", 4, shoe, 0.045, 0.4, 0.08},
};

}  // namespace

void add_steps(SoundTable& t) {
    for (const Surface& s : SURFACES) {
        t.add(std::string("step/") + s.name,
              [s](Rng& rng, int) {
                  Mono m = s.contact(rng, 1.0);
                  dsp::mix(m, s.contact(rng, 0.4), s.toe_gap * rng.range(0.8, 1.25),
                           s.toe_level * rng.range(0.8, 1.1));
                  if (s.room_wet > 0) m = room(m, 0.3, s.room_wet, 0.2);
                  return Sound(m);
              })
            .n(s.variants)
            .spread(0.06)
            .reference(1.2);
    }
}

}  // namespace soundgen
