#pragma once
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"
#include "engine/scene/node3d.h"
#include "game/player/item_record.h"

namespace engine {
class Rng;
}

namespace game {

class Player;

// The first-person hand model: a child of the player's camera named "Viewmodel", holding a
// procedural right hand (palm, curled fingers, thumb, wrist) in a jacket sleeve gripping the
// active pocket item's model at the lower right of the view: by the item's "handle" node
// when it has one, else by its right side. It sways with the mouse, bobs with the steps,
// lifts a can while drinking, moves while a tool works and draws back from a wall close
// ahead. The renderer draws `hand_mesh()` at the "Hand" child and whatever the item model
// factory made under the holder; nothing shows without an item or when its model is empty.
class Viewmodel : public engine::Node3D {
public:
    static constexpr glm::vec3 REST{0.2f, -0.18f, -0.36f};  // camera space

    // Makes an item's model node at a size in metres, or null when the item has none (then
    // nothing is shown). The real factory loads the item's model file.
    using ModelFactory =
        std::function<std::unique_ptr<engine::Node3D>(const std::string& item_id, float size)>;
    // Gives an item's model the look its state calls for, as it has in the world (a loaded
    // roller's sleeve in its paint); the props' looks supply it. None: models show as made.
    using ModelLook = std::function<void(engine::Node3D& model, const ItemRecord& item)>;

    Viewmodel();

    // The shared procedural mesh of the hand and forearm (built once per process on first use;
    // plain data, never changed afterwards).
    static engine::render::MeshRef hand_mesh();

    void set_model_factory(ModelFactory f) { _factory = std::move(f); }
    void set_model_look(ModelLook f) { _look = std::move(f); }
    // Shows that item (none: only hides the model).
    void set_item(ItemRecordRef record);
    // Places the model every frame from the owner's state and this frame's mouse motion.
    void update_vm(double dt, const Player& owner, float mouse_dx, float mouse_dy,
                   engine::Rng& rng);

    ItemRecordRef item;
    engine::WeakRef<engine::Node3D> holder;  // the item's model node, or none
    engine::WeakRef<engine::Node3D> hand;
    float sway_x = 0.0f, sway_y = 0.0f;
    float use = 0.0f;
    // Free distance before the eye (set by the owner each frame); nearer than half a metre
    // the hand draws back and down so that the item never pokes into a wall.
    float wall_room = 1.0f;
    float pull = 0.0f;

private:
    ModelFactory _factory;
    ModelLook _look;
};

}  // namespace game
