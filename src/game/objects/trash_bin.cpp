/*
 * Runs a bin that pays out its find some time after the use. interact spends one rummage, sets
 * busy and schedules finish_rummage, which clears busy and throws out either a prop or the cat at
 * find_point. The cat is moved by a ticker of its own, so it needs nothing more from the bin once
 * it has been spawned.
 */
#include "game/objects/trash_bin.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/mesh_builder.h"
#include "engine/scene/node3d.h"
#include "game/core/game.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/props/prop.h"

namespace game {

namespace render = engine::render;

void TrashBin::_init_fixture() {
    _group = N("group");
    if (!_group) log_warn("fixtures", "%s: the trash bin has no group node", id.c_str());
    // A negative count in the record is read as an empty bin.
    left = std::max(0, int(engine::js::integer(d, "left", 0)));
}

std::vector<PromptEntry> TrashBin::get_prompt() {
    return {P("E", t(left > 0 ? "prompt.rummage" : "prompt.rummageEmpty"))};
}

glm::vec3 TrashBin::find_point() const {
    auto* g = dynamic_cast<const engine::Node3D*>(_group);
    if (!g) return glm::vec3(0.0f, 1.3f, 0.8f);
    const glm::mat4& m = g->global_transform();
    // Column 2 of the transform is the node's z axis in the world. Dropping its y keeps the throw
    // level, and an axis pointing straight up or down falls back to +z. An unturned bin at (2, 0,
    // 5) gives (2, 1.3, 5.8).
    glm::vec3 fwd = glm::vec3(m[2]);
    fwd.y = 0.0f;
    fwd = glm::length(fwd) > 1e-6f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    return glm::vec3(m[3]) + glm::vec3(0.0f, 1.3f, 0.0f) + fwd * 0.8f;
}

bool TrashBin::interact(const std::string& kind) {
    // While busy a second use is refused, so two rummages never overlap and only one callback is
    // pending.
    if (kind != "use" || busy) return false;
    Game* g = _env.game;
    if (left <= 0) {
        if (g) g->say(t("jokes.trashEmpty"));
        return true;
    }
    busy = true;
    // The rummage is spent at the start, so it counts even if nothing comes out at the end.
    --left;
    snd("rummage", {{"pos", U::to_json(wpos(_group))}});
    if (g) {
        if (auto* p = g->get<Player>(Slot::player)) p->shake(0.15f);
        g->after(this, RUMMAGE_TIME, [this] { finish_rummage(); });
    } else {
        // Without a hub there is no timer: the rummage ends at once, which clears busy again.
        finish_rummage();
    }
    return true;
}

void TrashBin::finish_rummage() {
    // Cleared before the early returns below, since otherwise a rummage without a find would lock
    // the bin for good.
    busy = false;
    Game* g = _env.game;
    if (!g || !_env.props) return;
    engine::Rng& rng = _env.props->rng;
    const glm::vec3 at = find_point();
    // The flag lives in the hub's world table, so all bins share one cat. A missing key reads as
    // not found yet.
    auto found = g->world.find("catFound");
    bool cat_found = found != g->world.end() && found->second.as_bool();
    if (!cat_found && rng.chance(CAT_CHANCE)) {
        // Set before the spawn, so the cat is used up even when spawn_cat returns null.
        g->world["catFound"] = Var(true);
        spawn_cat(*g, _env.props->mats, at, rng, _env.audio);
        g->say(t("jokes.cat"));
        return;
    }
    const char* item = JUNK[size_t(rng.range_int(0, int(JUNK.size()) - 1))];
    PropSpawnOpts opts;
    opts.velocity = glm::vec3(U::rand(rng, -0.5, 0.5), 2.0f, U::rand(rng, -0.5, 0.5));
    Prop* prop = nullptr;
    {
        // The guard's scope ends right after the spawn, so the toast and the event below run
        // outside it.
        ExplicitSpawn spawn(_env.props->net);
        prop = Prop::spawn(*_env.props, item, at, opts);
    }
    if (!prop) return;  // the spawner logged it
    g->toast(t("notify.found", {{"item", prop->display_name()}}));
    g->emit_event("trash:found", Var(std::string(item)));
}

namespace {

// The position is relative to the cat's node, so the parts follow when the root moves or turns.
// The part is returned for the caller to scale or rotate.
engine::assets::ModelNode* cat_part(engine::Node3D& cat, const char* name, render::MeshSurface s,
                                    const render::MaterialRef& mat, const glm::vec3& pos) {
    auto* n =
        cat.make_child<engine::assets::ModelNode>(name, render::make_mesh(std::move(s), mat, name));
    n->set_position(pos);
    return n;
}

}  // namespace

engine::Node3D* TrashBin::spawn_cat(Game& game, MatsStore& mats, const glm::vec3& pos,
                                    engine::Rng& rng, SoundSink* sounds) {
    auto* root = game.get<engine::Node>(Slot::world_root);
    if (!root) return nullptr;
    render::MaterialRef mat = Mats::get_mat(mats, "orangePaint");
    auto* cat = root->make_child<engine::Node3D>("Cat");
    cat->set_position(pos);
    cat_part(*cat, "body", render::make_sphere(0.12f, 12, 6), mat, glm::vec3(0))
        ->set_scale({1.6f, 0.8f, 0.8f});
    cat_part(*cat, "head", render::make_sphere(0.08f, 12, 6), mat, {0.2f, 0.08f, 0.0f});
    cat_part(*cat, "ear_l", render::make_box({0.03f, 0.05f, 0.02f}), mat, {0.22f, 0.16f, 0.04f});
    cat_part(*cat, "ear_r", render::make_box({0.03f, 0.05f, 0.02f}), mat, {0.22f, 0.16f, -0.04f});
    cat_part(*cat, "tail", render::make_cylinder(0.015f, 0.015f, 0.25f, 8), mat,
             {-0.24f, 0.1f, 0.0f})
        ->set_rotation(glm::angleAxis(0.8f, glm::vec3(0, 0, 1)));
    if (sounds) sounds->play("meow", {{"pos", U::to_json(pos)}});
    float a = float(rng.range(0.0, 6.283185307179586));
    glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
    // Its +x along the run: a turn about y by atan2(-z, x).
    cat->set_rotation(glm::angleAxis(std::atan2(-dir.z, dir.x), glm::vec3(0, 1, 0)));
    struct Run {
        double age = 0.0;
        float vy = 3.0f;
        float ground = 0.0f;  // the height before the bounce
    };
    // Shared, because the ticker goes on using this state after the function has returned.
    auto run = std::make_shared<Run>();
    run->ground = pos.y;
    engine::WeakRef<engine::Node3D> ref(cat);
    game.add_ticker(cat, [ref, run, dir](double dt) {
        // The weak reference covers a cat removed by something else before its 4 s are up.
        engine::Node3D* c = ref.get();
        if (!c) return false;
        run->age += dt;
        if (run->age > 4.0) {
            c->queue_free();
            return false;
        }
        run->vy -= float(9.8 * dt);
        glm::vec3 p = c->position();
        p += dir * float(5.0 * dt);
        // The leap starts at 3 m/s upwards and peaks about 0.46 m above pos. The height then falls
        // until it is held at 0.1, however negative vy grows.
        run->ground = std::max(0.1f, run->ground + run->vy * float(dt));
        // The running bob of up to 2 cm is added only to the shown position. Were it stored in
        // ground, it would pile up from step to step.
        p.y = run->ground + std::abs(std::sin(18.0f * float(run->age))) * 0.02f;
        c->set_position(p);
        return true;
    });
    return cat;
}

}  // namespace game
