// The generated people against what the game settles for them: bones, clips, face shapes,
// sizes and facing; feet that stay planted while the model moves at its clip's speed; and
// the same bytes from every run of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/anim/skeleton.h"
#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/io/json.h"
#include "game/core/mats.h"
#include "game/player/emotes.h"
#include "game/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::assets::ModelNode;

// Checks the generated character models and the residents' speed files, both read from the game
// folder. The names in people() and TOWN drive the loops; each name becomes a path, the model is
// loaded, and its skeleton, clips and meshes are measured. worst_slide plays a clip and follows
// the feet through it, and for the residents it is given speeds from the same JSON files whose
// ranges another test checks. The last test stands apart: it runs the generator twice into
// temporary folders and compares what comes out.
const fs::path GAME(VALMORA_GAME_DIR);
// Bare ids: "town_" goes before them for the model and "town_speeds_" for the speed file, so a new
// entry such as "x" needs both town_x.glb and town_speeds_x.json.
const char* const TOWN[] = {"ded", "mama", "dvornik", "pacan", "babka", "muzhik"};
// Names without the "mixamorig" prefix, which the rig test puts in front; other tests look up the
// full name, such as "mixamorigHips".
const char* const BONES[] = {
    "Hips",        "Spine",         "Spine1",       "Spine2",       "Neck",
    "Head",        "HeadTop_End",   "LeftShoulder", "LeftArm",      "LeftForeArm",
    "LeftHand",    "LeftUpLeg",     "LeftLeg",      "LeftFoot",     "LeftToeBase",
    "LeftToe_End", "RightShoulder", "RightArm",     "RightForeArm", "RightHand",
    "RightUpLeg",  "RightLeg",      "RightFoot",    "RightToeBase", "RightToe_End"};

fs::path model_path(const std::string& name) {
    return GAME / "assets/characters" / (name + ".glb");
}

// Two named characters and six residents, eight in all. The dog is left out because the loop over
// this list demands a skeleton, and the dog must not have one.
std::vector<std::string> people() {
    std::vector<std::string> out = {"hobo", "biz"};
    for (const char* t : TOWN) out.push_back(std::string("town_") + t);
    return out;
}

// Walks depth first, a node before its children, and appends in that order. The face check relies
// on the order, since it takes the last head part found. The pointers are borrowed from the tree,
// so the root must outlive the list.
void meshes(const engine::Node& n, std::vector<const ModelNode*>& out) {
    if (auto* m = dynamic_cast<const ModelNode*>(&n)) out.push_back(m);
    for (const auto& c : n.children()) meshes(*c, out);
}

// Names other than "hobo" and "biz" fall through to the residents' list. Spelling counts: the hobo
// has "getup", the others "getUpBack" and "getUpFront". Only presence is tested, so a model may
// carry further clips.
std::vector<std::string> clips_of(const std::string& who) {
    std::vector<std::string> base = {"idle", "walk"};
    if (who == "hobo")
        for (const char* c : {"run", "crouch", "crouchWalk", "jump", "pickup", "hit", "die",
                              "getup", "burp", "throw", "drink", "charge"})
            base.push_back(c);
    else if (who == "biz")
        for (const char* c : {"inspect", "talk", "angry", "flinch", "reactMedium", "reactLight",
                              "getUpBack", "getUpFront", "dustOff"})
            base.push_back(c);
    else
        for (const char* c : {"run",       "walkAct",    "sit",    "sitAct",  "sitTalk", "talk",
                              "look",      "angry",      "scared", "fall",    "down",    "dead",
                              "carried",   "flying",     "hit",    "stagger", "crouch",  "cross",
                              "getUpBack", "getUpFront", "dodgeL", "dodgeR"})
            base.push_back(c);
    return base;
}

