/*
 * Builds the player's surroundings from real game services and a few small doubles, and drives
 * them by hand. World owns it all: step() moves the clock, runs the scene's fixed step, the
 * physics and a frame, then clears the one-frame input. A ray asked of WorldSpace goes to the
 * physics world and comes back with the scene node of the box it hit. BoxProp enters itself in the
 * hub and the physics world and leaves them in its destructor, so boxes must go before both. The
 * usual order is floors, spawn(), boxes and input, then step() or seconds().
 */
#pragma once
// A small headless world for the player's tests: a physics world with floors, walls, stairs
// and a platform, a ray space over it, the hub and its services, the pockets, the picker and
// a player in a scene tree, stepped by a clock the test advances.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/node3d.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"
#include "game/core/settings.h"
#include "game/fakes.h"
#include "game/net/net.h"
#include "game/player/carry_prop.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_services.h"
#include "game/temp_dir.h"

namespace player_test {

namespace ph = engine::physics;

// Ray casts of the game over the physics world; body ids are the physics ids.
class WorldSpace : public game::RaySpace {
public:
    explicit WorldSpace(ph::PhysicsWorld& w) : world(w) {}
    ph::PhysicsWorld& world;
    // Here add_box() alone fills this, so a ray that hits a floor or a wall gives a hit without a
    // collider.
    std::map<uint64_t, engine::Node*> nodes;

    std::optional<game::SpaceHit> cast_ray(const glm::vec3& origin, const glm::vec3& dir,
                                           float max_dist, uint32_t mask,
                                           std::span<const uint64_t> exclude,
                                           bool hit_areas) const override {
        ph::RayQuery q;
        q.from = origin;
        // Takes dir as a unit vector; a longer one would reach beyond max_dist.
        q.to = origin + dir * max_dist;
        q.mask = mask;
        for (uint64_t e : exclude) q.exclude.push_back(ph::BodyId(uint32_t(e)));
        q.hit_areas = hit_areas;
        auto h = world.ray_cast(q);
        if (!h) return std::nullopt;
        game::SpaceHit s;
        s.body_id = uint64_t(h->body);
        auto it = nodes.find(s.body_id);
        if (it != nodes.end()) s.collider = engine::WeakRef<engine::Node>(it->second);
        s.shape = h->shape;
        s.point = h->point;
        s.normal = h->normal;
        s.distance = h->distance;
        s.is_area = h->is_area;
        s.layer = world.layer(h->body);
        return s;
    }
};

// A physical box prop: what the real prop class does for the player, in a few lines.
class BoxProp : public engine::Node3D, public game::PropLike, public game::CarryProp {
public:
    BoxProp(ph::PhysicsWorld& w, game::Game& g, game::ItemDef d, const glm::vec3& at)
        : engine::Node3D("Box"), world(w), game(g), def(std::move(d)) {
        ph::BodyDesc b;
        b.motion = ph::Motion::dynamic;
        b.transform.position = at;
        // Reads def because d has been moved from. Shapes take half sizes, so a 0.4 m box passes
        // 0.2.
        glm::vec3 s = def.size_or(glm::vec3(0.4f));
        b.shapes.push_back(ph::ShapeDesc::box(s * 0.5f));
        // A dynamic body needs mass, so a definition with 0 kg still gets 0.01.
        b.mass = std::max(0.01f, def.mass);
        b.layer = game::Phys::PROP;
        b.mask = game::Phys::group("prop")->mask;
        b.settings.can_sleep = false;
        body = w.add_body(b);
        g.add_prop(*this);
    }
    ~BoxProp() override {
        game.remove_prop(*this);
        world.remove_body(body);
    }
    ph::PhysicsWorld& world;
    game::Game& game;
    game::ItemDef def;
    ph::BodyId body;
    // The class itself sets only removed; the other three are switches for a test to set, read
    // back through the CarryProp methods.
    bool removed = false, destroyed = false, frozen = false, puppet = false;
    int soft_releases = 0;
    game::PropImpact imp;
    std::vector<std::string> hits;

    glm::vec3 position() const { return world.transform(body).position; }
    glm::vec3 velocity() const { return world.linear_velocity(body); }

