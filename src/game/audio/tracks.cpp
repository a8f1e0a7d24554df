/*
 * Holds the music as static data: chords, melodies, sampled instruments, drum letters and the
 * tracks put together from them. Small builders each fill one kind of TrackPart, and tracks()
 * combines their results with chords from chord() and note lists from melodies(). The tables are
 * function-local statics, built on first call and then shared by const reference for the rest of
 * the program. Lookups by name go through track_def, which falls back to "main".
 */
#include "game/audio/tracks.h"

namespace game {

namespace {

// Keeps the columns of the note lists narrow. Since a rest is the value 0, note number 0 cannot be
// played in a melody.
constexpr int _ = REST;

// Turns step numbers into the 16-character bar that drum parts use: hits({0, 10}) gives
// "x.........x.....". Steps outside 0 to 15 are dropped, and a repeated step changes nothing.
std::string hits(std::initializer_list<int> steps) {
    std::string s(16, '.');
    for (int i : steps)
        if (i >= 0 && i < 16) s[size_t(i)] = 'x';
    return s;
}
// These three are filled during this file's static initialisation and copied by tracks(), so
// tracks() must not be first called from another file's static initialiser.
const std::string EVEN = hits({0, 2, 4, 6, 8, 10, 12, 14});
const std::string EVERY = std::string(16, 'x');
// The same eighths as EVEN, but as step numbers, because notes_part takes a list and not a pattern
// string.
const std::vector<int> ALL_EVEN{0, 2, 4, 6, 8, 10, 12, 14};

// Also the base of the other pitched builders, which call it for instrument, level and shift and
// then overwrite the type. Calls give `oct` as multiples of twelve (12, -12, 24), not as a count
// of octaves.
TrackPart pad(const char* inst, double vel, int oct = 0) {
    TrackPart p;
    p.type = "pad";
    p.inst = inst;
    p.vel = vel;
    p.oct = oct;
    return p;
}
// Serves both "chord" and "bass" parts, which share steps and a length; `type` tells them apart.
// Steps run from 0 to 15 within a bar, so {0, 8} is the start and the middle.
TrackPart notes_part(const char* type, const char* inst, std::vector<int> steps, double len,
                     double vel, int oct = 0, bool fifth = false) {
    TrackPart p = pad(inst, vel, oct);
    p.type = type;
    p.steps = std::move(steps);
    p.len = len;
    p.fifth = fifth;
    return p;
}
// The numbers come in a different order from the other builders: arp("epiano", 4, 2, 0.2, 24,
// 0.55) means every 4, from 2, level 0.2, shift 24, prob 0.55. Passing std::nullopt leaves `prob`
// unset.
TrackPart arp(const char* inst, int every, int from, double vel, int oct,
              std::optional<double> prob, std::vector<int> pattern = {0, 1, 2, 3, 2, 1}) {
    TrackPart p = pad(inst, vel, oct);
    p.type = "arp";
    p.every = every;
    p.from = from;
    p.prob = prob;
    p.pattern = std::move(pattern);
    return p;
}
// The list has one entry per eighth, so eight entries make a bar and 32 make four bars.
TrackPart melody(const char* inst, double vel, int oct, std::vector<int> notes) {
    TrackPart p = pad(inst, vel, oct);
    p.type = "melody";
    p.notes = std::move(notes);
    return p;
}
// Does not start from pad because drums have no instrument: the letters in each bar's map name
// their samples through drums(). One map is one bar.
TrackPart beat(double vel, std::vector<std::map<char, std::string>> bars) {
    TrackPart p;
    p.type = "drums";
    p.vel = vel;
    p.bars = std::move(bars);
    return p;
}

// The older four-part form: strings, bass, off-beat chords and a lead.
TrackDef four_part(double bpm, std::vector<std::vector<int>> chords, std::vector<int> list,
                   const std::string& lead) {
    // Any lead name other than these three gets the piano.
    const char* inst = lead == "accordion" ? "accordion"
                       : lead == "soft"    ? "epiano"
                       : lead == "brass"   ? "brass"
                                           : "piano";
    TrackDef t;
    t.bpm = bpm;
    t.chords = std::move(chords);
    // Bass on steps 0 and 8 alternates with chords on 4 and 12. A bass length of 6 ends each note
    // two steps before the next one.
    t.parts = {pad("strings", 0.25), notes_part("bass", "bass", {0, 8}, 6, 0.6, -12),
               notes_part("chord", "epiano", {4, 12}, 3, 0.28, 12),
               melody(inst, 0.45, 0, std::move(list))};
    return t;
}

}  // namespace

// Adds the intervals of the kind to the root, then applies the inversion. chord(43, "dom7", 1)
// starts as 43, 47, 50, 53 and returns 47, 50, 53, 55.
std::vector<int> chord(int root, const std::string& kind, int inversion) {
    static const std::map<std::string, std::vector<int>> KINDS = {
        {"maj", {0, 4, 7}},      {"min", {0, 3, 7}},      {"maj7", {0, 4, 7, 11}},
        {"min7", {0, 3, 7, 10}}, {"dom7", {0, 4, 7, 10}}, {"min9", {0, 3, 7, 10, 14}},
        {"sus", {0, 5, 7}}};
    auto it = KINDS.find(kind);
    std::vector<int> notes;
    for (int i : it != KINDS.end() ? it->second : KINDS.at("maj")) notes.push_back(root + i);
    // Each pass takes the first note and puts it at the end an octave higher. Zero or a negative
    // inversion leaves the chord as spelled; three passes on a triad raise the whole chord by an
    // octave.
    for (int i = 0; i < inversion && !notes.empty(); ++i) {
        int low = notes.front();
        notes.erase(notes.begin());
        notes.push_back(low + 12);
    }
    return notes;
}

// Each row gives keys, id prefix, held, attack and release in that order. Every number in a key
// list stands for a sample named prefix plus key, such as "inst/piano_60", so a key added here
// needs its sample. The instruments that loop while held are the ones with a fade-in.
const std::map<std::string, InstrumentDef>& instruments() {
    static const std::map<std::string, InstrumentDef> table = {
        {"piano", {{36, 48, 60, 72, 84}, "inst/piano_", false, 0, 0.35}},
        {"epiano", {{48, 60, 72}, "inst/epiano_", false, 0, 0.25}},
        {"pad", {{48, 60, 72}, "inst/pad_", true, 0.7, 1.4}},
        {"strings", {{48, 60, 72}, "inst/strings_", true, 0.18, 0.5}},
        {"accordion", {{60, 72}, "inst/accordion_", true, 0.03, 0.08}},
        {"brass", {{60, 72}, "inst/brass_", false, 0, 0.12}},
        {"bass", {{36, 48}, "inst/bass_", false, 0, 0.08}},
        {"guitar", {{48, 60}, "inst/guitar_", false, 0, 0.2}},
        {"dist", {{40, 52}, "inst/dist_", false, 0, 0.06}},
    };
    return table;
}

// The letters are the keys of the bar maps passed to beat, so a new letter in a pattern needs an
// entry here.
const std::map<char, std::string>& drums() {
    static const std::map<char, std::string> table = {
        {'k', "inst/kick"},     {'s', "inst/snare"}, {'r', "inst/rim"},   {'h', "inst/hat"},
        {'o', "inst/hat_open"}, {'c', "inst/crash"}, {'z', "inst/shaker"}};
    return table;
}

// Every entry takes up an eighth, rests included, so adding or dropping one shifts all later notes
// of that melody. When editing, keep the length at whole bars: "main" has 64 entries, and 64 / 8
// is eight bars.
const std::map<std::string, std::vector<int>>& melodies() {
    // One entry per eighth. "main" spans eight bars, the others four.
    static const std::map<std::string, std::vector<int>> table = {
        // Unhurried, a little wistful: a dorian line that climbs in its second half.
        {"main",
         {69, _,  72, 74, _,  72, 69, _,  67, _,  65, 67, 71, _,  _, _,  64, 67, _,  71, 72, _,
          74, _,  72, _,  69, _,  67, 64, _,  _,  74, _,  76, 77, _, 76, 74, _,  71, _,  67, _,
          65, 67, _,  62, 60, 64, 67, _,  71, 72, 76, _,  74, 72, _, 69, 67, _,  64, 62}},
        // Slow sighs falling back to the low A.
        {"sad", {69, _, _,  72, _,  _, 71, _, 69, _, _, _,  65, _,  62, _,
                 64, _, 68, _,  71, _, 68, _, 69, _, _, 67, _,  64, _,  57}},
        // Bright brass arpeggios over C, F and G.
        {"win", {72, 76, 79, _,  84, _,  79, _,  77, _, 81, _,  84, 81, 77, _,
                 74, 79, _,  83, _,  79, 74, 71, 72, _, 76, 79, 84, 79, _,  72}},
        // A breathless run of eighths.
        {"chase", {76, 74, 72, 74, 76, _,  76, 76, 76, 77, 79, 77, 76, 74, 72, _,
                   72, 74, 76, 77, 81, 77, 76, 74, 71, 68, 71, 74, 76, 74, 64, 68}},
        // A riff that drops an octave at the turn.
        {"rock", {64, _,  67, 64, 62, 62, 64, _, 67, _, 67, 69, 71, _,  67, _,
                  69, 72, 69, _,  67, 69, 64, _, 67, _, 62, 59, 55, 57, 52, _}},
        // A street waltz feel in a minor key.
        {"chanson", {69, _, 71, 72, _,  71, 69, _, 74, _, 72, 71, 69, _,  65, _,
                     68, _, 71, _,  74, 72, 71, _, 69, _, 64, _,  69, 71, 72, _}},
        // A hummable hook.
        {"pop", {72, _,  72, 74, 76, _, 74, _,  72, _, 69, _,  72, 74, 76, _,
                 69, 72, _,  72, 74, _, 72, 69, 67, _, 71, 74, _,  _,  65, _}},
    };
    return table;
}

const std::map<std::string, TrackDef>& tracks() {
    // A lambda called on the spot lets the table be filled with ordinary statements and still be
    // const afterwards.
    static const std::map<std::string, TrackDef> table = [] {
        // This call builds the melody table first if nothing has asked for it yet. The lookups
        // below use at(), so a misspelled melody name throws while the table is being built
        // instead of giving a silent part.
        const auto& mel = melodies();
        std::map<std::string, TrackDef> t;
        // Restates the defaults of chord() because a lambda does not take them over: C(48) is 48,
        // 52, 55.
        auto C = [](int root, const char* kind = "maj", int inv = 0) {
            return chord(root, kind, inv);
        };

        // operator[] creates the entry, and the reference is then filled in place; references into
        // a std::map stay valid as further tracks are added.
        TrackDef& intro = t["intro"];
        intro.bpm = 60;
        intro.chords = {C(45, "min"), C(41, "maj7"), C(38, "min7"), C(40, "maj")};
        // A few low notes left to ring, far apart.
        intro.parts = {
            pad("pad", 0.55, 12), pad("strings", 0.28),
            notes_part("bass", "piano", {0}, 16, 0.5, -12),
            melody("piano", 0.42, 12, {64, _, _, _, 60, _, _,  _, 65, _, _, _, _,  _, _, _,
                                       62, _, _, _, 57, _, 60, _, 59, _, _, _, 64, _, _, _})};

        // track_def falls back to this entry for unknown names, so it must stay in the table under
        // this name.
        TrackDef& main = t["main"];
        main.bpm = 78;
        main.swing = 0.2;
        main.vinyl = 0.5;
        // The inversions keep the chords close together: the lowest notes are 50, 47, 48 and 48,
        // where root positions would give 50, 43, 48 and 45.
        main.chords = {C(50, "min9"), C(43, "dom7", 1), C(48, "maj7"), C(45, "min7", 1)};
        // The second drum bar repeats the first with an extra kick on 7, snare on 15 and hat on
        // 12, so the two-bar loop sounds less mechanical.
        main.parts = {
            notes_part("chord", "epiano", {0, 7}, 6, 0.42, 12),
            notes_part("bass", "bass", {0, 10}, 5, 0.7, -12), arp("epiano", 4, 2, 0.2, 24, 0.55),
            beat(0.55, {{{'k', hits({0, 10})}, {'s', hits({4, 12})}, {'h', hits({2, 6, 10, 14})}},
                        {{'k', hits({0, 7, 10})},
                         {'s', hits({4, 12, 15})},
                         {'h', hits({2, 6, 10, 12, 14})}}})};

        TrackDef& good = t["good"];
        good.bpm = 92;
        good.swing = 0.1;
        good.chords = {C(48, "maj7"), C(45, "min7"), C(41, "maj7"), C(43, "dom7")};
        // The "main" melody is played here; the "main" track itself has no melody part.
        good.parts = {pad("strings", 0.35, 12),
                      notes_part("chord", "epiano", {0, 6, 10}, 4, 0.35, 12),
                      notes_part("bass", "bass", {0, 8}, 7, 0.6, -12),
                      melody("piano", 0.45, 0, mel.at("main")),
                      beat(0.45, {{{'k', hits({0, 8})}, {'r', hits({4, 12})}, {'z', EVEN}}})};

        TrackDef& win = t["win"];
        win.bpm = 132;
        win.chords = {C(48), C(53), C(43), C(48)};
        // The first drum bar opens with a crash and ends in a snare roll on steps 12 to 15; the
        // second has neither.
        win.parts = {
            pad("strings", 0.45, 12), notes_part("chord", "brass", {0, 6, 8, 12}, 2, 0.35),
            notes_part("bass", "bass", {0, 4, 8, 12}, 3, 0.7, -12),
            melody("brass", 0.55, 0, mel.at("win")),
            beat(0.6, {{{'k', hits({0, 4, 8, 12})},
                        {'s', hits({4, 12, 13, 14, 15})},
                        {'c', hits({0})},
                        {'h', EVEN}},
                       {{'k', hits({0, 4, 8, 12})}, {'s', hits({4, 12, 14})}, {'h', EVEN}}})};

        TrackDef& sad = t["sad"];
        sad.bpm = 64;
        // C(40) is major among minor chords: its 44 leads up by a semitone to the 45 of the next
        // chord.
        sad.chords = {C(45, "min"), C(50, "min"), C(40), C(45, "min")};
        sad.parts = {arp("piano", 2, 0, 0.3, -12, std::nullopt, {0, 2, 1, 2, 0, 2, 1, 2}),
                     melody("piano", 0.5, 0, mel.at("sad")), pad("strings", 0.14)};

        TrackDef& panic = t["panic"];
        panic.bpm = 168;
        panic.chords = {C(45, "min"), C(45, "min"), C(41), C(40)};
        // The bass steps 0, 3, 6, 8, 11, 14 are a 3-3-2 grouping played twice per bar. Shifted by
        // -24, the root 45 sounds at 21, far below the strings.
        panic.parts = {
            arp("strings", 1, 0, 0.28, 12, std::nullopt, {0, 1, 2, 1}),
            notes_part("bass", "piano", {0, 3, 6, 8, 11, 14}, 2, 0.55, -24),
            notes_part("chord", "brass", {0, 14}, 2, 0.35),
            beat(0.55, {{{'k', hits({0, 4, 8, 12})}, {'h', EVEN}, {'s', hits({12, 14})}}})};

        TrackDef& rock = t["rock"];
        rock.bpm = 152;
        // Single notes instead of triads, so no third fixes the chord as major or minor under the
        // riff.
        rock.chords = {{40}, {43}, {45}, {43}};
        // Two bass parts on the same eighths: "dist" at the written pitch and "bass" doubling it
        // an octave lower.
        rock.parts = {notes_part("bass", "dist", ALL_EVEN, 2, 0.5),
                      notes_part("bass", "bass", ALL_EVEN, 2, 0.55, -12),
                      melody("brass", 0.35, 0, mel.at("rock")),
                      beat(0.65, {{{'k', hits({0, 6, 8})}, {'s', hits({4, 12})}, {'h', EVEN}},
                                  {{'k', hits({0, 6, 8, 10})},
                                   {'s', hits({4, 12, 14, 15})},
                                   {'h', EVEN},
                                   {'c', hits({0})}}})};

        TrackDef& chanson = t["chanson"];
        chanson.bpm = 96;
        chanson.swing = 0.05;
        chanson.chords = {C(45, "min"), C(50, "min"), C(52), C(45, "min")};
        // Bass on 0 and 8 with guitar and rim on 4 and 12 gives the back-and-forth of an
        // accompanied song. The last argument sets `fifth` on the bass part.
        chanson.parts = {notes_part("bass", "bass", {0, 8}, 4, 0.6, -12, true),
                         notes_part("chord", "guitar", {4, 12}, 3, 0.35),
                         melody("accordion", 0.4, 0, mel.at("chanson")),
                         beat(0.35, {{{'k', hits({0, 8})}, {'r', hits({4, 12})}}})};

        TrackDef& pop = t["pop"];
        pop.bpm = 118;
        pop.chords = {C(48), C(45, "min"), C(41), C(43)};
        // The chords sit on 2, 6, 10 and 14, the same off-beat steps as the hat, and last a single
        // step, which keeps them clear of the kick on 0, 4, 8 and 12.
        pop.parts = {pad("pad", 0.35, 12),
                     notes_part("chord", "epiano", {2, 6, 10, 14}, 1, 0.3, 12),
                     notes_part("bass", "bass", {0, 3, 6, 8, 11, 14}, 2, 0.6, -12),
                     melody("epiano", 0.45, 12, mel.at("pop")),
                     beat(0.55, {{{'k', hits({0, 4, 8, 12})},
                                  {'s', hits({4, 12})},
                                  {'h', hits({2, 6, 10, 14})},
                                  {'z', EVEN}}})};

        TrackDef& lofi = t["lofi"];
        lofi.bpm = 82;
        lofi.swing = 0.22;
        lofi.vinyl = 0.8;
        lofi.chords = {C(53, "maj7"), C(52, "min7"), C(50, "min7"), C(48, "maj7")};
        lofi.parts = {notes_part("chord", "epiano", {0, 6, 11}, 4, 0.38),
                      notes_part("bass", "bass", {0, 7, 10}, 3, 0.65, -24),
                      arp("piano", 4, 2, 0.18, 12, 0.5),
                      beat(0.5, {{{'k', hits({0, 7, 10})}, {'s', hits({4, 12})}, {'h', EVEN}}})};

        TrackDef& shop = t["shop"];
        shop.bpm = 104;
        shop.swing = 0.1;
        // The last chord is listed twice, which keeps the progression at four entries like the
        // other tracks.
        shop.chords = {C(50, "min7"), C(43, "dom7"), C(48, "maj7"), C(48, "maj7")};
        shop.parts = {
            notes_part("chord", "guitar", {0, 3, 6, 10, 12}, 2, 0.3),
            notes_part("bass", "bass", {0, 6, 8, 14}, 3, 0.5, -12, true),
            arp("epiano", 8, 4, 0.25, 12, 0.7),
            beat(0.35, {{{'r', hits({3, 6, 11, 14})}, {'z', EVERY}, {'k', hits({0, 8})}}})};

        // Spelled out note by note, these are the chords of "panic": C(45, "min") twice, C(41) and
        // C(40). Swing and vinyl keep their defaults, since four_part does not set them.
        t["chase"] = four_part(168, {{45, 48, 52}, {45, 48, 52}, {41, 45, 48}, {40, 44, 47}},
                               mel.at("chase"), "accordion");
        return t;
    }();
    return table;
}

// The reference points into the static table, so callers may keep it.
const TrackDef& track_def(const std::string& name) {
    auto it = tracks().find(name);
    return it != tracks().end() ? it->second : tracks().at("main");
}

}  // namespace game
