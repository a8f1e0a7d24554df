// Impacts by material, crashes, breaking and furniture.
#include "synth.h"

namespace soundgen {

namespace {

// Strength of a variant: the first variants are soft, the last hard (the game also scales the
// level and rate by strength).
double hardness(int v, int n) {
    // Maps variant 0 to 0.55 and the last to 1.0 in even steps: with n = 4 the values are 0.55,
    // 0.70, 0.85 and 1.0. The test for n <= 1 avoids dividing by zero and makes a lone variant
    // full strength.
    return n <= 1 ? 1.0 : 0.55 + 0.45 * double(v) / double(n - 1);
}

// A harder blow both rings longer and carries more contact noise: from hard 0.55 to 1.0 the decay
// goes from 0.056 to 0.065 and the noise from about 0.19 to 0.35. The pitch is drawn afresh for
// each knock, so repeated calls sound like different boards.
Mono wood_knock(Rng& rng, double hard) {
    double base = rng.range(170, 300);
    Mono m = knock(rng, base, {1.0, 2.32, 3.91, 5.63, 7.8}, 0.045 + 0.02 * hard, 0.45, 0.35 * hard,
                   2200);
    // Board rattle: a little low-passed noise under the knock.
    dsp::mix(m, burst(rng, 0.12, 0.001, 0.02, 1800), 0, 0.25 * hard);
    return m;
}

// Decay and strike noise grow with hard, while the second body keeps a fixed level. The detuning
// of 1.3 percent sets the beat rate: a base of 500 Hz against 506.5 Hz beats about 6.5 times a
// second, before the small variation modes_of may add.
Mono metal_hit(Rng& rng, double hard) {
    double base = rng.range(380, 820);
    std::vector<double> ratios = {1.0, 2.76, 5.40, 8.93, 13.34};
    Mono m = knock(rng, base, ratios, 0.55 + 0.25 * hard, 1.8, 0.3 * hard, 4500, 0.7);
    // A second, slightly detuned body gives the slow beating of real sheet metal.
    dsp::mix(m, dsp::modal(dsp::modes_of(base * 1.013, ratios, 0.45, 0.6, 0.7, &rng), 1.6, rng), 0,
             0.5);
    return m;
}

// Strength lengthens the muffled body and raises the slap, but leaves the low thump alone, so soft
// and hard hits keep the same weight.
Mono cardboard_thump(Rng& rng, double hard) {
    Mono m = burst(rng, 0.3, 0.002, 0.035 + 0.015 * hard, 380);
    dsp::mix(m, thump(140, 80, 0.03, 0.2), 0, 0.6);
    // The paper skin: a dull mid-band slap.
    dsp::mix(m, burst(rng, 0.08, 0.0008, 0.008, 1400, 500), 0, 0.25 * hard);
    return m;
}

Mono glass_hit(Rng& rng, double hard) {
    double f = rng.range(2400, 3600);
    Mono m = clink(rng, f, 0.12 + 0.06 * hard, 0.6);
    // The second clink is 1.3 to 1.7 times higher, drawn at random, so the two do not settle into
    // one fixed chord.
    dsp::mix(m, clink(rng, f * rng.range(1.3, 1.7), 0.07, 0.4), 0.0, 0.4);
    dsp::mix(m, burst(rng, 0.03, 0.0003, 0.004, 0, 5000), 0, 0.5 * hard);
    return m;
}

// The partials have short, unequal decays, and one lies below the main pitch at 0.47 f, which
// gives a duller clack than glass_hit. Strength changes the level of the contact tick and nothing
// else.
Mono ceramic_hit(Rng& rng, double hard) {
    double f = rng.range(1500, 2300);
    Mono m = dsp::modal(
        {{f, 1.0, 0.06}, {f * 1.83, 0.5, 0.04}, {f * 2.9, 0.3, 0.025}, {f * 0.47, 0.3, 0.03}}, 0.35,
        rng);
    dsp::mix(m, tick(rng, 3500, 0.003), 0, 0.6 * hard);
    return m;
}

// Only the rustle reacts to hard, from a gain of 0.044 at 0.55 to 0.08 at 1.0; the thud itself
// stays the same.
Mono fabric_thud(Rng& rng, double hard) {
    Mono m = burst(rng, 0.25, 0.006, 0.045, 260);
    dsp::mix(m, burst(rng, 0.15, 0.004, 0.03, 2500, 800), 0, 0.08 * hard);  // cloth rustle
    return m;
}

Mono plastic_knock(Rng& rng, double hard) {
    double base = rng.range(600, 950);
    Mono m = knock(rng, base, {1.0, 1.71, 2.93, 4.2}, 0.025 + 0.01 * hard, 0.25, 0.4 * hard, 3000);
    return m;
}

// The knock is asked for without noise of its own, since the gritty texture comes from the
// filtered dust below. Strength acts on the dull burst alone.
Mono stone_hit(Rng& rng, double hard) {
    Mono m = knock(rng, rng.range(140, 230), {1.0, 2.9, 4.7}, 0.018, 0.25, 0.0);
    Mono grit = dsp::dust(rng, 0.12, 1500);
    dsp::bandpass(grit, 1800, 0.8);
    dsp::shape(grit, [](double t) { return dsp::perc(t, 0.0005, 0.02); });
    dsp::mix(m, grit, 0, 1.5);
    dsp::mix(m, burst(rng, 0.1, 0.0005, 0.012, 900), 0, 0.6 * hard);
    return m;
}

// Also called directly by the crash and break recipes with weights such as 0.3, below the range
// hardness produces. That only shortens the thump: 0.119 at 0.3 against 0.14 at 1.0.
Mono heavy_thud(Rng& rng, double hard) {
    Mono m = thump(120, 52, 0.11 + 0.03 * hard, 0.6, 0.05);
    dsp::mix(m, burst(rng, 0.4, 0.002, 0.06, 220), 0, 0.7);
    dsp::mix(m, burst(rng, 0.05, 0.0005, 0.006, 2500), 0, 0.08);
    return m;
}

// Strength raises the starting pitch of the thump, from 121 Hz at 0.55 to 130 Hz at 1.0. Slap and
// body noise keep their levels.
Mono punch(Rng& rng, double hard) {
    Mono m = thump(110 + 20 * hard, 55, 0.06, 0.3, 0.025);
    // The slap of skin: a bright, very short noise transient.
    dsp::mix(m, burst(rng, 0.03, 0.0002, 0.005, 0, 1800), 0, 0.9);
    dsp::mix(m, burst(rng, 0.15, 0.001, 0.025, 700), 0, 0.5);
    return m;
}

// Adapts a hit function taking a strength to the recipe signature taking a variant index. The n
// given here must equal the count passed to .n() on the entry: by_strength(3, ...) with four
// variants would reach 0.55 + 0.45 * 3 / 2 = 1.225. Both arguments are captured by value, because
// the recipe runs long after this call has returned.
template <class F>
Recipe by_strength(int n, F fn) {
    return [n, fn](Rng& rng, int v) { return Sound(fn(rng, hardness(v, n))); };
}

// ---- crashes and breaks

Mono crash(Rng& rng, int hits, double spread, double weight) {
    // The extra second leaves room for the last hits, which can start near the end of spread, to
    // ring out.
    Mono out = dsp::silence(spread + 1.0);
    // Weight sets the size of the crash three ways: the thud, its level (0.65 at weight 0.3, 1.0
    // at 1.0) and the share of room sound. The scattered debris keeps its level and varies through
    // hits and spread.
    dsp::mix(out, heavy_thud(rng, weight), 0, 0.5 + 0.5 * weight);
    dsp::mix(out,
             scatter(rng, hits, spread,
                     [&](Rng& r) {
                         // One draw picks the material by cumulative limits: 45 percent wood, 30
                         // percent plastic, 15 percent cardboard and 10 percent metal. The limits
                         // must stay in rising order, since the first match wins.
                         double k = r.uniform();
                         return k < 0.45   ? wood_knock(r, 0.8)
                                : k < 0.75 ? plastic_knock(r, 0.8)
                                : k < 0.9  ? cardboard_thump(r, 1)
                                           : metal_hit(r, 0.5);
                     }),
             0.01, 0.8);
    return room(out, 0.4, 0.15 + 0.1 * weight, 0.6);
}

Mono scrape(Rng& rng, double dur) {
    Mono m = dsp::white(rng, dur);
    double f0 = rng.range(500, 900);
    // Stick-slip chatter: an irregular amplitude flutter over the swept band.
    Mono chatter = dsp::dust(rng, dur, 120);
    dsp::lowpass(chatter, 60);
    // The band wanders 30 percent either side of its centre: with f0 at 700 Hz it moves between
    // 490 and 910 Hz.
    dsp::sweep_bandpass(
        m, [&](double t) { return f0 * (1 + 0.3 * std::sin(dsp::TAU * 1.3 * t)); }, 2.5);
    // The 0.6 keeps a steady scrape audible between the grains of chatter; without it the sound
    // would break up into separate ticks.
    for (size_t i = 0; i < m.size(); ++i) m[i] *= float(0.6 + 8.0 * std::abs(chatter[i]));
    // The second, shorter bell covers just the first half, so the scrape is strongest early and
    // trails off.
    dsp::shape(
        m, [&](double t) { return dsp::bell(t, 0, dur) * 0.6 + 0.4 * dsp::bell(t, 0, dur * 0.5); });
    return m;
}

// Size stretches the shatter rather than the first crack: it scales the decay of hiss and grain
// and both the number and spread of the tinkles. The count is truncated, so size 1.3 gives
// int(28.6) = 28 pieces over 0.91 s. Size must be above zero, as the grain envelope divides by it.
Mono glass_break(Rng& rng, double size) {
    Mono out = dsp::silence(1.4);
    // The crack: a bright noise burst with a hard onset.
    dsp::mix(out, burst(rng, 0.12, 0.0002, 0.018, 0, 3000), 0, 1.0);
    dsp::mix(out, burst(rng, 0.08, 0.0005, 0.012, 2000), 0, 0.4 * size);
    // The shatter: a dense hiss of small pieces, then scattered tinkles.
    Mono hiss = burst(rng, 0.6, 0.002, 0.09 * size, 0, 4500);
    Mono grain = dsp::dust(rng, 0.6, 900);
    dsp::highpass(grain, 3000);
    dsp::shape(grain, [&](double t) { return std::exp(-t / (0.12 * size)); });
    dsp::mix(out, hiss, 0.003, 0.5);
    dsp::mix(out, grain, 0.003, 0.7);
    dsp::mix(out, tinkles(rng, int(22 * size), 0.7 * size, 2500, 8000, 0.05), 0.01, 1.0);
    return room(out, 0.35, 0.12, 0.4);
}

Mono ceramic_break(Rng& rng) {
    Mono out = dsp::silence(1.0);
    dsp::mix(out, burst(rng, 0.06, 0.0002, 0.01, 0, 1500), 0, 1.0);
    dsp::mix(out, ceramic_hit(rng, 1), 0, 0.8);
    // The pieces are the same hit as the main blow, repeated twelve times at random pitches, so
    // shards and vessel sound like one material.
    dsp::mix(out, scatter(rng, 12, 0.45, [](Rng& r) { return ceramic_hit(r, 0.8); }), 0.01, 0.8);
    dsp::mix(out, tinkles(rng, 6, 0.4, 1800, 4500, 0.03), 0.02, 0.5);
    return room(out, 0.3, 0.1, 0.3);
}

Mono wood_break(Rng& rng) {
    Mono out = dsp::silence(1.2);
    // Splintering: a run of sharp fibre cracks accelerating into the snap.
    double t = 0;
    for (int i = 0; i < 18; ++i) {
        // The gaps shrink as i grows: 4 to 20 ms for the first crack, about 0.9 to 4.5 ms for the
        // last. The divisor must stay above the highest i, or the gap would reach zero and then
        // run backwards.
        t += rng.range(0.004, 0.02) * (1.0 - i / 22.0);
        dsp::mix(out, tick(rng, rng.range(1200, 3500), 0.003, 1.5), t, rng.range(0.3, 0.8));
    }
    // After the loop t is the time of the last crack, between roughly 0.04 and 0.22 s, and snap,
    // knock and falling splinters all hang on it. Moving these lines above the loop would put the
    // snap before its splintering.
    dsp::mix(out, burst(rng, 0.15, 0.0003, 0.03, 5000, 300), t, 1.0);
    dsp::mix(out, wood_knock(rng, 1), t, 1.0);
    dsp::mix(out, scatter(rng, 5, 0.5, [](Rng& r) { return wood_knock(r, 0.6); }), t + 0.05, 0.6);
    return room(out, 0.35, 0.1, 0.3);
}

// Single stones over a bed of pink noise that fades in proportion to spread, so that the dust
// lasts as long as the fall: a spread of 0.9 gives a decay of 0.36 s. No room is added here; a
// caller that wants it applies it to the whole mix.
Mono rubble(Rng& rng, int n, double spread) {
    Mono out = scatter(rng, n, spread, [](Rng& r) { return stone_hit(r, 0.7); });
    Mono hiss = dsp::pink(rng, spread + 0.3);
    dsp::lowpass(hiss, 2500);
    dsp::shape(hiss, [&](double t) { return dsp::perc(t, 0.01, spread * 0.4); });
    dsp::mix(out, hiss, 0, 0.4);
    return out;
}

}  // namespace

// In the first group the variant index means strength, and the count appears twice on each line,
// in by_strength and in .n(); change both together. Further down, apart from the scrape, variants
// differ by random seed alone.
void add_impacts(SoundTable& t) {
    t.add("impact/wood", by_strength(4, wood_knock)).n(4).spread(0.04).reference(1.5);
    t.add("impact/metal", by_strength(4, metal_hit)).n(4).spread(0.04).reference(2.0);
    t.add("impact/cardboard", by_strength(4, cardboard_thump)).n(4).spread(0.05);
    t.add("impact/glass", by_strength(4, glass_hit)).n(4).spread(0.03).gain(0.8);
    t.add("impact/ceramic", by_strength(4, ceramic_hit)).n(4).spread(0.04).gain(0.85);
    t.add("impact/fabric", by_strength(3, fabric_thud)).n(3).spread(0.05).gain(0.8);
    t.add("impact/plastic", by_strength(4, plastic_knock)).n(4).spread(0.05).gain(0.85);
    t.add("impact/stone", by_strength(3, stone_hit)).n(3).spread(0.04);
    t.add("impact/thud", by_strength(3, heavy_thud)).n(3).spread(0.04);
    t.add("impact/punch", by_strength(4, punch)).n(4).spread(0.06);

    t.add("crash/light", [](Rng& r, int) { return Sound(crash(r, 5, 0.25, 0.3)); })
        .n(3)
        .spread(0.03);
    t.add("crash/medium", [](Rng& r, int) { return Sound(crash(r, 10, 0.5, 0.6)); })
        .n(3)
        .spread(0.03);
    t.add("crash/heavy",
          [](Rng& r, int) {
              Mono m = crash(r, 18, 0.9, 1.0);
              // A second thud at 0.25 s makes a big object land twice. It is mixed in after crash
              // has applied its room, so it stays dry and close.
              dsp::mix(m, heavy_thud(r, 1), 0.25, 0.6);
              return Sound(m);
          })
        .n(3)
        .spread(0.03);
    // Here the index sets the length: variant 0 lasts 0.7 s and variant 1 lasts 1.0 s.
    t.add("crash/scrape", [](Rng& r, int v) { return Sound(scrape(r, 0.7 + 0.3 * v)); })
        .n(2)
        .spread(0.05);

    t.add("break/glass", [](Rng& r, int) { return Sound(glass_break(r, 1.0)); }).n(3);
    t.add("break/mirror", [](Rng& r, int) {
         Mono m = glass_break(r, 1.5);
         dsp::mix(m, heavy_thud(r, 0.4), 0, 0.3);  // the frame hits too
         return Sound(m);
     }).n(2);
    t.add("break/ceramic", [](Rng& r, int) { return Sound(ceramic_break(r)); }).n(3);
    t.add("break/wood", [](Rng& r, int) { return Sound(wood_break(r)); }).n(3);
    t.add("break/wall", [](Rng& r, int) {
         Mono m = heavy_thud(r, 1);
         dsp::mix(m, stone_hit(r, 1), 0, 1.0);
         dsp::mix(m, rubble(r, 20, 0.9), 0.03, 0.8);
         // Room is applied once to the finished mix, because neither the hits nor rubble bring
         // their own.
         return Sound(room(m, 0.45, 0.15, 0.5));
     }).n(2);
    t.add("break/plastic", [](Rng& r, int) {
         // A casing cracks and its bits skitter across the floor.
         Mono m = burst(r, 0.06, 0.0002, 0.02, 4200, 900);
         dsp::mix(m, plastic_knock(r, 1), 0, 1.0);
         // The bits start 40 ms after the crack and are struck at half strength, so they stay
         // behind the main break.
         dsp::mix(m, scatter(r, 7, 0.45, [](Rng& q) { return plastic_knock(q, 0.5); }), 0.04, 0.7);
         return Sound(m);
     }).n(2);
    t.add("break/metal", [](Rng& r, int) {
         // A sheet-metal box buckles: a heavy clank, a rattle of loose parts and a short ring.
         Mono m = metal_hit(r, 1);
         dsp::mix(m, heavy_thud(r, 0.6), 0, 0.6);
         // The loose parts reuse metal_hit at 0.35, well under the softest impact variant, which
         // shortens their ring and keeps the clank in front.
         dsp::mix(m, scatter(r, 6, 0.5, [](Rng& q) { return metal_hit(q, 0.35); }), 0.06, 0.5);
         return Sound(m);
     }).n(2);
    t.add("break/can", [](Rng& r, int) {
         // A can bursts: a thin crunch, a hiss of foam and a tinny bounce.
         Mono m = burst(r, 0.08, 0.0002, 0.03, 6000, 1500);
         Mono hiss = dsp::pink(r, 0.6);
         dsp::highpass(hiss, 2500);
         dsp::shape(hiss, [](double t) { return dsp::perc(t, 0.01, 0.25); });
         dsp::mix(m, hiss, 0.02, 0.35);
         // The bounce comes at 0.12 s, once the crunch is over but while the foam still hisses.
         dsp::mix(m, metal_hit(r, 0.3), 0.12, 0.5);
         return Sound(m);
     }).n(2);
    t.add("break/crumble", [](Rng& r, int) { return Sound(rubble(r, 28, 1.2)); }).n(2);
    t.add("break/tv", [](Rng& r, int) {
        // The tube implodes: a low pop, a glass shatter, a dying buzz and the casing.
        Mono m = thump(90, 45, 0.08, 0.4);
        // glass_break returns its result with room already applied, so the pop, buzz and casing
        // around it remain dry.
        dsp::mix(m, glass_break(r, 1.3), 0.01, 0.9);
        Mono buzz = dsp::saw(0.35, [](double) { return 100.0; });
        dsp::lowpass(buzz, 1500);
        dsp::shape(buzz, [](double t) { return dsp::perc(t, 0.005, 0.08); });
        dsp::mix(m, buzz, 0.02, 0.25);
        dsp::mix(m, scatter(r, 5, 0.4, [](Rng& q) { return plastic_knock(q, 0.9); }), 0.05, 0.6);
        return Sound(m);
    });
    t.add("break/bulb", [](Rng& r, int) {
         Mono m = burst(r, 0.05, 0.0002, 0.006, 0, 2000);
         // A thump this high and short, 400 down to 200 Hz, is heard as the small pop of the bulb
         // and not as weight.
         dsp::mix(m, thump(400, 200, 0.01, 0.05), 0, 0.4);
         dsp::mix(m, tinkles(r, 8, 0.25, 4000, 9000, 0.03), 0.005, 0.6);
         return Sound(m);
     }).n(2);

    t.add("furniture/fall",
          [](Rng& r, int) {
              Mono m = heavy_thud(r, 1);
              dsp::mix(m, knock(r, r.range(90, 130), {1.0, 2.3, 3.7, 5.1}, 0.09, 0.6, 0.4), 0, 0.9);
              // The loose wood starts at 0.06 s, after the main blow, so it sounds like parts
              // rattling from the fall.
              dsp::mix(m, scatter(r, 4, 0.3, [](Rng& q) { return wood_knock(q, 0.7); }), 0.06, 0.5);
              return Sound(room(m, 0.4, 0.12, 0.4));
          })
        .n(2)
        .spread(0.03);
    t.add("furniture/sofa", [](Rng& r, int) {
         Mono m = fabric_thud(r, 1);
         // Raises the cloth before the other layers are added, so the frame thump and the spring
         // keep the gains given below.
         dsp::scale(m, 1.5);
         dsp::mix(m, thump(90, 55, 0.09, 0.4), 0, 0.8);
         // The springs inside: a short wobbling metallic boing.
         Mono spring = dsp::osc(
             0.6,
             [](double t) { return 180 + 25 * std::sin(dsp::TAU * 7 * t) * std::exp(-t / 0.2); },
             dsp::sine_wave);
         // The fixed 513 Hz tone is no whole multiple of 180 Hz, which makes the spring sound
         // metallic. It is added before the envelope so that both tones fade together.
         dsp::mix(spring,
                  dsp::osc(
                      0.6, [](double) { return 513.0; }, dsp::sine_wave),
                  0, 0.3);
         dsp::shape(spring, [](double t) { return dsp::perc(t, 0.01, 0.15); });
         dsp::mix(m, spring, 0.02, 0.25);
         return Sound(m);
     }).n(2);
    t.add("furniture/chair",
          [](Rng& r, int) {
              // Four legs landing one after another.
              Mono m = dsp::silence(0.6);
              double at = 0;
              for (int i = 0; i < 3; ++i) {
                  dsp::mix(m, wood_knock(r, 0.9 - 0.15 * i), at, 1.0 - 0.2 * i);
                  at += r.range(0.03, 0.08);
              }
              return Sound(room(m, 0.3, 0.08, 0.2));
          })
        .n(2)
        .spread(0.04);
}

}  // namespace soundgen
