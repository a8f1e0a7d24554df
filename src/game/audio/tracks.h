#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

// A sampled instrument: the keys recorded, the id prefix ("inst/piano_" + key), whether the
// sample loops while the note is held, and its fade-in and stop fade in seconds.
struct InstrumentDef {
    std::vector<int> keys;
    const char* prefix;
    bool held = false;
    double attack = 0.0;
    double release = 0.1;
};

constexpr int REST = 0;  // a rest in a melody list

struct TrackPart {
    std::string type;  // "pad", "chord", "bass", "arp", "melody", "drums"
    std::string inst;
    double vel = 0.5;
    int oct = 0;
    std::vector<int> steps;  // chord, bass
    double len = 1.0;        // chord, bass: steps
    bool fifth = false;      // bass
    int every = 4, from = 0;
    std::optional<double> prob;
    std::vector<int> pattern{0, 1, 2, 3, 2, 1};
    std::vector<int> notes;                         // melody: one entry per eighth
    std::vector<std::map<char, std::string>> bars;  // drums: letter -> 16 steps
};

struct TrackDef {
    double bpm = 100.0;
    double swing = 0.0;
    std::optional<double> vinyl;
    std::vector<std::vector<int>> chords;
    std::vector<TrackPart> parts;
};

// The chord of a root, kind ("maj", "min", "maj7", "min7", "dom7", "min9", "sus"; others
// are "maj") and inversion.
std::vector<int> chord(int root, const std::string& kind = "maj", int inversion = 0);

const std::map<std::string, InstrumentDef>& instruments();
const std::map<char, std::string>& drums();  // pattern letter -> sample id
const std::map<std::string, TrackDef>& tracks();
// The melody lists that several tracks share, by name.
const std::map<std::string, std::vector<int>>& melodies();
// The definition of a name; an unknown name gives "main".
const TrackDef& track_def(const std::string& name);

}  // namespace game
