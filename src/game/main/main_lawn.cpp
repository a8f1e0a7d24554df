/*
 * Ties the general lawn to the running game. lawn_env() fills a VegetationEnv with callbacks that
 * read the player, the townspeople and the sun at the moment they are called, and the constructor
 * hands it to the Vegetation base. attach() then adds a dump section and three commands, whose
 * handlers check their JSON before they touch the lawn.
 */
#include "game/main/main_lawn.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/scene/node3d.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/npc/town_sim.h"
#include "game/player/player.h"

namespace game {

namespace js = engine::js;

namespace {

// The leaves draw from their own generator, so the game's seeded draws stay as they were.
constexpr uint64_t LEAF_SEED_SALT = 0x1eaf5eedull;

// The callbacks are used after this call returns, so they capture pointers to the hub and the
// audio service and no local by reference. Both services must outlive the lawn.
VegetationEnv lawn_env(Services& s, engine::Node3D* sun) {
    VegetationEnv env{s.game, s.settings, s.app.files()};
    env.render = &s.app.render_world();
    env.draws = s.app.renderer() != nullptr;
    // The XOR derives a second seed without drawing from the app's generator; equal app seeds
    // still give equal lawn seeds.
    env.seed = s.app.rng().seed() ^ LEAF_SEED_SALT;
    Game* g = &s.game;
    env.player = [g]() -> std::optional<LawnWalker> {
        const Player* p = g->get<Player>(Slot::player);
        if (!p) return std::nullopt;
        LawnWalker w;
        w.pos = p->pos;
        w.feet_vis = p->feet_vis;
        w.hspeed = p->hspeed;
        w.yaw = p->yaw;
        w.running = p->running;
        w.crouching = p->crouching;
        w.driving = p->driving;
        w.cinematic_hide = p->cinematic_hide;
        w.dead = p->dead;
        return w;
    };
    env.people = [g]() {
        std::vector<LawnPerson> out;
        const TownSim* town = g->get<TownSim>(Slot::town);
        if (!town) return out;
        for (engine::Node* v : town->views()) {
            // A view that is not a 3D node or is out of the tree is left out, while a hidden one
            // stays in the list with shown set to false.
            auto* n = dynamic_cast<engine::Node3D*>(v);
            if (!n || !n->is_inside_tree()) continue;
            LawnPerson p;
            p.key = n;
            p.pos = n->global_position();
            p.shown = n->is_visible_in_tree();
            out.push_back(p);
        }
        return out;
    };
    Audio* audio = &s.audio;
    env.step_sound = [audio] {
        audio->play("step", engine::json{{"surface", "grass"}, {"vol", 0.3}});
    };
    // The sun is a scene node that can go before the callback is called, hence the weak reference.
    // A null sun and a freed one both give nullopt.
    engine::WeakRef<engine::Node3D> sun_ref(sun);
    env.sun = [sun_ref]() -> std::optional<glm::vec3> {
        const engine::Node3D* n = sun_ref.get();
        if (!n) return std::nullopt;
        return glm::normalize(glm::vec3(n->global_transform()[2]));  // its backward axis
    };
    return env;
}

// Accepts exactly two finite numbers within 100000 of the origin: [3, -4.5] passes, while [3], [3,
// "4"] and [200000, 0] give nullopt.
std::optional<glm::vec2> xz(const engine::json& r) {
    const engine::json& p = js::get(r, "pos");
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return std::nullopt;
    const glm::vec2 v(p[0].get<float>(), p[1].get<float>());
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::abs(v.x) > 1e5f || std::abs(v.y) > 1e5f)
        return std::nullopt;
    return v;
}

}  // namespace

MainLawn::MainLawn(Services& s, engine::Node3D* sun) : Vegetation(lawn_env(s, sun)) {}

void MainLawn::attach(engine::App& app) {
    app.dump().add_section(
        "lawn",
        [this] {
            engine::json j = dump();
            j["queries"] = _queries;
            return j;
        },
        this);
    // The handlers hold a weak reference instead of this, so a command that arrives after the lawn
    // is gone logs a warning and returns false.
    engine::WeakRef<MainLawn> self(this);
    // {"cmd": "lawn_query", "pos": [x, z]}: the five answers there, appended to "queries".
    app.register_command("lawn_query", [self](const engine::json& r) {
        MainLawn* l = self.get();
        auto p = xz(r);
        if (!l || !p) {
            log_warn("lawn", "lawn_query: \"pos\" must be [x, z]");
            return false;
        }
        l->_queries.push_back(l->query(p->x, p->y));
        return true;
    });
    // {"cmd": "lawn_stamp", "pos": [x, z], "r": 0.5, "k": 1}: presses the grass there.
    app.register_command("lawn_stamp", [self](const engine::json& r) {
        MainLawn* l = self.get();
        auto p = xz(r);
        const double rad = js::num(r, "r", 0.5), k = js::num(r, "k", 1.0);
        // The ranges are written as negated tests so that NaN, which fails every comparison, is
        // refused as well. A radius of 0 is refused and 50 accepted; k may be exactly 0 or 1.
        if (!l || !p || !(rad > 0.0 && rad <= 50.0) || !(k >= 0.0 && k <= 1.0)) {
            log_warn("lawn",
                     "lawn_stamp: needs \"pos\" [x, z], \"r\" in (0, 50] and \"k\" in [0, 1]");
            return false;
        }
        l->stamp(p->x, p->y, float(rad), float(k));
        return true;
    });
    // {"cmd": "whirl", "pos": [x, z]}: a whirlwind there now.
    app.register_command("whirl", [self](const engine::json& r) {
        MainLawn* l = self.get();
        auto p = xz(r);
        if (!l || !p || !l->leaves()) {
            log_warn("lawn", "whirl: needs a lawn with leaves and \"pos\" [x, z]");
            return false;
        }
        l->leaves()->start_whirl(p->x, p->y);
        return true;
    });
}

}  // namespace game
