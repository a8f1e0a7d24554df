// Pose evaluation and CPU skinning of a crowd: 12 characters of 65 bones each, walking
// with an upper-body one-shot on top, advanced at 60 Hz. Reports the cost of one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skinning.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/assets/test_character.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/core/item_defs.h"
#include "game/player/char_animator.h"
#include "game/player/hobo_body.h"

using namespace engine;

namespace {

constexpr int CHARACTERS = 12;
constexpr double DT = 1.0 / 60.0;

// The pointers in players, skeletons and meshes lead into the trees that roots owns, so they hold
// only while roots keeps its nodes. players[i] and skeletons[i] belong to the same character, but
// meshes takes two entries per character, 24 for the crowd, and must not be indexed by character.
struct Crowd {
    assets::ModelAsset asset;
    std::vector<std::unique_ptr<Node3D>> roots;
    std::vector<anim::AnimationPlayer*> players;
    std::vector<anim::Skeleton*> skeletons;
    std::vector<assets::ModelNode*> meshes;

    explicit Crowd(int segments) {
        asset = assets::build_test_character({.fingers = true, .segments = segments});
        for (int i = 0; i < CHARACTERS; ++i) {
            roots.push_back(assets::instantiate_model(asset));
            Node3D* r = roots.back().get();
            auto* p = r->find_child_of_type<anim::AnimationPlayer>();
            p->play("walk", 0.0f);
            // The mask root is set up here once, before poses() plays its first one-shot on UPPER.
            p->set_layer_mask_root(anim::AnimationPlayer::UPPER, "mixamorigSpine1");
            // Character i starts 0.05 * i seconds into the walk, from 0 for the first to 0.55 for
            // the twelfth.
            p->advance(0.05 * i);  // out of step with each other
            players.push_back(p);
            skeletons.push_back(r->find_child_of_type<anim::Skeleton>());
            // The cast gives null for a node of another type, and the loops over meshes use the
            // entries unchecked, so the test character must have both names as model nodes.
            for (const char* n : {"Body", "Head"})
                meshes.push_back(dynamic_cast<assets::ModelNode*>(r->find_child(n)));
        }
    }
    // Character i waves when frame + 17 * i is a multiple of 120: character 0 on frames 0 and 120,
    // character 1 on frame 103, character 7 on frame 1. The twelve offsets all differ modulo 120,
    // so no two waves start on the same frame. Each player advances before its own skeleton
    // updates.
    void poses(int frame) {
        for (size_t i = 0; i < players.size(); ++i) {
            // Now and then a wave on the upper body, cross-fading in and out.
            if ((frame + int(i) * 17) % 120 == 0)
                players[i]->play_one_shot("wave", 0.25f, 1.0f, anim::AnimationPlayer::UPPER);
            players[i]->advance(DT);
            skeletons[i]->update_pose(DT);
        }
    }
};

void BM_pose_12_characters(benchmark::State& state) {
    Crowd crowd(1);
    int frame = 0;
    for (auto _ : state) {
        crowd.poses(frame++);
        // These getters are called inside the timed loop, so any work they do on demand is part of
        // the figure.
        for (anim::Skeleton* s : crowd.skeletons)
            benchmark::DoNotOptimize(s->global_poses().data());
        for (assets::ModelNode* m : crowd.meshes)
            benchmark::DoNotOptimize(m->joint_matrices().data());
    }
    state.counters["bones"] = double(crowd.skeletons[0]->bone_count());
}

void BM_pose_and_cpu_skin_12_characters(benchmark::State& state) {
    Crowd crowd(int(state.range(0)));
    size_t verts = 0;
    for (assets::ModelNode* m : crowd.meshes)
        for (const auto& s : m->mesh()->surfaces) verts += s.positions.size();
    // Both buffers live outside the loop, so their capacity can serve later surfaces and frames.
    std::vector<glm::vec3> pos, nrm;
    int frame = 0;
    for (auto _ : state) {
        crowd.poses(frame++);
        for (assets::ModelNode* m : crowd.meshes)
            for (const auto& s : m->mesh()->surfaces) {
                anim::skin_surface(s, m->joint_matrices(), m->blend_shape_weights(), pos, &nrm);
                benchmark::DoNotOptimize(pos.data());
            }
    }
    // The integer division loses nothing, as all characters are instances of one asset and have
    // equal vertex counts.
    state.counters["verts_per_char"] = double(verts / CHARACTERS);
}

// The game's own people: the mover's body (animator, emotes, kick and backpack), the client
// and the eight residents (two of them on a shared model) on their animators, walking with
// one-shots now and then; per frame the animators, modifiers, poses and CPU skinning.
struct People {
    SceneTree tree;
    Files files{VALMORA_GAME_DIR, "/tmp"};
    game::ItemDefsStore defs;
    double now = 0.0;
    game::PlayerLike owner;
    game::HoboBody* mover = nullptr;
    std::vector<std::unique_ptr<game::CharAnimator>> anims;
    std::vector<assets::ModelNode*> meshes;

