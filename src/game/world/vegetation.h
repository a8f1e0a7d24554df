#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "game/world/lawn_masks.h"
#include "game/world/leaf_fall.h"
#include "game/world/trample_map.h"

namespace engine {
class Files;
}

namespace game {

class Game;
class Settings;

// One row of the grass configuration, by quality.
struct LawnCfg {
    std::string name;
    int tufts = 0, segs = 0;
    float r_near = 0.0f;
    int cards = 0;
    float r_far = 0.0f;
    bool wind_simple = false;
    int fall = 0;

    // The row of `quality` ("medium" for a name not in the table); in mobile mode the tufts
    // take 0.35, the cards 0.45 and the leaf slots 0.4 of it, truncated.
    static LawnCfg of(const std::string& quality, bool mobile);
    engine::json to_json() const;
};

// What the lawn reads of the player each frame.
struct LawnWalker {
    glm::vec3 pos{0.0f}, feet_vis{0.0f};
    float hspeed = 0.0f;
    float yaw = 0.0f;
    bool running = false, crouching = false;
    bool driving = false, cinematic_hide = false, dead = false;
};

// A person of the yard as the lawn sees it; `key` names it from frame to frame.
struct LawnPerson {
    const void* key = nullptr;
    glm::vec3 pos{0.0f};
    bool shown = true;
    bool lying = false;
    bool dog = false;
};

// What the lawn is built with. Every callback may be null (no player, no people, silence,
// the default sun).
struct VegetationEnv {
    Game& game;
    Settings& settings;
    const engine::Files& files;
    engine::render::RenderWorld* render = nullptr;  // null: nothing drawn
    // False when nothing will ever draw (headless): the leaves still move, as the dump shows
    // them, but hand the render world nothing.
    bool draws = true;
    uint64_t seed = 1;  // the falling leaves' own generator
    std::function<std::optional<LawnWalker>()> player;
    std::function<std::vector<LawnPerson>()> people;
    std::function<void()> step_sound;               // the player's own footstep, in a pile
    std::function<std::optional<glm::vec3>()> sun;  // unit, toward the sun
};

// The grass layers as they stand (dumped and tested).
struct GrassLayer {
    std::string name;
    int n = 0;  // base instance count
    float tile = 0.0f, r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, r3 = 0.0f, hmin = 0.0f, hmax = 0.0f,
          width = 0.0f;
    bool cards = false;
    std::vector<glm::vec4> placement;  // the CPU copy: (tile x, tile z, angle, rnd)
    engine::render::MaterialRef material;
    engine::render::MultiMeshId mm;
    int drawn = 0;
    bool visible = true;
};

// The lawn ("Vegetation", `lawn` of the hub): the grass field around the camera, the trees,
// bushes and plants of "data/vegetation.json", the trample map with its pushers, the falling
// leaves, and the ground queries over the lawn rectangle. Visual apart from the queries: no
// collision, no game state. A missing or malformed data file, or a missing mask, leaves it
// unbuilt (one log line): no grass, no sets, no leaves, and the queries answer as outside.
class Vegetation : public engine::Node {
public:
    static constexpr const char* DIR = "assets/vegetation/";
    static constexpr const char* DATA = "data/vegetation.json";
    static constexpr float RANGE_M = 80.0f;  // the visibility range of the sets without shadows
    static constexpr uint64_t GRASS_SEED = 31337;
    static constexpr uint64_t TUFT_SEED = 11;

    explicit Vegetation(VegetationEnv env);
    ~Vegetation() override;

    // Builds everything in order and registers as `lawn` in the hub as its last step (when
    // built). False, with one log line, when the data or a mask is missing.
    bool build();
    void frame_update(double dt) override;
    // The frame's work with an explicit camera position and forward direction (none: the frame
    // ends after the wind clock), as the frame step runs it.
    void step(double dt, const std::optional<glm::vec3>& camera, const glm::vec3& forward);

    // Queries.
    bool built() const { return _built; }
    static bool inside(float x, float z) { return LawnMasks::inside(x, z); }
    float ground_y(float x, float z) const { return _masks.ground_y(x, z); }
    float density(float x, float z) const { return _masks.density(x, z); }
    int kind_at(float x, float z) const { return _masks.kind_at(x, z); }
    float litter_at(float x, float z) const { return _masks.litter_at(x, z); }
    std::string surface_at(float x, float z) const { return _masks.surface_at(x, z); }
    const LawnMasks& masks() const { return _masks; }

    // The density factor for both grass layers: k <= 0 hides them; below 1 draws the first
    // round(n k) instances (at least 1); above 1 draws all, with D = min(1.25, k).
    void set_density(double k);
    double density_param() const { return _d; }
    // The factor the settings ask for now ("grassDensity", else the preset's "grassK").
    double density_factor() const;
    void stamp(float x, float z, float r, float k, float mx = 0.0f, float mz = 0.0f) {
        _trample.stamp(x, z, r, k, mx, mz);
    }

    // A vegetation material from its description; `extra` switches come first ("atlas" for
    // the leaves). One that sways is listed for the wind.
    engine::render::MaterialRef make_material(const engine::json& desc,
                                              const std::vector<std::string>& extra = {});

    const LawnCfg& cfg() const { return _cfg; }
    const std::vector<GrassLayer>& layers() const { return _layers; }
    const TrampleMap& trample() const { return _trample; }
    const std::array<Pusher, TrampleMap::SLOTS>& push() const { return _push; }
    LeafFall* leaves() { return _leaves; }
    double wind_t() const { return _wind_t; }
    double wind_k() const { return _wind_k; }
    const std::vector<TreeSpot>& spots() const { return _spots; }

    // The five answers at a point ("ground_y", "density", "kind", "litter", "surface").
    engine::json query(float x, float z) const;
    // Blades of a layer that pass the keep test, and those also shown (fade and view test),
    // for a camera at `cam` looking along `fwd`.
    std::pair<int, int> kept_shown(const GrassLayer& layer, const glm::vec3& cam,
                                   const glm::vec3& fwd) const;
    engine::json dump() const;

private:
    struct SetInfo {
        std::string name;
        int instances = 0;
        bool shadow = false;
        float range = 0.0f;
        engine::render::MultiMeshId mm;
    };
    struct PersonMark {
        glm::vec3 last{0.0f};
        bool has_last = false;
        double acc = 0.0;
    };

    bool _load_data(std::string& error);
    void _build_sets(const engine::json& inst);
    void _build_grass();
    void _gather_pushers(double dt, const glm::vec3& camera);
    bool _on_ground(const glm::vec3& p) const;
    engine::render::CpuTextureRef _texture(const std::string& name, bool srgb);

    VegetationEnv _env;
    bool _built = false;
    LawnCfg _cfg;
    LawnMasks _masks;
    std::vector<TreeSpot> _spots;
    std::vector<LeafPile> _piles;
    std::vector<SetInfo> _sets;
    std::vector<GrassLayer> _layers;
    std::vector<engine::render::MaterialRef> _wind_mats;
    std::map<std::string, engine::render::CpuTextureRef> _textures;
    TrampleMap _trample;
    std::array<Pusher, TrampleMap::SLOTS> _push{};
    float _step_acc = 0.0f;
    bool _player_was_on = false;
    std::map<const void*, PersonMark> _marks;
    LeafFall* _leaves = nullptr;
    double _d = 1.0;
    double _wind_t = 0.0, _wind_k = 0.85;
    glm::vec3 _camera{0.0f}, _forward{0.0f, 0.0f, -1.0f};
};

}  // namespace game