TEST(People, every_model_has_the_rig_the_clips_and_the_face_settled) {
    for (const std::string& who : people()) {
        SCOPED_TRACE(who);
        // Loaded as an asset and then instantiated, because clips are looked up on the asset while
        // bones and meshes are looked up on the node tree.
        auto asset = engine::assets::load_model(model_path(who));
        ASSERT_TRUE(asset);
        auto root = engine::assets::instantiate_model(*asset);
        auto* sk = root->find_child_of_type<engine::anim::Skeleton>(true);
        ASSERT_NE(sk, nullptr);
        for (const char* b : BONES) EXPECT_GE(sk->find_bone(std::string("mixamorig") + b), 0) << b;
        for (const std::string& c : clips_of(who)) EXPECT_NE(asset->find_clip(c), nullptr) << c;

        // Every head part is named with "Head"; the face, the last of them, has the shapes.
        std::vector<const ModelNode*> ms;
        meshes(*root, ms);
        const ModelNode* face = nullptr;
        int head_parts = 0;
        for (const ModelNode* m : ms)
            if (m->name().find("Head") != std::string::npos) {
                // Overwritten at each match, so the last head part in tree order remains. It must
                // then be called exactly "Head", while the other parts only contain that word.
                face = m;
                ++head_parts;
            }
        EXPECT_GE(head_parts, 2);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->name(), "Head");
        if (who == "biz") {
            for (const char* s : {"angry", "happy", "confused"})
                EXPECT_GE(face->find_blend_shape(s), 0);
        } else {
            // Unlike biz, whose three shapes are found by name in whatever order, the others must
            // match MORPH entry by entry. The size is asserted first so that the loop cannot index
            // past the face's shapes.
            ASSERT_EQ(face->blend_shape_count(), game::Emotes::MORPH.size());
            for (size_t i = 0; i < game::Emotes::MORPH.size(); ++i)
                EXPECT_EQ(face->blend_shape_name(i), game::Emotes::MORPH[i]);
        }
        // Materials take the library's names, so the game's own materials stand in for them.
        for (const ModelNode* m : ms)
            for (const auto& s : m->mesh()->surfaces)
                EXPECT_TRUE(
                    std::any_of(game::Mats::FLAT.begin(), game::Mats::FLAT.end(),
                                [&](const auto& row) { return s.material_name == row.name; }))
                    << s.material_name;

        // Feet at y 0, facing +z (the toes ahead of the ankles).
        glm::vec3 foot = sk->bone_global_position(sk->find_bone("mixamorigLeftFoot"));
        glm::vec3 toe = sk->bone_global_position(sk->find_bone("mixamorigLeftToe_End"));
        // No clip has been played, so these are the positions the model is instantiated with. The
        // toe tip must lie more than 0.1 ahead of the ankle and, by the next check, between 0 and
        // 0.04 high.
        EXPECT_GT(toe.z, foot.z + 0.1f);
        EXPECT_NEAR(toe.y, 0.02f, 0.02f);
    }
}

TEST(People, the_mover_stands_178_with_his_head_062_above_the_hips) {
    auto root = engine::assets::load_model_scene(model_path("hobo"));
    auto* sk = root->find_child_of_type<engine::anim::Skeleton>(true);
    ASSERT_NE(sk, nullptr);
    auto y = [&](const char* b) { return sk->bone_global_position(sk->find_bone(b)).y; };
    EXPECT_NEAR(y("mixamorigHeadTop_End"), 1.78f, 0.01f);
    EXPECT_NEAR(y("mixamorigHead") - y("mixamorigHips"), 0.62f, 0.01f);
    // Every mesh lies between the floor and a beanie's height.
    std::vector<const ModelNode*> ms;
    meshes(*root, ms);
    for (const ModelNode* m : ms) {
        auto box = m->mesh()->compute_aabb();
        EXPECT_GT(box.min.y, -0.01f) << m->name();
        // Leaves 0.08 above the top-of-head bone, which is expected at 1.78.
        EXPECT_LT(box.max.y, 1.86f) << m->name();
    }
}

TEST(People, the_dog_is_one_static_mesh_standing_on_the_ground_facing_forward) {
    auto root = engine::assets::load_model_scene(model_path("dog"));
    EXPECT_EQ(root->find_child_of_type<engine::anim::Skeleton>(true), nullptr);
    std::vector<const ModelNode*> ms;
    meshes(*root, ms);
    // Asserted rather than expected, because the next line takes the first element.
    ASSERT_EQ(ms.size(), 1u);
    auto box = ms[0]->mesh()->compute_aabb();
    EXPECT_NEAR(box.min.y, 0.0f, 0.01f);
    EXPECT_NEAR(box.max.y, 0.72f, 0.06f);
    EXPECT_GT(box.max.z, -box.min.z);  // the muzzle reaches further than the tail
}

TEST(People, residents_speed_files_hold_their_clips_speeds) {
    for (const char* t : TOWN) {
        SCOPED_TRACE(t);
        auto j =
            engine::load_json_file(GAME / "data" / (std::string("town_speeds_") + t + ".json"));
        ASSERT_TRUE(j);
        // A missing key reads as 0 and so fails the lower bound on walk. With a walk of 1.0 the
        // run has to be above 1.8.
        double walk = engine::js::num(*j, "walk", 0), run = engine::js::num(*j, "run", 0);
        EXPECT_GT(walk, 0.5);
        EXPECT_LT(walk, 1.5);
        EXPECT_GT(run, walk * 1.8);
    }
}

