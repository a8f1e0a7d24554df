#pragma once
#include <map>
#include <string>

#include "engine/render/image.h"
#include "engine/render/mesh_data.h"

namespace game {

// The caches of the procedural truck and its cab interior: one per program (the App owns
// it, alive across scene reloads), so every truck built in a run shares its materials and
// wheel meshes. The first entry made under a key is the one every later request gets.
// Tests make their own and clear it.
class TruckStore {
public:
    std::map<std::string, engine::render::MaterialRef> mats;      // the truck's, by key
    std::map<std::string, engine::render::MeshRef> lathes;        // by lathe key and sign
    int lamp_n = 0;                                               // lamps numbered by the build
    std::map<std::string, engine::render::MaterialRef> cab_mats;  // the cab interior's
    engine::render::CpuTextureRef drops;                          // rain on the windscreen

    void clear() {
        mats.clear();
        lathes.clear();
        lamp_n = 0;
        cab_mats.clear();
        drops.reset();
    }
};

}  // namespace game
