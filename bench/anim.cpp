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

using namespace engine;

namespace {

constexpr int CHARACTERS = 12;
constexpr double DT = 1.0 / 60.0;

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
            p->set_layer_mask_root(anim::AnimationPlayer::UPPER, "mixamorigSpine1");
            p->advance(0.05 * i);  // out of step with each other
            players.push_back(p);
            skeletons.push_back(r->find_child_of_type<anim::Skeleton>());
            for (const char* n : {"Body", "Head"})
                meshes.push_back(dynamic_cast<assets::ModelNode*>(r->find_child(n)));
        }
    }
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
    state.counters["verts_per_char"] = double(verts / CHARACTERS);
}

}  // namespace

BENCHMARK(BM_pose_12_characters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pose_and_cpu_skin_12_characters)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
