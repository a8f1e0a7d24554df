/*
 * Checks animation from key sampling up to skinned vertices, mostly against values that can be
 * worked out by hand. Rig supplies two bones with constant-pose clips, so a blend shows up as a
 * plain angle, while Character supplies a full model for layers, blend shapes and skinning. In
 * both, step advances the player and then updates the skeleton, and the tests read the resulting
 * bone poses. The arm tests work on a bare three-bone skeleton and need no player.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animation_player.h"
#include "engine/anim/ik.h"
#include "engine/anim/skeleton.h"
#include "engine/anim/skinning.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/assets/test_character.h"
#include "engine/core/log.h"

using namespace engine;
using namespace engine::anim;

namespace {

// Unit axes for building rotations and positions.
const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// q and -q are the same rotation, hence the absolute value of the dot product. The dot is the
// cosine of half the angle between them, so the default eps accepts a difference of up to about
// 0.028 radians.
bool near(const glm::quat& a, const glm::quat& b, float eps = 1e-4f) {
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < eps;
}

bool near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    return glm::length(a - b) < eps;
}

// A constant-pose clip: one bone turned about X.
ClipRef hold_clip(const std::string& name, const std::string& bone, float angle, float len = 1.0f) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = len;
    c->loop_mode = LoopMode::loop;
    TransformTrack t;
    t.target = bone;
    // With a single key every sample time gives the same turn, so only the blend weights can
    // change the pose. len still decides when the clip wraps or a one-shot ends.
    t.rotation.times = {0.0f};
    t.rotation.values = {glm::angleAxis(angle, X)};
    c->tracks.push_back(t);
    return c;
}

// A model root holding a two-bone skeleton and a player, outside any tree.
struct Rig {
    std::unique_ptr<Node3D> root = std::make_unique<Node3D>("rig");
    Skeleton* skel = root->make_child<Skeleton>();
    AnimationPlayer* player = root->make_child<AnimationPlayer>();
    Rig() {
        skel->add_bone("a", -1, {});
        // Bone b has index 1 and sits one unit above its parent a; the tests below address it by
        // that index.
        skel->add_bone("b", 0, {glm::vec3(0, 1, 0)});
        player->set_root(root.get());
    }
    void step(double dt) {
        // The player goes first, so that update_pose works on the pose of this step and not of the
        // one before.
        player->advance(dt);
        skel->update_pose(dt);
    }
};

// The test character instantiated, with its skeleton and player at hand.
struct Character {
    std::unique_ptr<Node3D> root;
    Skeleton* skel = nullptr;
    AnimationPlayer* player = nullptr;
    Character() {
        root = assets::instantiate_model(assets::build_test_character());
        // Both pointers lead to nodes owned by root and are valid only as long as it lives.
        skel = root->find_child_of_type<Skeleton>();
        player = root->find_child_of_type<AnimationPlayer>();
    }
    void step(double dt) {
        player->advance(dt);
        skel->update_pose(dt);
    }
    glm::quat rot(const char* bone) const {
        return skel->bone_pose(skel->find_bone(bone)).rotation;
    }
};

}  // namespace

// One row of the table: t is the raw time, before wrap_clip_time, and expected_x is the sampled x.
struct SampleCase {
    Interpolation interp;
    LoopMode loop;
    float t;
    float expected_x;
};

class ClipSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSampling, samples_keys_between_and_beyond_the_ends) {
    const SampleCase& c = GetParam();
    Keys<glm::vec3> k;
    k.times = {0.0f, 1.0f, 2.0f};
    // x is ten times the key time, so a linear result shows directly which time was sampled.
    k.values = {glm::vec3(0), glm::vec3(10, 0, 0), glm::vec3(20, 0, 0)};
    k.interpolation = c.interp;
    // With looping over 2 seconds, 2.5 wraps to 0.5 and gives 5, while -0.5 wraps to 1.5 and gives
    // 15. Without looping, times beyond the ends give the end keys: -3 gives 0 and 9 gives 20.
    float t = wrap_clip_time(c.t, 2.0f, c.loop);
    EXPECT_NEAR(k.sample(t).x, c.expected_x, 1e-4f);
}

// The step rows show that the earlier key is held until the next one: 1.75 still gives 10, and a
// time exactly on a key takes that key. The Table prefix also keeps this suite apart from the
// plain ClipSampling test below.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipSampling,
    ::testing::Values(SampleCase{Interpolation::linear, LoopMode::none, 0.5f, 5.0f},
                      SampleCase{Interpolation::linear, LoopMode::none, 1.75f, 17.5f},
                      SampleCase{Interpolation::step, LoopMode::none, 1.75f, 10.0f},
                      SampleCase{Interpolation::step, LoopMode::none, 1.0f, 10.0f},
                      SampleCase{Interpolation::linear, LoopMode::none, -3.0f, 0.0f},
                      SampleCase{Interpolation::linear, LoopMode::none, 9.0f, 20.0f},
                      SampleCase{Interpolation::linear, LoopMode::loop, 2.5f, 5.0f},
                      SampleCase{Interpolation::linear, LoopMode::loop, -0.5f, 15.0f}));

TEST(ClipSampling, rotations_take_the_short_way_and_morphs_interpolate) {
    Keys<glm::quat> k;
    k.times = {0.0f, 1.0f};
    // The same turns, the second written with the opposite sign.
    k.values = {glm::angleAxis(0.0f, Y), -glm::angleAxis(1.0f, Y)};
    // The dot product of the two keys is negative, so the sampler has to flip one sign; otherwise
    // the blend would go the long way round.
    EXPECT_TRUE(near(k.sample(0.5f), glm::angleAxis(0.5f, Y)));

    MorphTrack m;
    m.count = 2;
    m.times = {0.0f, 1.0f};
    // Weights are stored key after key, count values each: {0, 1} at time 0 and {1, 0} at time 1.
    // A quarter of the way gives 0.25 and 0.75.
    m.weights = {0, 1, 1, 0};
    std::vector<float> w;
    m.sample(0.25f, w);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0], 0.25f, 1e-5f);
    EXPECT_NEAR(w[1], 0.75f, 1e-5f);
}

TEST(AnimationPlayer, cross_fade_at_half_time_gives_the_halfway_pose) {
    Rig r;
    r.player->add_clip(hold_clip("bent", "b", 1.0f));
    r.player->add_clip(hold_clip("straight", "b", 0.0f));
    // A blend time of 0 takes the pose over at once, so the fade below starts from the full 1.0
    // radian.
    r.player->play("bent", 0.0f);
    r.step(0.1);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(1.0f, X)));
    r.player->play("straight", 0.5f);
    // 0.25 of the 0.5 second fade gives equal weights, and halfway between 1.0 and 0.0 radian is
    // 0.5.
    r.step(0.25);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.5f, X)));
    // The total of 0.55 seconds is past the end of the fade, so nothing of the old clip may
    // remain.
    r.step(0.3);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.0f, X)));
    EXPECT_EQ(r.player->current_clip(), "straight");
}

TEST(AnimationPlayer, replaying_the_current_clip_only_changes_its_speed) {
    Rig r;
    r.player->add_clip(hold_clip("bent", "b", 1.0f, 2.0f));
    r.player->play("bent", 0.0f);
    r.step(0.5);
    r.player->play("bent", 0.25f, 2.0f);
    r.step(0.25);
    // The position carries on from 0.5 and adds 0.25 seconds at speed 2, giving 1.0; a restart
    // would give 0.5.
    EXPECT_NEAR(r.player->current_position(), 1.0f, 1e-5f);
    r.player->play_from_start("bent", 0.0f);
    EXPECT_NEAR(r.player->current_position(), 0.0f, 1e-6f);
    r.player->set_speed_scale(3.0f);
    r.step(0.1);
    // 0.1 seconds at scale 3 gives 0.3. The speed of 2 from the earlier play is gone, or this
    // would be 0.6.
    EXPECT_NEAR(r.player->current_position(), 0.3f, 1e-5f);
}

TEST(AnimationPlayer, one_shot_plays_once_then_returns_to_the_loop) {
    Rig r;
    r.player->add_clip(hold_clip("loop", "b", 0.0f));
    r.player->add_clip(hold_clip("shot", "b", 1.0f, 0.5f));
    std::vector<std::string> finished;
    // The callback holds finished by reference, so the vector has to outlive the last step.
    r.player->animation_finished.connect(nullptr,
                                         [&](const std::string& n) { finished.push_back(n); });
    r.player->play("loop", 0.0f);
    r.step(0.1);
    ASSERT_TRUE(r.player->play_one_shot("shot", 0.1f));
    EXPECT_TRUE(r.player->is_one_shot_active());
    // 0.2 is still before 0.4, the shot's length of 0.5 less its blend of 0.1, where the return to
    // the loop begins.
    r.step(0.2);
    EXPECT_EQ(r.player->current_clip(), "shot");
    r.step(0.25);  // past length - blend
    EXPECT_FALSE(r.player->is_one_shot_active());
    EXPECT_EQ(r.player->current_clip(), "loop");
    // Longer than the 0.1 blend, so the loop's unturned pose is fully back.
    r.step(0.2);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::quat(1, 0, 0, 0)));
    // The signal came exactly once, for the shot and not for the loop.
    EXPECT_EQ(finished, std::vector<std::string>{"shot"});
}

TEST(AnimationPlayer, unknown_clip_plays_nothing_and_logs_once) {
    Rig r;
    r.player->add_clip(hold_clip("bent", "b", 1.0f));
    r.player->play("bent", 0.0f);
    // Capturing starts after the setup, so just the failing calls below are counted.
    LogCapture log;
    EXPECT_FALSE(r.player->play("nope"));
    EXPECT_FALSE(r.player->play_one_shot("nope"));
    // Two failed calls with the same name give a single log line.
    EXPECT_EQ(log.count("nope"), 1);
    // A failed play must leave the running clip alone.
    EXPECT_EQ(r.player->current_clip(), "bent");
    EXPECT_FALSE(r.player->play("bent", 0.0f, 1.0f, 7));  // no such layer
}

TEST(AnimationPlayer, inactive_player_leaves_the_bones_to_others) {
    Rig r;
    r.player->add_clip(hold_clip("bent", "b", 1.0f));
    r.player->play("bent", 0.0f);
    r.player->set_active(false);
    // The per-frame entry point is called here instead of Rig::step, which would advance the
    // player directly.
    r.player->frame_update(0.1);
    r.skel->update_pose();
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::quat(1, 0, 0, 0)));
    // Physics-style driving: a global pose put on the bone stays there.
    glm::mat4 g = glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)) *
                  glm::mat4_cast(glm::angleAxis(0.7f, Z));
    // Bone a is unturned and the translation equals b's rest offset, so b's local rotation is the
    // global one. The second update_pose must not put the clip or rest pose back over it.
    r.skel->set_base_global_pose(1, g);
    r.skel->update_pose();
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.7f, Z)));
}

TEST(AnimationPlayer, upper_layer_moves_the_arms_and_leaves_the_legs) {
    Character walk_only, layered;
    // Both characters get the same steps throughout, so walk_only shows at any point what the walk
    // alone would give.
    for (Character* c : {&walk_only, &layered}) {
        c->player->play("walk", 0.0f);
        c->step(0.1);
    }
    // The mask takes in the branch from Spine1 on; its parent side, with the hips, legs and lower
    // spine, must stay with the walk.
    layered.player->set_layer_mask_root(AnimationPlayer::UPPER, "mixamorigSpine1");
    ASSERT_TRUE(layered.player->play_one_shot("wave", 0.0f, 1.0f, AnimationPlayer::UPPER));
    walk_only.step(0.5);
    layered.step(0.5);
    for (const char* leg :
         {"mixamorigHips", "mixamorigLeftUpLeg", "mixamorigRightLeg", "mixamorigSpine"}) {
        int b = layered.skel->find_bone(leg);
        EXPECT_TRUE(
            near(layered.skel->bone_pose(b).rotation, walk_only.skel->bone_pose(b).rotation))
            << leg;
        EXPECT_TRUE(
            near(layered.skel->bone_pose(b).position, walk_only.skel->bone_pose(b).position))
            << leg;
    }
    // Without this check the test would also pass if the wave had no effect at all.
    EXPECT_FALSE(near(layered.rot("mixamorigRightArm"), walk_only.rot("mixamorigRightArm")));
    EXPECT_EQ(layered.player->current_clip(AnimationPlayer::BASE), "walk");

    // Half the layer's weight lands halfway between the two.
    layered.player->set_layer_weight(AnimationPlayer::UPPER, 0.5f);
    // A step of zero applies the new weight without moving time, so the wave is still at 0.5
    // seconds, the time sampled below.
    layered.step(0.0);
    walk_only.step(0.0);
    glm::quat wave_only =
        layered.player->clip("wave")->find_track("mixamorigRightArm")->rotation.sample(0.5f);
    // The expected arm is built from its parts: the walk's rotation and the wave's own key sample,
    // mixed at 0.5.
    glm::quat expect = slerp_shortest(walk_only.rot("mixamorigRightArm"), wave_only, 0.5f);
    EXPECT_TRUE(near(layered.rot("mixamorigRightArm"), expect));
}

TEST(AnimationPlayer, clips_drive_blend_shapes_by_mesh_name) {
    Character c;
    // The cast gives null both for a missing child and for one of another type.
    auto* head = dynamic_cast<assets::ModelNode*>(c.root->find_child("Head"));
    ASSERT_NE(head, nullptr);
    c.player->play("wave", 0.0f);
    c.step(0.4);
    // The wave's smile is at its full weight at 0.4 seconds and has fallen to half by 0.8.
    EXPECT_NEAR(head->blend_shape_weight("smile"), 1.0f, 1e-4f);
    c.step(0.4);
    EXPECT_NEAR(head->blend_shape_weight("smile"), 0.5f, 1e-4f);
    // A clip without blend-shape tracks leaves the face as the game set it.
    c.player->play("idle", 0.0f);
    // Set after play and before the step, so the step has the chance to overwrite it and must not.
    EXPECT_TRUE(head->set_blend_shape("smile", 0.3f));
    c.step(0.1);
    EXPECT_NEAR(head->blend_shape_weight("smile"), 0.3f, 1e-6f);
    // A shape the mesh does not have is refused.
    EXPECT_FALSE(head->set_blend_shape("frown", 1.0f));
}

TEST(Skeleton, overrides_and_modifiers_apply_after_the_clip) {
    Rig r;
    r.player->add_clip(hold_clip("bent", "b", 0.4f));
    r.player->play("bent", 0.0f);
    // Both turns are about X, so adding them sums the angles: 0.4 from the clip and 0.2 from the
    // override make 0.6.
    r.skel->set_bone_override(1, glm::angleAxis(0.2f, X), 1.0f, OverrideMode::add);
    r.step(0.1);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.6f, X)));
    // A new override on the same bone takes the place of the old one. The expected pose blends
    // from the clip's 0.4, not from 0.6.
    r.skel->set_bone_override(1, glm::angleAxis(1.0f, Y), 0.5f, OverrideMode::replace);
    r.step(0.1);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation,
                     slerp_shortest(glm::angleAxis(0.4f, X), glm::angleAxis(1.0f, Y), 0.5f)));
    r.skel->clear_bone_overrides();

    // Multiplies onto whatever pose it finds, so it would drift each update if its own output came
    // back as input.
    struct Kick : SkeletonModifier {
        void process_modification(Skeleton& s, double) override {
            s.set_bone_pose_rotation(1, s.bone_pose(1).rotation * glm::angleAxis(0.1f, X));
        }
    };
    auto* kick = r.skel->make_child<Kick>();
    r.step(0.1);
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.5f, X)));
    // Repeated updates do not pile up: each starts from the animated pose.
    r.step(0.1);
    // Still 0.4 + 0.1; a pose that piled up would read 0.6 by now.
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.5f, X)));
    kick->set_influence(0.5f);
    r.step(0.1);
    // Half the influence lets through half of the 0.1 turn: 0.45.
    EXPECT_TRUE(near(r.skel->bone_pose(1).rotation, glm::angleAxis(0.45f, X)));
}

TEST(Skeleton, bone_attachment_follows_its_bone) {
    Rig r;
    auto* att = r.skel->make_child<BoneAttachment>("b");
    auto* held = att->make_child<Node3D>("held");
    held->set_position({0, 0.5f, 0});
    // The parent is turned, not b itself, so the attachment has to follow the whole chain of
    // bones.
    r.skel->set_base_pose(0,
                          {glm::vec3(0), glm::angleAxis(glm::half_pi<float>(), Z), glm::vec3(1)});
    r.skel->update_pose();
    // Bone a turned 90 degrees about Z: b sits at (-1, 0, 0), and up along b is -X.
    EXPECT_TRUE(near(att->position(), glm::vec3(-1, 0, 0)));
    // held is half a unit up from the attachment, which after the turn means half a unit further
    // along -X.
    EXPECT_TRUE(near(held->global_position(), glm::vec3(-1.5f, 0, 0)));
}

class ArmSolver : public ::testing::Test {
protected:
    // Shoulder at the origin, elbow 0.3 m and hand 0.55 m out along +X.
    ArmSolver() {
        skel.add_bone("arm", -1, {});
        skel.add_bone("forearm", 0, {glm::vec3(0.3f, 0, 0)});
        skel.add_bone("hand", 1, {glm::vec3(0.25f, 0, 0)});
        // Computes the global positions once, so hand and elbow can be read from the start.
        skel.update_pose();
    }
    glm::vec3 hand() const { return skel.bone_global_position(2); }
    glm::vec3 elbow() const { return skel.bone_global_position(1); }
    Skeleton skel;
};

TEST_F(ArmSolver, reaches_a_target_within_reach_and_bends_toward_the_pole) {
    // About 0.37 m from the shoulder, within the reachable range of 0.05 to 0.55 m given by the
    // difference and sum of the bone lengths.
    glm::vec3 target(0.2f, 0.3f, 0.1f);
    ASSERT_TRUE(solve_two_bone_ik(skel, 0, 1, 2, target, glm::vec3(0, -1, 0)));
    // Read without another update_pose, so the globals must already show the solved arm.
    EXPECT_TRUE(near(hand(), target, 1e-3f));
    // The shoulder is at the origin, so the elbow's length is that of the upper arm.
    EXPECT_NEAR(glm::length(elbow()), 0.3f, 1e-4f);  // bone lengths kept
    EXPECT_NEAR(glm::length(hand() - elbow()), 0.25f, 1e-4f);
    // The elbow sits on the pole's side of the shoulder-hand line.
    glm::vec3 dir = glm::normalize(target);
    // Removing the part along the shoulder-hand line leaves the direction in which the elbow bends
    // out. The pole is treated the same way, and the two must agree within about 2.6 degrees.
    glm::vec3 off = elbow() - dir * glm::dot(elbow(), dir);
    glm::vec3 pole(0, -1, 0);
    glm::vec3 side = glm::normalize(pole - dir * glm::dot(pole, dir));
    EXPECT_GT(glm::dot(glm::normalize(off), side), 0.999f);
}

TEST_F(ArmSolver, stretches_toward_an_unreachable_target_without_nan) {
    glm::vec3 target(0.0f, 2.0f, 0.0f);
    ASSERT_TRUE(solve_two_bone_ik(skel, 0, 1, 2, target, glm::vec3(0, 0, -1)));
    glm::vec3 h = hand();
    // A NaN or infinity in one component makes the whole sum non-finite, so one check covers all
    // three.
    EXPECT_TRUE(std::isfinite(h.x + h.y + h.z));
    // The solver stops at 99.5% of the full 0.55 m, so the arm stays slightly bent even for a
    // target 2 m away.
    EXPECT_NEAR(glm::length(h), 0.995f * 0.55f, 1e-3f);
    EXPECT_GT(glm::normalize(h).y, 0.999f);
}

TEST_F(ArmSolver, degenerate_targets_and_poles_stay_finite) {
    struct Case {
        glm::vec3 target, pole;
    };
    // In turn: a target on the shoulder, which gives no direction; a pole along the target line,
    // which gives no side; and a target nearer than the 0.05 m minimum with a zero pole.
    for (Case c :
         {Case{glm::vec3(0), glm::vec3(0, -1, 0)}, Case{glm::vec3(0.3f, 0, 0), glm::vec3(1, 0, 0)},
          Case{glm::vec3(0.01f, 0, 0), glm::vec3(0)}}) {
        // The result is not checked, just the pose left behind. The cases share one skeleton, so
        // each starts from the pose of the one before.
        solve_two_bone_ik(skel, 0, 1, 2, c.target, c.pole);
        for (int b = 0; b < 3; ++b) {
            glm::quat q = skel.bone_pose(b).rotation;
            EXPECT_TRUE(std::isfinite(q.x + q.y + q.z + q.w));
        }
        EXPECT_NEAR(glm::length(hand() - elbow()), 0.25f, 1e-3f);
    }
    // A bone index that does not exist and a NaN target are refused with false.
    EXPECT_FALSE(solve_two_bone_ik(skel, 0, 1, 9, glm::vec3(1), glm::vec3(0, -1, 0)));
    EXPECT_FALSE(solve_two_bone_ik(skel, 0, 1, 2, glm::vec3(NAN), glm::vec3(0, -1, 0)));
}

TEST(Skinning, a_vertex_bound_to_the_forearm_moves_with_it) {
    Character c;
    auto* body = dynamic_cast<assets::ModelNode*>(c.root->find_child("Body"));
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->is_skinned());
    int fore = c.skel->find_bone("mixamorigLeftForeArm");
    ASSERT_GE(fore, 0);
    // The joint of that bone within the skin, and a vertex weighted fully to it.
    const auto& bones = body->joint_bones();
    // Vertices store positions in the skin's joint list, not skeleton bone indices, so the bone
    // has to be looked up first.
    int joint = int(std::find(bones.begin(), bones.end(), fore) - bones.begin());
    const render::MeshSurface& s = body->mesh()->surfaces[0];
    size_t v = 0;
    while (v < s.joints.size() && !(s.joints[v][0] == joint && s.weights[v][0] == 1.0f)) ++v;
    // The search stops at the size when no vertex is bound to this joint alone; the test then ends
    // before indexing.
    ASSERT_LT(v, s.joints.size());

    // At rest the skin is where the mesh was authored.
    render::MeshData rest = body->posed_mesh();
    EXPECT_TRUE(near(rest.surfaces[0].positions[v], s.positions[v]));

    // Keeps the bone's rest position and changes just its rotation, so the elbow stays in place.
    c.skel->set_base_pose(
        fore, {c.skel->bone_rest(fore).position, glm::angleAxis(1.2f, Z), glm::vec3(1)});
    c.skel->update_pose();
    render::MeshData posed = body->posed_mesh();
    // Read from right to left: the inverse rest matrix takes the vertex into the bone's own space,
    // and the current pose brings it back out at the new place.
    glm::vec3 expect =
        glm::vec3(c.skel->bone_global_pose(fore) * glm::inverse(c.skel->bone_rest_global(fore)) *
                  glm::vec4(s.positions[v], 1));
    EXPECT_TRUE(near(posed.surfaces[0].positions[v], expect));
    // The vertex must really have moved, by at least 0.01, or the check above would prove nothing.
    EXPECT_FALSE(near(posed.surfaces[0].positions[v], s.positions[v], 0.01f));
    // The vertex keeps its distance to the elbow: it rides the bone rigidly.
    glm::vec3 elbow_rest = c.skel->bone_rest_global(fore)[3];
    // Column 3 of the rest matrix is the bone's rest position, the point the distance is measured
    // from.
    EXPECT_NEAR(glm::length(posed.surfaces[0].positions[v] - c.skel->bone_global_position(fore)),
                glm::length(s.positions[v] - elbow_rest), 1e-4f);
    EXPECT_EQ(body->joint_matrices().size(), bones.size());
}

TEST(Skinning, blend_shapes_add_before_the_bones) {
    render::MeshSurface s;
    s.positions = {glm::vec3(1, 0, 0)};
    s.joints = {glm::u16vec4(0, 1, 0, 0)};
    s.weights = {glm::vec4(0.5f, 0.5f, 0, 0)};
    s.morphs.push_back({"up", {glm::vec3(0, 1, 0)}, {}});
    std::vector<glm::mat4> joints = {glm::mat4(1.0f),
                                     glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2))};
    std::vector<glm::vec3> out;
    skin_surface(s, joints, {1.0f}, out);
    ASSERT_EQ(out.size(), 1u);
    // The morph lifts (1, 0, 0) to (1, 1, 0); joint 0 leaves it there and joint 1 adds 2 along Z.
    // Half of each gives (1, 1, 1).
    EXPECT_TRUE(near(out[0], glm::vec3(1, 1, 1)));
    // A joint index beyond the matrices is skipped, never read.
    s.joints = {glm::u16vec4(0, 40, 0, 0)};
    skin_surface(s, joints, {0.0f}, out);
    // Only half the weight is left, yet x is 1 and not 0.5: the remaining weights are scaled back
    // to a full sum.
    EXPECT_TRUE(near(out[0], glm::vec3(1, 0, 0)));
}
