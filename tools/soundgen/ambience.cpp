// Ambience beds (stereo loops) and the short events scattered around the listener.
#include "synth.h"

namespace soundgen {

namespace {

constexpr double BED = 16.0;   // seconds of each bed loop
constexpr double XFADE = 1.5;  // cross-fade that closes the loop

// Slowly wandering level 1 +- depth, from low-passed noise.
Mono drift(Rng& rng, double dur, double hz, double depth) {
    // Dividing by the peak makes depth the real limit of the swing: 0.6 gives levels from 0.4 to
    // 1.6. Keep depth below 1 so the level stays positive, since wind raises it to a fractional
    // power.
    Mono m = dsp::white(rng, dur);
    dsp::lowpass2(m, hz);
    // The floor avoids a division by zero if the noise is silent.
    double pk = std::max(1e-6, dsp::peak(m));
    for (float& s : m) s = float(1.0 + depth * s / pk);
    return m;
}

// One drift steers both the filter and the loudness, so a gust gets brighter as it gets stronger.
Mono wind(Rng& rng, double dur, double centre, double gust) {
    Mono m = dsp::pink(rng, dur);
    Mono d = drift(rng, dur, 0.3, 0.6);
    // With a drift of 0.4 to 1.6 the centre moves between 0.82 and 1.18 of its nominal value, so
    // 500 Hz wanders from 410 to 590 Hz. The index is clamped because a time near the end may
    // round to one past the last sample.
    dsp::sweep_bandpass(
        m,
        [&](double t) { return centre * (0.7 + 0.3 * d[std::min(d.size() - 1, dsp::samples(t))]); },
        0.8);
    // The exponent exaggerates the drift: at 1.5, a level of 1.6 becomes about 2.0 and 0.4 becomes
    // about 0.25.
    for (size_t i = 0; i < m.size(); ++i) m[i] *= float(std::pow(d[i], gust));
    return m;
}

// The low-pass leaves a rumble without recognisable cars; beds that need those add car_pass events
// on top. The drift keeps the level between 0.5 and 1.5 times the one asked for.
Mono traffic(Rng& rng, double dur, double level) {
    Mono m = dsp::brown(rng, dur);
    dsp::lowpass(m, 350);
    Mono d = drift(rng, dur, 0.15, 0.5);
    for (size_t i = 0; i < m.size(); ++i) m[i] *= float(d[i] * level);
    return m;
}

// A car passing at a distance: a noise swell with a falling tone.
Mono car_pass(Rng& rng, double dur) {
    Mono m = dsp::pink(rng, dur);
    // The filter opens along the same bell that shapes the loudness below, so the car is brightest
    // at its closest point.
    dsp::sweep_lowpass(m, [&](double t) { return 400 + 900 * dsp::bell(t, 0, dur); });
    // The tone slides from 99 Hz at the start to 81 Hz at the end, the drop in pitch of a vehicle
    // going by.
    Mono tone = dsp::osc(
        dur, [&](double t) { return 90 * (1.1 - 0.2 * t / dur); }, dsp::sine_wave);
    dsp::mix(m, tone, 0, 0.2);
    dsp::shape(m, [&](double t) { return std::pow(dsp::bell(t, 0, dur), 2.0); });
    return m;
}

Mono chirp(Rng& rng) {
    double f0 = rng.range(2800, 4200), f1 = f0 * rng.range(1.2, 1.6), d = rng.range(0.04, 0.09);
    bool up = rng.chance(0.5);
    Mono m = dsp::osc(
        d,
        [&](double t) {
            double k = t / d;
            // Squaring k makes a falling chirp linger near its top note before it drops, while a
            // rising one climbs evenly.
            return up ? dsp::lerp(f0, f1, k) : dsp::lerp(f1, f0, k * k);
        },
        dsp::sine_wave);
    dsp::mix(m,
             dsp::osc(
                 d, [&](double t) { return 2 * dsp::lerp(f0, f1, t / d); }, dsp::sine_wave),
             0, 0.1);
    dsp::shape(m, [&](double t) { return dsp::bell(t, 0, d); });
    return m;
}

Mono bird_song(Rng& rng) {
    // The buffer holds the longest song: a sixth chirp starts no later than 5 * 0.18 = 0.9 s and
    // lasts at most 0.09 s.
    Mono m = dsp::silence(1.2);
    int n = rng.range_int(2, 6);
    double at = 0;
    for (int i = 0; i < n; ++i) {
        dsp::mix(m, chirp(rng), at, rng.range(0.5, 1.0));
        at += rng.range(0.07, 0.18);
    }
    return m;
}

Mono caw(Rng& rng) {
    double d = rng.range(0.25, 0.35), f0 = rng.range(420, 520);
    // The pitch sags by 15% while the vowel slides from V_A to V_O; the drive afterwards roughens
    // the voice into a rasp.
    Mono m = voice(
        rng, d, [&](double t) { return f0 * (1 - 0.15 * t / d); },
        [&](double t) { return mix_vowel(V_A, V_O, t / d); },
        [&](double t) { return dsp::adsr(t, 0.02, 0.05, 0.8, d * 0.7, 0.05); },
        [](double) { return 0.45; }, 0.6);
    dsp::drive(m, 3.0);
    return m;
}

Mono far(const Mono& m, double lp, double wet) {
    // The filter works in place, so the caller's sound is copied first. High frequencies are cut
    // before the reverb, so the echoes are as dull as the direct sound.
    Mono x = m;
    dsp::lowpass(x, lp);
    return dsp::reverb(x, {.size = 0.8, .damp = 0.6, .wet = wet, .predelay = 0.04}, 1.2);
}

Mono car_horn(Rng& rng) {
    double d = rng.range(0.35, 0.7), f = rng.range(380, 440);
    // Two notes a major third apart make the horn: 400 Hz sounds together with 504 Hz.
    Mono m = dsp::pulse(
        d, [f](double) { return f; }, 0.4);
    dsp::mix(m,
             dsp::pulse(
                 d, [f](double) { return f * 1.26; }, 0.4),
             0, 0.8);
    dsp::bandpass(m, 900, 0.8);
    // The smallest of the three terms gives a 10 ms rise, a flat top and a 30 ms fall. For d =
    // 0.5, the level at 0.485 s is 0.015 / 0.03 = 0.5.
    dsp::shape(m, [d](double t) { return std::min({1.0, t / 0.01, (d - t) / 0.03}); });
    return m;
}

Mono clank(Rng& rng, double hz) {
    // The overtones are not whole multiples of the base, which makes the strike sound like metal
    // and not like a pitched note.
    return knock(rng, hz * rng.range(0.8, 1.2), {1.0, 2.76, 5.40, 8.93}, 0.3, 1.2, 0.4, 3000, 0.6);
}

// The listener is in a building: muffled voices of neighbours through a wall.
Mono muffled_talk(Rng& rng, double dur) {
    const Vowel vowels[] = {V_A, V_E, V_O, V_UH, V_I};
    Mono out = dsp::silence(dur + 0.2);
    // The base pitch is drawn once per call, so all the syllables belong to one speaker.
    double at = 0.05, f0 = rng.range(110, 200);
    // A syllable starts before dur - 0.2 and lasts at most 0.22 s, so it ends within the 0.2 s of
    // spare buffer.
    while (at < dur - 0.2) {
        double d = rng.range(0.1, 0.22);
        Vowel a = vowels[rng.range_int(0, 4)], b = vowels[rng.range_int(0, 4)];
        Mono s = voice(
            rng, d, [&](double t) { return f0 * (1 + 0.15 * std::sin(dsp::PI * t / d)); },
            [&](double t) { return mix_vowel(a, b, t / d); },
            [&](double t) { return dsp::bell(t, 0, d); }, [](double) { return 0.15; });
        dsp::mix(out, s, at, rng.range(0.5, 1.0));
        // About one syllable in five is followed by a longer pause, which groups the rest into
        // words; the others are 20 ms apart.
        at += d + (rng.chance(0.2) ? rng.range(0.15, 0.4) : 0.02);
    }
    // The wall is applied to the finished speech, leaving its rhythm and melody but no
    // intelligible words.
    dsp::lowpass2(out, 450);
    return out;
}

// A stereo bed from per-channel layers, closed into a loop.
template <class F>
Sound bed(Rng& rng, F layers) {
    // Layers are rendered for 16 + 1.5 = 17.5 s so that there is spare material for the
    // cross-fade. The result is still open: events are sprinkled in next, and close_loop comes
    // last.
    Sound s = stereo_of(rng, [&](Rng& r) { return layers(r, BED + XFADE); });
    return s;
}

// Run this after all events are mixed in, since whatever is added later would miss the cross-fade.
// Both channels use the same fade length and so stay aligned.
Sound close_loop(Sound s) {
    s.left = dsp::make_loop(s.left, XFADE);
    s.right = dsp::make_loop(s.right, XFADE);
    return s;
}

// Events placed at random times and pans in a bed. One that runs past the loop's end carries
// on in its start, since that end is cross-faded there.
template <class F>
void sprinkle(Rng& rng, Sound& s, int count, double gain, F make) {
    for (int i = 0; i < count; ++i) {
        // The event is made before its time is chosen because the latest start depends on its
        // length, including any reverb tail.
        Mono e = make(rng);
        // A 4 s event starts between 1.5 and 13.5 s and so ends inside the 17.5 s. The max keeps
        // the range valid for events longer than 15.9 s, and those are the ones that overrun.
        double at = rng.range(XFADE, std::max(XFADE + 0.1, BED + XFADE - dsp::seconds_of(e)));
        mix_pan(s, e, at, gain * rng.range(0.5, 1.0), rng.range(-0.8, 0.8));
    }
}

}  // namespace

// Names under "amb/" are looped stereo beds built by bed, sprinkle and close_loop in that order;
// those under "amb1/" are single events without a loop.
void add_ambience(SoundTable& t) {
    t.add("amb/yard",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  Mono m = wind(r, d, 500, 1.5);
                  dsp::mix(m, traffic(r, d, 0.5), 0, 1.0);
                  Mono leaves = dsp::dust(r, d, 300);
                  dsp::bandpass(leaves, 4500, 0.7);
                  // The leaves have their own drift, separate from the wind's. It runs from 0.1 to
                  // 1.9, and subtracting 0.6 with a floor of zero turns it into bursts of rustling
                  // with silence between them.
                  Mono g = drift(r, d, 0.4, 0.9);
                  for (size_t i = 0; i < leaves.size(); ++i)
                      leaves[i] *= float(std::max(0.0, g[i] - 0.6));
                  dsp::mix(m, leaves, 0, 0.3);
                  return m;
              });
              sprinkle(rng, s, 6, 0.08, [](Rng& r) { return bird_song(r); });
              sprinkle(rng, s, 2, 0.25, [](Rng& r) { return car_pass(r, r.range(3, 5)); });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-24);
    t.add("amb/industrial",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  Mono m = wind(r, d, 350, 1.2);
                  Mono drone = harmonics(d, 60, 6, 1.2, r.uniform());
                  dsp::lowpass(drone, 400);
                  dsp::mix(m, drone, 0, 0.05);
                  dsp::mix(m, traffic(r, d, 0.6), 0, 1.0);
                  return m;
              });
              // Passing the clank through far places it elsewhere on the site instead of next to
              // the listener.
              sprinkle(rng, s, 4, 0.12, [](Rng& r) { return far(clank(r, 300), 1500, 0.5); });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-23);
    t.add("amb/road",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  // Traffic leads here and the wind is mixed under it at half level, the reverse
                  // of the yard, where wind is the base.
                  Mono m = traffic(r, d, 1.0);
                  dsp::mix(m, wind(r, d, 700, 1.0), 0, 0.5);
                  return m;
              });
              sprinkle(rng, s, 4, 0.4, [](Rng& r) { return car_pass(r, r.range(2.5, 4)); });
              sprinkle(rng, s, 3, 0.06, [](Rng& r) { return bird_song(r); });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-22);
    t.add("amb/cabin",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  // The inside of a truck's cab: engine drone and road rumble through the floor.
                  Mono m = dsp::brown(r, d);
                  dsp::lowpass2(m, 180);
                  Mono drone = harmonics(d, 42, 8, 1.0, r.uniform());
                  dsp::lowpass(drone, 300);
                  dsp::mix(m, drone, 0, 0.08);
                  // A density of 20, against 300 for the yard's leaves, leaves separate ticks that
                  // read as loose parts instead of a hiss.
                  Mono rattle = dsp::dust(r, d, 20);
                  dsp::bandpass(rattle, 1500, 2);
                  dsp::mix(m, rattle, 0, 0.3);
                  return m;
              });
              // There are no sprinkled events, so nothing stands out to give away the repeat of
              // the loop.
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-22);
    t.add("amb/shop",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  Mono m = dsp::pink(r, d);
                  dsp::lowpass(m, 1200);
                  // Lowers the air noise against the hum and the events mixed in after it.
                  dsp::scale(m, 0.3);
                  Mono hum = harmonics(d, 100, 5, 1.5, r.uniform());  // the chiller cabinets
                  dsp::mix(m, hum, 0, 0.01);
                  return m;
              });
              sprinkle(rng, s, 3, 0.25, [](Rng& r) { return muffled_talk(r, 2.0); });
              sprinkle(rng, s, 3, 0.2, [](Rng& r) {
                  return knock(r, r.range(400, 700), {1.0, 1.7, 2.9}, 0.02, 0.2, 0.3);
              });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-26);
    t.add("amb/stairwell",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  // Room tone of a concrete shaft: a quiet air rush, with the wind in a window
                  // slit.
                  Mono m = dsp::pink(r, d);
                  dsp::lowpass(m, 600);
                  dsp::mix(m, wind(r, d, 900, 1.0), 0, 0.15);
                  Mono hum = harmonics(d, 50, 4, 1.0, r.uniform());
                  dsp::mix(m, hum, 0, 0.01);
                  return m;
              });
              // The voices get the reverberation of the shaft after the wall's muffling, as if
              // they came through a door into it.
              sprinkle(rng, s, 2, 0.15,
                       [](Rng& r) { return room(muffled_talk(r, 1.5), 0.8, 0.5, 1.0); });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-30);
    t.add("amb/apartment",
          [](Rng& rng, int) {
              Sound s = bed(rng, [](Rng& r, double d) {
                  Mono m = dsp::pink(r, d);
                  dsp::lowpass(m, 400);
                  dsp::scale(m, 0.5);
                  dsp::mix(m, traffic(r, d, 0.25), 0, 1.0);  // the street behind the windows
                  Mono fridge = harmonics(d, 50, 5, 0.8, r.uniform());
                  dsp::mix(m, fridge, 0, 0.006);
                  return m;
              });
              // The low-pass at 3000 Hz cuts into the chirps, whose base notes start at 2800 Hz or
              // higher, so the birds are heard as if through closed windows.
              sprinkle(rng, s, 2, 0.03, [](Rng& r) { return far(bird_song(r), 3000, 0.2); });
              return close_loop(s);
          })
        .in("ambient")
        .looped()
        .rms_level(-32);

    // ---- events
    t.add("amb1/bird", [](Rng& r, int) { return Sound(bird_song(r)); })
        .n(4)
        .in("ambient")
        .reference(6.0);
    t.add("amb1/crow",
          [](Rng& r, int) {
              // Up to three caws start at 0, 0.42 and 0.84 s with gains 1.0, 0.85 and 0.7. The
              // last ends by 1.19 s, inside the buffer.
              Mono m = dsp::silence(1.5);
              int n = r.range_int(1, 3);
              for (int i = 0; i < n; ++i) dsp::mix(m, caw(r), 0.42 * i, 1.0 - 0.15 * i);
              return Sound(far(m, 4000, 0.2));
          })
        .n(2)
        .in("ambient")
        .reference(8.0);
    t.add("amb1/horn_far",
          [](Rng& r, int) {
              Mono m = car_horn(r);
              // Half of the time a second horn with its own pitch and length answers. It can
              // overlap the first: a 0.7 s horn answered at 0.45 s gives 0.25 s of both.
              if (r.chance(0.5)) dsp::mix(m, car_horn(r), r.range(0.45, 0.6));
              return Sound(far(m, 1800, 0.5));
          })
        .n(2)
        .in("ambient")
        .reference(20.0);
    t.add("amb1/metal_creak",
          [](Rng& r, int) {
              double d = r.range(1.2, 1.8);
              std::vector<dsp::Mode> body = {{r.range(300, 420), 1.0, 0.08},
                                             {r.range(850, 1000), 0.6, 0.06},
                                             {r.range(1900, 2300), 0.3, 0.04}};
              // The slip rate climbs from 20 to 45 at the middle and returns to 20, following the
              // strain as it builds and lets go.
              Mono m = creak(
                  r, d, [&](double x) { return 20 + 25 * std::sin(dsp::PI * x / d); },
                  [&](double x) { return dsp::bell(x, 0, d); }, body);
              return Sound(far(m, 3000, 0.4));
          })
        .n(2)
        .in("ambient")
        .reference(8.0);
    t.add("amb1/machinery",
          [](Rng& r, int) {
              // The fourth clank starts at 1.8 s at the latest, which leaves room for its ring in
              // the buffer.
              Mono m = dsp::silence(2.5);
              double at = 0;
              for (int i = 0; i < 4; ++i) {
                  dsp::mix(m, clank(r, 180), at, r.range(0.5, 1.0));
                  dsp::mix(m, burst(r, 0.3, 0.005, 0.08, 300), at, 0.6);
                  at += r.range(0.3, 0.6);
              }
              return Sound(far(m, 1500, 0.5));
          })
        .n(2)
        .in("ambient")
        .reference(20.0);
    t.add("amb1/train_horn",
          [](Rng&, int) {
              // A diesel horn chord, long and distant.
              double d = 2.2;
              // Starts empty and takes its length from the first tone mixed in.
              Mono m;
              for (double f : {311.0, 370.0, 466.0}) {
                  // A slow vibrato of 0.3%, about 0.9 Hz at 311 Hz, keeps the chord from sounding
                  // electronic. Nothing here is random, so one variant is enough.
                  Mono tone = dsp::saw(
                      d, [f](double x) { return f * (1 + 0.003 * std::sin(dsp::TAU * 4 * x)); });
                  dsp::mix(m, tone, 0, 0.4);
              }
              dsp::lowpass(m, 1500);
              dsp::shape(m, [d](double x) { return std::min({1.0, x / 0.08, (d - x) / 0.2}); });
              return Sound(far(m, 1200, 0.6));
          })
        .in("ambient")
        .reference(40.0);
    t.add("amb1/train_pass",
          [](Rng& r, int) {
              double d = 9.0;
              Mono m = dsp::brown(r, d);
              dsp::lowpass(m, 500);
              // Wheels over rail joints: pairs of knocks in a steady rhythm.
              for (double at = 0.5; at < d - 0.5; at += 0.55) {
                  dsp::mix(m, thump(120, 70, 0.03, 0.12), at, 0.35);
                  dsp::mix(m, thump(120, 70, 0.03, 0.12), at + 0.12, 0.3);
              }
              // The swell is applied after the knocks are mixed in, so the wheels approach and
              // recede together with the rumble.
              dsp::shape(m, [d](double x) { return std::pow(dsp::bell(x, 0, d), 1.5); });
              return Sound(far(m, 900, 0.4));
          })
        .in("ambient")
        .reference(40.0);
    t.add("amb1/powerline_crackle",
          [](Rng& r, int) {
              double d = 1.6;
              Mono m = crackle(r, d, 300, 2000, 8000);
              Mono buzz = harmonics(d, 100, 10, 0.8, r.uniform());
              // Removing the lowest harmonics of the 100 Hz buzz leaves a thin, electric edge
              // instead of a hum.
              dsp::highpass(buzz, 300);
              dsp::mix(m, buzz, 0, 0.03);
              // The rectified sine surges 2.6 times a second, twice its 1.3 Hz, and moves the
              // level between half and full.
              dsp::shape(m, [d](double x) {
                  return dsp::bell(x, 0, d) * (0.5 + 0.5 * std::abs(std::sin(dsp::TAU * 1.3 * x)));
              });
              return Sound(m);
          })
        .n(2)
        .in("ambient")
        .reference(6.0);
    t.add("amb1/dog",
          [](Rng& r, int) {
              // Four barks fit: the last starts by 3 * 0.45 = 1.35 s and lasts at most 0.2 s.
              Mono m = dsp::silence(1.6);
              int n = r.range_int(2, 4);
              double at = 0;
              for (int i = 0; i < n; ++i) {
                  double f0 = r.range(350, 450), d = r.range(0.14, 0.2);
                  // Each bark starts at 1.4 times its base pitch and settles with a 30 ms time
                  // constant: 400 Hz begins at 560 and is near 459 after 30 ms.
                  Mono b = voice(
                      r, d, [&](double x) { return f0 * (1.0 + 0.4 * std::exp(-x / 0.03)); },
                      [](double) { return V_A; },
                      [&](double x) { return dsp::perc(x, 0.006, d * 0.35); },
                      [](double) { return 0.35; }, 0.3);
                  dsp::drive(b, 2.5);
                  dsp::mix(m, b, at);
                  at += r.range(0.3, 0.45);
              }
              return Sound(far(m, 2500, 0.5));
          })
        .n(2)
        .in("ambient")
        .reference(20.0);
    t.add("amb1/neighbor",
          [](Rng& r, int v) {
              // Through the walls: talking, a dropped object, or a door.
              Mono m;
              // The variant number picks the scene, so it is tied to the n(3) below. A higher
              // count would give more doors until it has a branch of its own.
              if (v == 0) {
                  m = muffled_talk(r, 2.2);
              } else if (v == 1) {
                  m = thump(100, 55, 0.1, 0.5);
                  dsp::mix(m, burst(r, 0.3, 0.002, 0.05, 300), 0, 0.6);
                  // A second, softer thump 0.35 s later is the object's bounce.
                  dsp::mix(m, thump(90, 50, 0.08, 0.4), 0.35, 0.5);
              } else {
                  m = knock(r, 90, {1.0, 1.9, 2.7}, 0.1, 0.6, 0.2, 800);
                  dsp::lowpass(m, 500);
              }
              return Sound(room(m, 0.6, 0.3, 0.6));
          })
        .n(3)
        .in("ambient")
        .reference(4.0);

    t.add("weather/rain_window",
          [](Rng& rng, int) {
              // Drops ticking on the glass over a soft wash.
              Sound s = bed(rng, [](Rng& r, double d) {
                  Mono wash = dsp::pink(r, d);
                  dsp::bandpass(wash, 2000, 0.5);
                  dsp::scale(wash, 0.4);
                  Mono drops = dsp::silence(d);
                  double at = 0;
                  while (at < d - 0.05) {
                      double f = r.range(2500, 7000);
                      Mono tk = dsp::modal({{f, 1.0, 0.004}, {f * 1.6, 0.4, 0.003}}, 0.03, r);
                      // Squaring the random level makes most drops faint and a few loud: 0.5
                      // becomes 0.25.
                      dsp::mix(drops, tk, at, std::pow(r.uniform(), 2.0));
                      // Exponential gaps give the irregular timing of independent drops, about 120
                      // a second. The factor 0.999 keeps the logarithm away from zero and limits a
                      // gap to about 58 ms.
                      at += -std::log(1.0 - r.uniform() * 0.999) / 120.0;
                  }
                  // Matches the drops to the wash, so the bed keeps the length it was asked for.
                  drops.resize(wash.size());
                  dsp::mix(wash, drops, 0, 0.9);
                  return wash;
              });
              return close_loop(s);
          })
        .looped()
        .rms_level(-22);
}

}  // namespace soundgen
