#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/object.h"
#include "game/objects/fixture.h"
#include "game/player/player_services.h"
#include "game/props/prop_env.h"
#include "game/systems/fire_system.h"

namespace engine {
class Node3D;
class StateDump;
namespace assets {
class ModelNode;
}
}  // namespace engine

namespace game {

struct PropEnv;

// The laid carpet: a cloth of 17 by 12 points joined by links that drops from 0.35 m onto the
// floor, settles there in 3.5 s of simulated time and then lies still. It is a fixture made at
// run time, listed in the hub as "carpet_cloth" and under the world key "carpet"; at most one
// exists (making one disposes the carpet the world key names). Its mesh and its interaction
// area live under the world root of the environment until `dispose`; the object itself is
// held by a `CarpetKeeper`. The environment must outlive it.
class CarpetCloth : public Fixture, public HasCenter, public FloorBurnable {
public:
    static constexpr const char* FIXTURE_ID = "carpet_cloth";
    static constexpr const char* WORLD_KEY = "carpet";
    static constexpr const char* ITEM_ID = "carpet";
    static constexpr int NX = 17;  // points along the width (local x)
    static constexpr int NZ = 12;  // and along the depth (local z)
    static constexpr int POINTS = NX * NZ;
    static constexpr float WIDTH = 2.0f;  // metres
    static constexpr float DEPTH = 1.4f;
    static constexpr float DROP = 0.35f;         // height the cloth starts above the floor
    static constexpr float FLOOR_LIFT = 0.008f;  // the cloth rests this far above the floor
    static constexpr float DAMPING = 0.96f;      // velocity kept per step
    static constexpr float SLIDE_KEEP = 0.3f;    // horizontal motion kept on the floor
    static constexpr int PASSES = 4;             // relaxation passes per step
    static constexpr double SETTLE_TIME = 3.5;   // seconds of simulation, then still for good
    static constexpr double BURN_TIME = 12.0;    // seconds of burning before it is charred
    static constexpr double MAX_STEP = 1.0 / 60.0;

    struct Link {
        int a, b;
        float rest;
    };

    // Lays a carpet at the floor point `center`, turned by `yaw` about the vertical; the
    // random lift of each point comes from the environment's generator.
    CarpetCloth(PropEnv& env, const glm::vec3& center, float yaw, bool charred = false);
    ~CarpetCloth() override;

    // Fixture hooks: a prompt, "use" to roll it up, and the burning hooks.
    uint32_t hooks() const override { return GET_PROMPT | INTERACT | IGNITE; }
    std::vector<PromptEntry> get_prompt() override;
    // "use" with empty hands: the carpet becomes a prop in the player's hands; true. Any
    // other kind, full hands, or a disposed carpet: false, nothing changes.
    bool interact(const std::string& kind) override;
    void ignite() override;  // nothing when charred or already burning
    void extinguish() override;
    void update(double step) override;
    // Out of the world: the mesh and the area go, the hub forgets it. Twice: harmless.
    void dispose();

    // Queries.
    glm::vec3 center() const override { return _center; }
    bool is_charred() const override { return charred; }
    bool is_burning() const override { return burning > 0.0; }
    bool is_active() const { return _active; }
    bool is_disposed() const { return _disposed; }
    double sim_time() const { return _sim_t; }
    std::optional<std::string> room() const;  // the room 0.1 m above the centre
    const std::vector<glm::vec3>& points() const { return _p; }
    const std::vector<Link>& links() const { return _links; }
    const engine::render::MeshRef& mesh() const { return _mesh; }
    float floor_height() const { return _center.y + FLOOR_LIFT; }
    float lowest_point() const;
    engine::json state_json() const override;

    float yaw = 0.0f;
    bool charred = false;
    double burning = 0.0;  // seconds burning; 0: not burning

private:
    void _build_points();
    void _build_links();
    void _build_mesh();
    void _build_area();
    void _simulate(double step);
    void _burn(double step);
    void _char();
    void _write();

    PropEnv& _penv;
    glm::vec3 _center{0.0f};
    std::vector<glm::vec3> _p, _prev;
    std::vector<glm::vec2> _uv;
    std::vector<uint32_t> _tris;
    std::vector<Link> _links;
    double _sim_t = 0.0;
    bool _active = true;
    bool _disposed = false;
    engine::render::MeshRef _mesh;
    engine::WeakRef<engine::assets::ModelNode> _node;
    engine::WeakRef<engine::Node3D> _area_node;
    engine::physics::BodyId _area = engine::physics::BodyId::none;
};

// Holds the one laid carpet and steps it; the main scene makes one beside the props'
// environment (which must outlive it) and steps it after the fixtures of the world.
class CarpetKeeper : public engine::Object, public CarpetLayer {
public:
    explicit CarpetKeeper(PropEnv& env) : _env(env) {}
    ~CarpetKeeper() override;

    // Lays a new carpet; the one laid before is disposed.
    CarpetCloth* lay(const glm::vec3& center, float yaw, bool charred = false);
    void lay_carpet(const glm::vec3& floor_point, float yaw, bool charred) override {
        lay(floor_point, yaw, charred);
    }
    // Steps the laid carpet and frees the disposed ones (never inside their own calls).
    void update(double step);
    CarpetCloth* current() const;  // null when none is laid
    // The state dump section "carpet": null while none is laid.
    void add_dump_section(engine::StateDump& dump);
    engine::json dump() const;

private:
    PropEnv& _env;
    std::unique_ptr<CarpetCloth> _carpet;
    std::vector<std::unique_ptr<CarpetCloth>> _gone;
};

}  // namespace game