    People() {
        game::ItemDefs::load_defs(defs, files);
        auto clock = [this] { return now; };
        auto b = std::make_unique<game::HoboBody>(game::BodyEnv{files, &defs, clock},
                                                  [this] { return owner; });
        mover = static_cast<game::HoboBody*>(tree.root()->add_child(std::move(b)));
        // Each entry is loaded and added on its own, so a repeated name still gets its own node
        // and animator.
        const char* models[] = {"biz",          "town_ded",    "town_mama",
                                "town_dvornik", "town_pacan",  "town_babka",
                                "town_muzhik",  "town_muzhik", "town_pacan"};
        for (const char* m : models) {
            auto n = assets::load_model_scene(
                files.game_path(std::string("assets/characters/") + m + ".glb"));
            Node3D* r = static_cast<Node3D*>(tree.root()->add_child(std::move(n)));
            anims.push_back(std::make_unique<game::CharAnimator>(r, clock));
        }
        // This runs after the last add_child, since a model added later would be missing from
        // meshes and never be skinned.
        collect(*tree.root());
        // The owner callback copies owner when it is called, so a speed set after the body was
        // built still reaches it.
        owner.hspeed = 3.1f;
    }
    void collect(Node& n) {
        if (auto* m = dynamic_cast<assets::ModelNode*>(&n); m && m->is_skinned())
            meshes.push_back(m);
        for (const auto& c : n.children()) collect(*c);
    }
    // The clock moves first, so triggers read this frame's time, and the tree steps last, after
    // all requests are in. On frame 180 both punch and kick fall due (180 % 90 is 0, 180 % 150 is
    // 30), and punch is triggered first.
    void frame(int f) {
        now += DT;
        if (f % 90 == 0) mover->trigger("punch");
        if (f % 240 == 60) mover->emote("wave");
        if (f % 150 == 30) mover->trigger("kick");
        mover->update_body(DT);
        for (size_t i = 0; i < anims.size(); ++i) {
            if ((f + int(i) * 23) % 200 == 0) anims[i]->trigger("hit", i % 2 == 0);
            // Indices 0, 3 and 6 stand idle and the other six walk.
            anims[i]->set_loco(i % 3 == 0 ? "idle" : "walk", 1.0f);
        }
        tree.frame(DT);
    }
};

void BM_people_animate_pose_and_skin(benchmark::State& state) {
    People p;
    std::vector<glm::vec3> pos, nrm;
    int f = 0;
    size_t verts = 0;
    for (assets::ModelNode* m : p.meshes)
        for (const auto& s : m->mesh()->surfaces) verts += s.positions.size();
    for (auto _ : state) {
        p.frame(f++);
        for (assets::ModelNode* m : p.meshes)
            for (const auto& s : m->mesh()->surfaces) {
                anim::skin_surface(s, m->joint_matrices(), m->blend_shape_weights(), pos, &nrm);
                benchmark::DoNotOptimize(pos.data());
            }
    }
    state.counters["people"] = double(1 + p.anims.size());
    state.counters["verts"] = double(verts);
}

}  // namespace

BENCHMARK(BM_people_animate_pose_and_skin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pose_12_characters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pose_and_cpu_skin_12_characters)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
