#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "game/core/game.h"

namespace game {

struct LawnMasks;

// A tree of the vegetation data: a leaf source when it has a species.
struct TreeSpot {
    float x = 0.0f, z = 0.0f;
    std::string species;  // "birch", "maple", "oak", "poplar"; empty: no leaf source
    float crown_r = 3.0f;
    float h = 9.0f;
};

// A heap of leaves on the ground that a walking player kicks up.
struct LeafPile {
    float x = 0.0f, z = 0.0f, r = 0.0f;
};

// What the leaves read of the player each frame.
struct LeafWalker {
    glm::vec3 pos{0.0f};
    float hspeed = 0.0f;
    float yaw = 0.0f;  // 0 looks toward -z
    bool driving = false;
    bool dead = false;
};

// The frame's inputs from the lawn and the game.
struct LeafFrame {
    double wind_t = 0.0, wind_k = 1.0;
    glm::vec3 camera{0.0f};
    GameState state = GameState::menu;
    std::optional<LeafWalker> player;
};

struct Whirlwind {
    float x = 0.0f, z = 0.0f, r = 1.0f, top = 2.0f, t = 0.0f, dur = 5.0f;
};

// Autumn leaves ("LeafFall", a child of the lawn): a fixed number of slots recycled forever,
// drifting down from the trees near the camera, lying a while and shrinking away, carried by
// an occasional whirlwind, and kicked up by a player running through litter or walking through
// a pile. Visual only; all of it draws from its own seeded generator. With no slots, or no
// tree with a species, it has no slots and every call does nothing.
class LeafFall : public engine::Node {
public:
    enum State { FALL = 0, LAND = 1, WHIRL = 2, IDLE = 3 };
    static constexpr double MAX_DT = 0.05;
    static constexpr float SHED_RANGE = 38.0f;  // trees farther from the camera shed nothing
    static constexpr float KEEP_RANGE = 60.0f;  // leaves farther away are recycled
    static constexpr int WHIRL_LEAVES_MAX = 22;

    // `masks` must outlive the node; `world` (null: nothing drawn) too. `step_sound` plays the
    // player's own footstep in a pile (null: silent).
    LeafFall(const LawnMasks& masks, const std::vector<TreeSpot>& spots,
             std::vector<LeafPile> piles, int slots, uint64_t seed,
             engine::render::RenderWorld* world = nullptr,
             engine::render::MaterialRef material = nullptr,
             std::function<void()> step_sound = nullptr);
    ~LeafFall() override;

    void update(double dt, const LeafFrame& frame);
    // Throws one leaf from the ground at (x, z); dropped when every slot falls or whirls.
    void kick(float x, float z, float vx, float vy, float vz, bool whirl = false);
    // A whirlwind at (x, z) now (a test's command), with its leaves.
    void start_whirl(float x, float z);

    int slot_count() const { return int(_state.size()); }
    int count(State s) const;
    const std::optional<Whirlwind>& whirl() const { return _whirl; }
    double whirl_t() const { return _whirl_t; }
    State state(int i) const { return State(_state[size_t(i)]); }
    glm::vec3 position(int i) const { return _pos[size_t(i)]; }
    glm::vec3 velocity(int i) const { return _vel[size_t(i)]; }
    double time_in_state(int i) const { return _t[size_t(i)]; }
    float scale(int i) const;  // as drawn this frame
    engine::json dump() const;

    // The leaf mesh: a curved square of 0.15 m, two rows of three vertices.
    static engine::render::MeshRef make_leaf_mesh();

private:
    void _spawn_from_tree(size_t i, const glm::vec3& camera);
    void _start(size_t i, const glm::vec3& pos, const glm::vec3& vel, const std::string& species);
    int _free_slot() const;
    void _events(double dt, const LeafFrame& frame);
    void _kicks(double dt, const LeafFrame& frame);
    void _move(size_t i, double dt, const LeafFrame& frame, float wx, float wz, float w);
    void _draw(size_t i);
    float _rest_y(float x, float z) const;

    const LawnMasks& _masks;
    std::vector<TreeSpot> _trees;  // with a species only
    std::vector<LeafPile> _piles;
    engine::Rng _rng;
    std::vector<glm::vec3> _pos, _vel, _rot, _spin;
    std::vector<int> _state;
    std::vector<double> _t, _life;
    std::vector<float> _phase, _scale, _drawn;
    std::optional<Whirlwind> _whirl;
    double _whirl_t = 0.0;
    double _kick_t = 0.0;
    engine::render::RenderWorld* _world;
    engine::render::MultiMeshId _mm;
    std::function<void()> _step_sound;
};

}  // namespace game
