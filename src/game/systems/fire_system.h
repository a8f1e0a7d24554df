#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "game/player/player_services.h"
#include "game/props/prop_env.h"
#include "game/systems/sim_env.h"

namespace engine {
class StateDump;
}

namespace game {

class FX;
class Prop;
class SoundHandle;
class WaterSystem;

// One point of the fire grid on the flat's floor. Shared by reference: the events
// "fire:node" and "fire:out" carry it.
class FireNode : public engine::Object {
public:
    float x = 0, z = 0;
    std::string room;
    double fire = 0;     // 0..1, 0 not burning
    double fuel = 0.75;  // 1.0 in the kitchen
    bool burnt = false;  // out of fuel: never burns again
    double burn_t = 0;   // seconds burnt in all
    std::vector<int> n;  // neighbours, indices into the node list
    bool soot = false;
    glm::vec3 pos{0.0f};  // where the flames rise
    int index = 0;
};

// Something laid on the floor that burns (the carpet cloth under the world key "carpet").
class FloorBurnable {
public:
    virtual glm::vec3 center() const = 0;
    virtual bool is_charred() const = 0;
    virtual bool is_burning() const = 0;
    virtual void ignite() = 0;
    virtual void extinguish() = 0;

protected:
    ~FloorBurnable() = default;
};

// Fire in the flat: a fixed grid of points on the floor that catch, spread to their
// neighbours (never through a wall: a link needs a free ray between the two points), burn out,
// leave soot, fill the ceiling with smoke, light the room, hurt the player, set flammable
// props and the carpet alight and drive the smoke detector. Wet rooms neither catch nor keep
// burning; the extinguisher puts it out in a cone. A node named "Fire" (the hub's `fire`);
// the grid is built once the world's colliders can be ray-tested, through the hub's space.
// On a network client it only shows what the host sends, and passes its own ignitions and
// sprays on. Points off the flat, non-finite input and out-of-range strengths are ignored
// or clamped.
class FireSystem : public engine::Node, public FireTarget, public FireHeat {
public:
    static constexpr float STEP = 0.7f;
    static constexpr float REACH = 1.5f * STEP;
    static constexpr float FLOOR_Y = 6.0f;
    static constexpr float RAY_Y = 6.5f;
    static constexpr double SMOKE_MAX = 0.75;

    explicit FireSystem(SimEnv env);
    ~FireSystem() override;

    // The grid, its links, the soot decals, the haze and the light; once.
    void build();

    // The node nearest to a point on the flat's floor, or null.
    FireNode* nearest(const glm::vec3& p);
    // Lights the nearest node at that strength (0..1); false off the grid, on a burnt node or
    // in a wet room.
    bool ignite(const glm::vec3& p, double strength = 0.4);
    // A hot spot (a burning prop, the carpet, the toaster) warming the floor below it.
    void heat_at(const glm::vec3& p, double dt) override;
    // Puts out what lies in the cone; the number of nodes and props it reached.
    int extinguish_cone(const glm::vec3& origin, const glm::vec3& dir, double range,
                        double cos_angle, double power, double dt) override;

    void update(double dt);

    bool is_built() const { return _built; }
    double total() const { return _total; }
    int burnt_count() const { return _burnt_count; }
    double smoke() const { return _smoke; }
    const std::vector<std::unique_ptr<FireNode>>& nodes() const { return _nodes; }
    int burning_count() const;
    double light_energy() const { return _light_energy; }
    // For the network applier on clients.
    void set_smoke(double s);
    void set_burnt_count(int n) { _burnt_count = std::max(_burnt_count, n); }
    void net_soot(FireNode& node) { _soot(node); }  // lays its decal once and counts it

    // "burning", "total", "smoke", "soot", "nodes".
    engine::json dump_state() const;
    void add_dump_section(engine::StateDump& dump);

private:
    void _soot(FireNode& node);
    bool _simulates() const;
    bool _blocked(const glm::vec3& from, const glm::vec3& to) const;
    double _wet(const std::string& room) const;
    void _burn_nodes(double dt, bool sim, double& sum, glm::vec2& centre);
    void _spread(double dt, bool sim);
    void _light_props(double dt, bool sim, double sum);
    void _show(double dt, const glm::vec2& centre);
    void _drive_detector();
    void _emit(const char* name, FireNode& node);
    FX* _fx() const;

    SimEnv _env;
    std::vector<std::unique_ptr<FireNode>> _nodes;
    bool _built = false;
    double _total = 0.0;
    double _smoke = 0.0;
    int _burnt_count = 0;
    double _spread_t = 0.0;
    double _props_t = 0.0;
    double _light_energy = 0.0;
    engine::render::MultiMeshId _decals;
    engine::render::MeshInstanceId _haze;
    engine::render::MaterialRef _haze_mat;
    engine::render::LightId _light;
    std::shared_ptr<SoundHandle> _loop;
};

}  // namespace game
