#pragma once
// How items with behaviour look: the parts of their models that are recoloured (the paint
// buckets' lid, band and label, the roller's sleeve, the TV's screen), the torn sofa fabric
// and the laid carpet's rug. The generated materials are drawn once per materials store and
// entered into it under their names, so a world that brings its own material of that name
// keeps it.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/mesh_data.h"

namespace engine {
class Node3D;
namespace assets {
class ModelNode;
}
}  // namespace engine

namespace game {

class Game;
class MatsStore;
class Prop;
struct ItemRecord;

class ItemLooks {
public:
    static constexpr const char* ROLLER_DRY = "#f0ede4";
    static constexpr const char* LABEL_INK = "#1a1a1a";
    // The laid carpet's rug. The world's own "carpet" material is the entrance doormat's flat
    // colour, so the rug has a name of its own.
    static constexpr const char* CARPET_MAT = "carpetRug";
    // The sofa's torn fabric, stages 1 to 3. The world's "fabricTorn" materials are the flat
    // colours of the old sofa in the yard, so the slashed ones have a name of their own.
    static constexpr const char* TORN_MAT = "sofaTorn";

    // The hex of a paint colour id while the hub has a paint simulation, else white.
    static std::string paint_hex(const Game& game, const std::string& color);

    // The meshes of the prop whose local bounds measure about w by h (within the tolerances)
    // and, when max_depth > 0, less than that deep.
    static std::vector<engine::assets::ModelNode*> meshes_sized(const Prop& p, float w, float tw,
                                                                float h, float th,
                                                                float max_depth = 0.0f);
    // The bucket's lid and band in its colour and its printed label.
    static void bucket_label(Prop& p);
    // The roller's sleeve in the loaded colour, or its dry colour.
    static void roller_color(Prop& p);
    // The colour its sleeve shows for a roller's state: the paint's while it holds some (a
    // colour id and an amount above 0) and `has_paint` (the hub has a paint simulation), else
    // ROLLER_DRY.
    static std::string roller_hex(const engine::json& state, bool has_paint);
    // The sleeves among these meshes (local bounds about 0.21 by 0.076) take a plain material
    // of that colour, marked "keepMat". Used on world props and on the model in the hand.
    static void paint_sleeves(const std::vector<engine::assets::ModelNode*>& meshes,
                              const std::string& hex);
    // An item's model in the hand: a loaded roller shows its paint on the sleeve, as it does
    // lying in the world (whether or not the hub has a paint simulation); other items keep
    // the look they were made with.
    static void held_look(engine::Node3D& model, const ItemRecord& item);
    // Every surface of a "fabric..." model material takes the torn fabric of the stage.
    static void tear_mat(Prop& p, int stage);

    // TORN_MAT + stage: the sofa's fabric slashed open, more at each stage.
    static engine::render::MaterialRef torn_fabric(MatsStore& mats, int stage);
    // The woven rug with its border and medallion (CARPET_MAT).
    static engine::render::MaterialRef carpet(MatsStore& mats);

    // ASCII and Cyrillic letters in upper case; anything else unchanged.
    static std::string upper(const std::string& utf8);
};

}  // namespace game
