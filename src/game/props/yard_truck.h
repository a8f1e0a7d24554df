#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/math.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/world/cargo_doors.h"

namespace game {

class Prop;
struct PropEnv;

// A box of the parked truck's stand-in collision (used when the world's collider data has
// none for it), in yard coordinates. The drivable truck's bed reads the world's table into
// its own `TruckCollider` instead.
struct StandInBox {
    glm::vec3 center;
    glm::vec3 half;
};

// The moving firm's truck parked in the yard: spawns the day's cargo on its bed and behind
// it, owns the rear doors of the parked truck model, and offers the prompt to open or close
// them. The node stands at the world origin and is never moved, so its positions are yard
// coordinates.
class YardTruck : public engine::Node3D, public Interactable {
public:
    struct CargoRow {
        const char* id;
        float x, height, z, yaw;
    };
    // The items on the bed (height above the bed floor), in spawn order. Seen from the ramp:
    // the hall's, the wardrobe's and a kitchen box (the books on it) along the right wall, the
    // table and the TV along the left one, and across the far end the sofa facing the ramp,
    // the other kitchen box on its seat and the carpet between its back and the front wall.
    // An aisle 0.95 m wide runs from the ramp to the sofa, inside the narrower of the truck
    // boxes the game knows (2.23 m between the walls).
    static constexpr std::array<CargoRow, 10> CARGO{{
        {"sofa", 0.0f, 0.45f, -8.1f, engine::pi<float>},
        {"carpet", 0.0f, 0.17f, -7.495f, 0.0f},
        {"table", 0.775f, 0.25f, -11.02f, engine::pi<float> / 2},
        {"tv", 0.9f, 0.38f, -9.7f, engine::pi<float> / 2},
        {"box_hall1", -0.8f, 0.24f, -11.2f, 0.0f},
        {"box_hall2", -0.8f, 0.66f, -11.2f, 0.0f},
        {"box_kitchen1", -0.35f, 0.65f, -8.3f, 0.0f},
        {"books", -0.825f, 0.6f, -9.4f, 0.0f},
        {"box_ward1", -0.8f, 0.27f, -10.3f, 0.0f},
        {"box_kitchen2", -0.825f, 0.24f, -9.4f, 0.0f},
    }};
    // The items on the ground behind the truck (height above the ground). The lamp and the
    // paintings stand ahead and to the left of the player's spawn, clear of its body, so the
    // first frame of the day shows them whole.
    static constexpr std::array<CargoRow, 5> GROUND{{
        {"vase", -1.9f, 0.25f, -13.4f, 0.0f},
        {"flower", -2.4f, 0.42f, -13.9f, 0.0f},
        {"lamp", 4.2f, 0.78f, -12.9f, 0.0f},
        {"painting_bears", 2.9f, 0.32f, -13.3f, 0.0f},
        {"painting_herring", 3.8f, 0.27f, -13.9f, 0.0f},
    }};
    static constexpr double CARGO_SAFE_SECS = 3.0;
    // The aimable box over the rear opening.
    static constexpr glm::vec3 HIT_HALF{1.1f, 0.9f, 0.15f};

    // `env` spawns the cargo and holds the physics world; it must outlive the node.
    explicit YardTruck(PropEnv& env);
    ~YardTruck() override;

    void frame_update(double dt) override;

    // Spawns the bed rows, then (unless `only_cargo`) the ground rows; each prop made takes
    // no impact damage for its first 3 s. Rows whose item is undefined are skipped (the
    // spawn has logged them). Returns the props made, in order.
    std::vector<Prop*> load_cargo(bool only_cargo = false);

    // Takes the door controller of a truck model placed under this node and makes the cargo
    // gate body and the hit area. Once.
    void setup_model(std::unique_ptr<CargoDoors> doors);
    CargoDoors* doors() const { return _doors.get(); }

    // For tests without the world's collider data: the parked truck's colliders (bed floor,
    // walls, roof, cab, chassis) as static world bodies. Once. The game's truck is the
    // procedural model (`TruckModel`) on the world's colliders.
    void build_stand_in();
    static std::vector<StandInBox> stand_in_colliders();

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;

    engine::physics::BodyId hit_area() const { return _hit_area; }
    engine::physics::BodyId gate() const { return _gate; }

private:
    PropEnv& _env;
    std::unique_ptr<CargoDoors> _doors;
    engine::physics::BodyId _gate{};
    engine::physics::BodyId _hit_area{};
    engine::Node3D* _hit_node = nullptr;
    std::vector<engine::physics::BodyId> _bodies;  // stand-in colliders
};

}  // namespace game
