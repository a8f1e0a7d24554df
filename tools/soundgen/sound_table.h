#pragma once
// The table of every sound the generator writes: manifest id, the manifest entry's fields and
// the recipe that synthesises each variant.
#include <functional>
#include <string>
#include <vector>

#include "dsp.h"

namespace soundgen {

// One synthesised variant: mono, or stereo when `right` is not empty.
struct Sound {
    dsp::Mono left;
    dsp::Mono right;

    Sound() = default;
    Sound(dsp::Mono m) : left(std::move(m)) {}  // NOLINT: a mono buffer is a sound
    Sound(dsp::Mono l, dsp::Mono r) : left(std::move(l)), right(std::move(r)) {}
    bool stereo() const { return !right.empty(); }
};

// How a finished variant is levelled: to a peak, or to an RMS (continuous beds and loops),
// never above -1.5 dBFS in either case.
enum class Level { peak, rms };

// A recipe gets a generator seeded from the id and the variant, and the variant index.
using Recipe = std::function<Sound(dsp::Rng& rng, int variant)>;

struct SoundDef {
    std::string id;  // manifest id, also the file path under assets/audio/ogg/
    std::string cat = "sfx";
    int variants = 1;
    bool loop = false;
    double vol = 1.0;    // the entry's linear gain
    double ref = 1.5;    // reference-distance factor
    double pitch = 0.0;  // random rate spread
    Level level = Level::peak;
    double level_db = -2.0;  // peak or RMS target in dBFS
    Recipe make;

    // Chainable setters for the family files.
    SoundDef& n(int count) { return variants = count, *this; }
    SoundDef& in(const char* category) { return cat = category, *this; }
    SoundDef& looped() { return loop = true, *this; }
    SoundDef& gain(double v) { return vol = v, *this; }
    SoundDef& reference(double r) { return ref = r, *this; }
    SoundDef& spread(double p) { return pitch = p, *this; }
    SoundDef& rms_level(double db) { return level = Level::rms, level_db = db, *this; }
    SoundDef& peak_level(double db) { return level = Level::peak, level_db = db, *this; }
};

// The definitions in the order they were added.
class SoundTable {
public:
    SoundDef& add(std::string id, Recipe make) {
        _defs.push_back(SoundDef{.id = std::move(id), .make = std::move(make)});
        return _defs.back();
    }
    const std::vector<SoundDef>& defs() const { return _defs; }

private:
    std::vector<SoundDef> _defs;
};

// Each family registers its sounds.
void add_impacts(SoundTable& t);
void add_steps(SoundTable& t);
void add_doors(SoundTable& t);
void add_household(SoundTable& t);
void add_foley(SoundTable& t);
void add_voice(SoundTable& t);
void add_ui(SoundTable& t);
void add_ambience(SoundTable& t);
void add_vehicles(SoundTable& t);
void add_music(SoundTable& t);

// The whole table, in a fixed order.
SoundTable build_table();

// File names of a definition's variants, relative to assets/audio/ogg/ and without ".ogg":
// the id alone for one variant, else id_1, id_2...
std::vector<std::string> variant_files(const SoundDef& d);

}  // namespace soundgen
