#pragma once
// The people of the game and their dog, as model assets.
#include <string>
#include <vector>

#include "clips.h"
#include "engine/assets/model_asset.h"
#include "motion.h"
#include "rig.h"

namespace chargen {

// What one person looks like and wears. Material names are the library's people rows where
// they fit (skin, coat, jeans, beanie, beard, suit, shirt, tie, hair, shoe, tshirt) and other
// rows of the library for the rest, so the game's materials replace them one for one.
struct Look {
    std::string id;  // "hobo", "biz", "town_ded", ...
    Proportions body;
    Style style;
    float belly = 0.0f;
    std::string top = "tshirt", sleeve, pants = "jeans", shoe = "shoe", hair = "hair";
    std::string hat;      // "beanie", "cap", "scarf" or ""
    std::string hat_mat;  // its material
    bool beard = false, moustache = false, long_coat = false, skirt = false, tie = false;
    bool vest = false, stripes = false, broom = false, briefcase = false, bun = false;
    std::string beard_mat = "beard";
    bool client_face = false;       // the three moods instead of the ten face shapes
    std::string kind = "resident";  // "mover", "client" or "resident"
    ClipSet clips;
};

std::vector<Look> all_people();
struct Built {
    engine::assets::ModelAsset asset;
    float walk_speed = 0.0f, run_speed = 0.0f;  // measured from the clips
};
Built build_person(const Look& look);
engine::assets::ModelAsset build_dog();

// The ten face shapes of the people, in blend shape order.
extern const std::vector<std::string> FACE_SHAPES;

}  // namespace chargen