    engine::Object& prop_object() override { return *this; }
    std::string prop_kind() const override { return def.kind; }
    std::string prop_task() const override { return def.task; }
    bool prop_removed() const override { return removed; }
    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT; }
    std::vector<game::PromptEntry> get_prompt() override { return {{"E", "take"}, {"R", "spin"}}; }
    bool interact(const std::string& kind) override {
        // Two prompts are offered but only "use" does something. Without a player the answer is
        // false; with one, it is whatever try_pick_up() says.
        if (kind != "use") return false;
        auto* p = game.get<game::Player>(game::Slot::player);
        return p && p->try_pick_up(this);
    }
    void on_hit(double dmg, const glm::vec3&, const glm::vec3&, const std::string& kind) override {
        // Kept as text with six decimals: kind punch and damage 12 give punch:12.000000.
        hits.push_back(kind + ":" + std::to_string(dmg));
    }

    game::PropLike& carry_like() override { return *this; }
    engine::Object& carry_object() override { return *this; }
    engine::Node* carry_node() override { return this; }
    const game::ItemDef* carry_def() const override { return &def; }
    ph::BodyId carry_body() const override { return body; }
    bool is_removed() const override { return removed; }
    bool is_destroyed() const override { return destroyed; }
    bool is_frozen() const override { return frozen; }
    bool is_puppet() const override { return puppet; }
    std::string display_name() const override { return def.id; }
    game::ItemRecord to_item() const override { return {def.id, engine::json::object()}; }
    void remove() override {
        // The flag goes first and the node last: queue_free() leaves the object in being for now,
        // so whoever still points to it can ask is_removed().
        removed = true;
        game.remove_prop(*this);
        world.remove_body(body);
        queue_free();
    }
    void set_held(bool on) override {
        // When held, the box changes its collision group and loses its gravity, so it does not
        // pull down on whatever moves it; on release both come back. The settings are read,
        // changed and written whole, which keeps can_sleep off.
        auto g = game::Phys::group(on ? "held" : "prop");
        world.set_collision(body, g->layer, g->mask);
        ph::BodySettings s = world.settings(body);
        s.gravity_scale = on ? 0.0f : 1.0f;
        world.set_settings(body, s);
    }
    void soft_release() override { ++soft_releases; }
    game::PropImpact& impact() override { return imp; }
};

// The HUD's side of the player: messages, flashes, the death panel and the hold mark.
class TestHud : public engine::Object, public game::HudSink, public game::PlayerHud {
public:
    std::vector<std::string> toasts, says, flashes;
    int deaths_shown = 0, deaths_hidden = 0;
    bool charging = false;
    void say(const std::string& t, const std::string&, double) override { says.push_back(t); }
    void toast(const std::string& t, const std::string& kind) override {
        toasts.push_back(kind + ":" + t);
    }
    void flash(const std::string& kind, double s) override {
        flashes.push_back(kind + ":" + std::to_string(s));
    }
    void show_death(const std::string&) override { ++deaths_shown; }
    void hide_death() override { ++deaths_hidden; }
    void set_charging(bool on) override { charging = on; }
    std::string item_name(const game::ItemRecord& r) const override { return "name:" + r.def_id; }
};

inline game::ItemDef item(const std::string& id, float mass, glm::vec3 size = glm::vec3(0.4f),
                          bool drag = false, bool pocket = false) {
    game::ItemDef d;
    d.id = id;
    d.mass = mass;
    d.size = size;
    if (drag) d.carry = "drag";
    d.pocket = pocket;
    return d;
}

// Spawns pocket items back as boxes in the world.
class BoxSpawner : public game::PropSpawner {
public:
    std::function<BoxProp*(const game::ItemRecord&, const glm::vec3&)> make;
    game::CarryProp* spawn_from_item(const game::ItemRecord& it, const glm::vec3& at,
                                     double) override {
        // An empty make spawns nothing; World's constructor fills it.
        return make ? make(it, at) : nullptr;
    }
};

class World {
public:
    static constexpr double H = 1.0 / 60.0;

    // Members go in reverse order of declaration, so without this the hub would be destroyed
    // before tree_ptr, and a BoxProp still in the tree would call remove_prop on a dead hub.
    ~World() {
        // The scene (the player, the props) leaves before the physics world and the hub.
        tree_ptr.reset();
    }
    World() {
        // Each service takes those made before it: files feed settings, settings feed input, and
        // the hub feeds the net and the picker. The temporary folder keeps real user files out of
        // the tests.
        files = std::make_unique<engine::Files>(dir.path(), dir.path() / "user");
        settings = std::make_unique<game::Settings>(*files, game::DeviceFacts{});
        game = std::make_unique<game::Game>(&tree, nullptr);
        net = std::make_unique<game::Net>(*game);
        inp = std::make_unique<game::Inp>(*settings);
        // There is no window to capture the mouse, so this answers yes in its place.
        inp->set_capture_source([] { return true; });
        inv = std::make_unique<game::Inventory>(&audio);
        picker = std::make_unique<game::Interact>(*game);
        game->set(game::Slot::inventory, inv.get());
        game->set(game::Slot::interact, picker.get());
        game->set(game::Slot::hud, &hud);
        game->set_space(nullptr, &space);
        game->state = "playing";
        main = tree.root()->make_child<engine::Node3D>("Main");
        game->set(game::Slot::world_root, main);
        // The lambda reads pocket_mass at each spawn, not here, so a test can change it before an
        // item is dropped.
        spawner.make = [this](const game::ItemRecord& it, const glm::vec3& at) {
            return add_box(item(it.def_id, pocket_mass, glm::vec3(0.2f), false, true), at);
        };
    }

