#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/physics/physics_types.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "game/props/prop_env.h"

namespace engine {
class Rng;
namespace physics {
class PhysicsWorld;
}
}  // namespace engine

namespace game {

// What a burst takes beside its `ShardSpec`: the shards' size factor and their density.
struct ShardExtra {
    float scale = 1.0f;
    float density = 800.0f;  // kg per m³
};

// Pooled shards and debris ("Shards", `shards` of the hub). Everything that breaks bursts into
// small flat tetrahedra drawn by two instanced meshes of the render world, one opaque and one
// of glass, with room for `CAP` shards each. Only the newest `MAX_DYNAMIC` shards have a
// physics body (debris group); older ones freeze where they lie and stay visible until their
// slot is needed again: a full pool takes the slot of its oldest shard. Shards are not
// replicated.
//
// The render world and the physics world (null: shards never move and freeze at once) must
// outlive the system, which owns its instanced meshes and its bodies.
class ShardSystem : public engine::Node, public ShardSpawner {
public:
    static constexpr int CAP = 420;
    static constexpr int MAX_DYNAMIC = 50;
    static constexpr double MAX_AGE = 7.0;    // s a body lives at most
    static constexpr double SLEEP_AGE = 1.2;  // s after which a sleeping body freezes
    static constexpr float KILL_Y = -20.0f;   // below this a shard frees its slot
    static constexpr const char* GLASS_COLOR = "#d7eaf0";
    static constexpr const char* OPAQUE_COLOR = "#ffffff";
    enum Pool { OPAQUE = 0, GLASS = 1 };

    ShardSystem(engine::render::RenderWorld& world, engine::physics::PhysicsWorld* physics,
                engine::Rng& rng);
    ~ShardSystem() override;

    // A burst of spec.n shards (n <= 0: none; more than the pool holds: the pool's worth).
    void spawn(const ShardSpec& spec) override { spawn(spec, ShardExtra{}); }
    void spawn(const ShardSpec& spec, const ShardExtra& extra);
    // Every fixed step, before the fire.
    void update(double dt);

    // Queries.
    struct Shard {
        Pool pool = OPAQUE;
        int slot = 0;
        engine::physics::BodyId body = engine::physics::BodyId::none;  // none once frozen
        glm::vec3 size{0.0f};
        double age = 0.0;
        glm::vec4 color{1.0f};  // linear
    };
    const std::vector<Shard>& shards() const { return _list; }  // oldest first
    int live_count() const { return int(_list.size()); }
    int dynamic_count() const { return _dynamic; }
    int used_slots(Pool pool) const { return _pools[pool].used; }
    int free_slots(Pool pool) const { return int(_pools[pool].free.size()); }
    engine::render::MultiMeshId multimesh(Pool pool) const { return _pools[pool].mm; }
    glm::mat4 instance_transform(Pool pool, int slot) const;
    engine::json dump() const;

    // The shard mesh: a tetrahedron flattened to 0.55 of its height, flat-shaded.
    static engine::render::MeshRef make_mesh();
    // The hex colour with its HSV value moved by dv and clamped to 0..1, as sRGB.
    static glm::vec3 shift_value(const glm::vec3& srgb, float dv);

private:
    struct PoolData {
        engine::render::MultiMeshId mm;
        int used = 0;           // slots ever used (the drawn count)
        std::vector<int> free;  // slots given back
    };
    int _take_slot(Pool pool);
    void _place(const Shard& s);
    void _freeze(Shard& s);
    void _kill(size_t index);
    float _r(float a, float b);

    engine::render::RenderWorld& _world;
    engine::physics::PhysicsWorld* _physics;
    engine::Rng& _rng;
    std::array<PoolData, 2> _pools;
    std::vector<Shard> _list;
    int _dynamic = 0;
};

}  // namespace game