// The largest slide of a planted foot (world space, the model carried forward at `speed`)
// over the stances of one cycle of the clip.
float worst_slide(const std::string& who, const std::string& clip, float speed) {
    auto root = engine::assets::load_model_scene(model_path(who));
    auto* ap = root->find_child_of_type<engine::anim::AnimationPlayer>(true);
    auto* sk = root->find_child_of_type<engine::anim::Skeleton>(true);
    // An unusable model or clip gives an enormous slide, so the checks for a small slide fail
    // instead of following a null pointer.
    if (!ap || !sk || !ap->has_clip(clip)) return 1e9f;
    ap->play(clip, 0.0f);
    const float len = ap->clip_length(clip);
    const int n = 240;
    // 240 steps give 241 samples, both ends included; a clip of 1.2 s is sampled every 5 ms.
    const double dt = len / n;
    float worst = 0.0f;
    for (const char* foot : {"mixamorigLeftFoot", "mixamorigRightFoot"}) {
        const int bone = sk->find_bone(foot);
        // Back to the start for each foot, since following the first foot has run the clip to its
        // end.
        ap->seek(0.0f);
        std::vector<glm::vec3> world;
        float low = 1e9f;
        for (int i = 0; i <= n; ++i) {
            // The first pass advances by nothing, so that the pose at time 0 is sampled too. The
            // skeleton is updated after the player and before the bone is read, or the position
            // would belong to an earlier step.
            ap->advance(i == 0 ? 0.0 : dt);
            sk->update_pose(0.0);
            glm::vec3 p = sk->bone_global_position(bone);
            // Adds the distance the model has been carried: at speed 3.1, 0.1 s into the clip,
            // that is 0.31. A planted foot must move back by as much within the model for its
            // world z to stay constant.
            p.z += speed * float(dt * i);
            world.push_back(p);
            low = std::min(low, p.y);
        }
        // A stance: the frames in which the foot is down; its slide the spread of its place.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& p : world) {
            // Down means within 0.004 of the foot's lowest point in the whole cycle, which is why
            // all positions are collected before stances are sought.
            if (p.y < low + 0.004f) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            } else if (lo.x < 1e8f) {
                // The first raised frame closes a stance. Its slide is the diagonal of the ground
                // rectangle it covered, height ignored: spreads of 0.003 in x and 0.004 in z give
                // 0.005. The bounds are then reset, or the stride to the next stance would count
                // as sliding.
                worst = std::max(worst, glm::length(glm::vec2(hi.x - lo.x, hi.z - lo.z)));
                lo = glm::vec3(1e9f);
                hi = glm::vec3(-1e9f);
            }
        }
        // A stance still open at the last sample has no raised frame after it to close it.
        if (lo.x < 1e8f) worst = std::max(worst, glm::length(glm::vec2(hi.x - lo.x, hi.z - lo.z)));
    }
    return worst;
}

TEST(People, a_planted_foot_stays_put_at_the_clips_speed) {
    struct Case {
        std::string who, clip;
        float speed;
    };
    // These speeds are written out here, while the residents' are read from their files below.
    std::vector<Case> cases = {{"hobo", "walk", 3.1f},
                               {"hobo", "run", 5.4f},
                               {"hobo", "crouchWalk", 1.5f},
                               {"biz", "walk", 1.35f}};
    for (const char* t : TOWN) {
        auto j =
            engine::load_json_file(GAME / "data" / (std::string("town_speeds_") + t + ".json"));
        ASSERT_TRUE(j);
        cases.push_back({std::string("town_") + t, "walk", float(engine::js::num(*j, "walk", 0))});
        cases.push_back({std::string("town_") + t, "run", float(engine::js::num(*j, "run", 0))});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who + " " + c.clip);
        EXPECT_LT(worst_slide(c.who, c.clip, c.speed), 0.02f);
    }
    // Carried at another speed than its clip's, the same feet slide.
    EXPECT_GT(worst_slide("hobo", "walk", 2.4f), 0.1f);
}

TEST(People, the_generator_gives_the_same_bytes_every_run) {
    // Looked for beside the game's binary, under tools; without it the test is skipped, not
    // failed.
    const fs::path tool = fs::path(VALMORA_BIN).parent_path() / "tools" / "chargen";
    if (!fs::exists(tool)) GTEST_SKIP() << "no chargen next to the game";
    TempDir a, b;
    for (const fs::path& d : {a.path(), b.path()}) {
        std::string cmd = tool.string() + " --out=" + d.string() + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Binary mode and a whole-file read, so the comparison is exact. A file that cannot be opened
    // gives an empty string, so a non-empty one written only by the first run shows up as a
    // difference.
    auto bytes = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(a.path())) {
        if (!e.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(bytes(e.path()), bytes(b.path() / fs::relative(e.path(), a.path()))) << e.path();
    }
    // An exact count, to be changed whenever the generator writes more or fewer files. Nine equals
    // the eight names of people() plus the dog, and six the entries of TOWN.
    EXPECT_EQ(files, 9 + 6);
}

}  // namespace
