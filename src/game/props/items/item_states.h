#pragma once
// The states the item families keep on their props (`ext` of `Prop`). Raw mesh pointers
// name meshes of the prop's own visual, which lives as long as the prop.
#include <memory>

#include "engine/render/mesh_data.h"
#include "game/audio/sound_handle.h"
#include "game/core/tex.h"
#include "game/props/items/item_behaviour.h"
#include "game/world/lamp_pool.h"

namespace engine::assets {
class ModelNode;
}

namespace game {

// A lamp: its bulb mesh (null: the model has none, the light follows the prop) and its
// record in the lamp pool (null without a pool).
struct LampState : ItemBehaviourState {
    engine::assets::ModelNode* bulb = nullptr;
    LampRef lamp;
};

// A radio: its playing loop while it is on (null when off or silent).
struct RadioState : ItemBehaviourState {
    SoundHandleRef music;
};

// A TV: its animated picture, the screen's material and emission energy, the seconds since
// the picture was last drawn, and the seconds of smoke left after it broke.
struct TvState : ItemBehaviourState {
    std::shared_ptr<Tex::Screen> screen;
    engine::render::MaterialRef screen_mat;
    float screen_energy = 0.0f;
    double acc = 0.0;
    double smoke_t = 0.0;
};

// A bucket of water: its water mesh (null: the model has none).
struct WaterBucketState : ItemBehaviourState {
    engine::assets::ModelNode* water = nullptr;
};

}  // namespace game