    // A fixed box given by its bounds.
    ph::BodyId solid(const glm::vec3& lo, const glm::vec3& hi, ph::Motion m = ph::Motion::fixed) {
        ph::BodyDesc b;
        b.motion = m;
        // Centre and half sizes come from the two corners, lo below hi: the ground's y from -1 to
        // 0 gives centre -0.5 and half 0.5, with its top at 0.
        b.transform.position = (lo + hi) * 0.5f;
        b.shapes.push_back(ph::ShapeDesc::box((hi - lo) * 0.5f));
        b.layer = game::Phys::WORLD;
        b.mask = 0xFFFF;
        return physics.add_body(b);
    }
    void ground() { solid({-40, -1, -40}, {40, 0, 40}); }

    game::Player& spawn(const glm::vec3& at, float yaw) {
        game::PlayerEnv env{*game, *net, *inp, physics, rng};
        env.settings = settings.get();
        env.sounds = &audio;
        env.spawner = &spawner;
        player = main->make_child<game::Player>(env);
        tree.frame(0.0);  // the camera joins the scene after the set-up
        // Placed only after that frame, then levelled so that a test starts with a horizontal
        // view. The player member points to the last one spawned.
        player->teleport(at, yaw);
        player->pitch = 0.0f;
        return *player;
    }

    BoxProp* add_box(game::ItemDef d, const glm::vec3& at) {
        BoxProp* b = main->make_child<BoxProp>(physics, *game, std::move(d), at);
        space.nodes[uint64_t(b->body)] = b;
        return b;
    }

    // One fixed step and one frame of the same length; presses last for that frame only.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Time moves first so that the rest sees the new value, and the input is cleared last
            // so that the fixed step and the frame both see it. After press("Space") and step(2),
            // only the first step has the press; down and mbtn stay until let go.
            game->time += H;
            tree.fixed_step(H);
            physics.step(H);
            tree.frame(H);
            inp->pressed.clear();
            inp->clicked.clear();
            inp->released.clear();
            inp->mouse = {};
        }
    }
    // Rounds to the nearest step, since a quotient such as 89.9999 would lose one if cut off; 1.5
    // s are 90 steps.
    void seconds(double s) { step(int(std::lround(s / H))); }
    void press(const std::string& code) { inp->pressed.insert(code); }
    void hold(const std::string& code, bool on = true) {
        if (on)
            inp->down.insert(code);
        else
            inp->down.erase(code);
    }
    // The clicked mark lasts one step, mbtn until unclick(), which in turn marks released for one
    // step.
    void click(int b) {
        inp->clicked.insert(b);
        inp->mbtn.insert(b);
    }
    void unclick(int b) {
        inp->mbtn.erase(b);
        inp->released.insert(b);
    }

    TempDir dir;
    // The order of these members matters: physics must be built before space, and tree_ptr before
    // tree, because the later ones refer to them.
    ph::PhysicsWorld physics;
    std::unique_ptr<engine::SceneTree> tree_ptr = std::make_unique<engine::SceneTree>();
    engine::SceneTree& tree = *tree_ptr;
    WorldSpace space{physics};
    // A fixed seed makes each run draw the same numbers.
    engine::Rng rng{7};
    fakes::FakeAudio audio;
    TestHud hud;
    BoxSpawner spawner;
    float pocket_mass = 1.0f;
    std::unique_ptr<engine::Files> files;
    std::unique_ptr<game::Settings> settings;
    std::unique_ptr<game::Game> game;
    std::unique_ptr<game::Net> net;
    std::unique_ptr<game::Inp> inp;
    std::unique_ptr<game::Inventory> inv;
    std::unique_ptr<game::Interact> picker;
    engine::Node3D* main = nullptr;
    game::Player* player = nullptr;
};

}  // namespace player_test
