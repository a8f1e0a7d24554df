/*
 * Describes each person as a Look, turns a Look into a skinned model with materials and clips, and
 * builds the yard dog as a plain unskinned model. A Look only holds parameters; the work happens
 * in build_person, which makes the rig from the proportions and hands that one rig to the body,
 * head and clip builders, so they agree on where the joints are. Nodes and skin come before the
 * meshes, because each mesh node needs the armature and the skin index. The ground speeds are
 * measured last, from the same gait settings the clips were given.
 */
#include "people.h"

#include <glm/gtc/matrix_transform.hpp>

#include "body.h"
#include "game/core/mats.h"
#include "mesh.h"

namespace chargen {

namespace {

// The five arguments are what differs between walkers; foot lift, lean and elbow bend are fixed
// here, and the foot spacing keeps the default of Gait.
Gait walk_gait(float speed, float period, float duty, float hips, float arm) {
    Gait g;
    g.speed = speed;
    g.period = period;
    g.duty = duty;
    g.hips = hips;
    g.arm = arm;
    g.lift = 0.1f;
    g.lean = 0.04f;
    g.elbow = 0.25f;
    return g;
}

// Differs from the walk by a higher foot lift, a lean of about 10 degrees and elbows bent about 77
// degrees.
Gait run_gait(float speed, float period, float duty, float hips) {
    Gait g;
    g.speed = speed;
    g.period = period;
    g.duty = duty;
    g.hips = hips;
    g.arm = 0.6f;
    g.lift = 0.2f;
    g.lean = 0.18f;
    g.elbow = 1.35f;
    return g;
}

// A name with no row in the table still gives a usable material: mid grey, roughness 0.8. The name
// is kept either way, since the game replaces materials by name.
engine::render::MaterialRef material(const std::string& name) {
    auto m = std::make_shared<engine::render::MaterialDesc>();
    m->name = name;
    m->albedo = glm::vec4(0.6f, 0.6f, 0.6f, 1.0f);
    m->roughness = 0.8f;
    for (const game::Mats::FlatRow& row : game::Mats::FLAT)
        if (name == row.name) {
            // A colour that does not parse leaves the grey in place, while roughness and metalness
            // are still taken from the row.
            m->albedo = game::Mats::parse_color(row.color).value_or(m->albedo);
            m->roughness = row.roughness;
            m->metallic = row.metalness;
        }
    return m;
}

}  // namespace

std::vector<Look> all_people() {
    std::vector<Look> out;
    {
        // The mover: beanie, beard, an old coat over jeans. Walk, run and crouched walk
        // cover 3.1, 5.4 and 1.5 m/s at rate 1.
        Look l;
        l.id = "hobo";
        l.kind = "mover";
        l.body.shoulder = 1.05f;
        l.top = "coat";
        l.pants = "jeans";
        l.hat = "beanie";
        l.hat_mat = "beanie";
        l.beard = true;
        l.long_coat = true;
        l.style.stoop = 0.05f;
        // In one double step the ground passes 3.1 * 0.56 = 1.74 m. Each foot stands for 0.45 of
        // the period, so for at least a tenth of it neither foot is down.
        l.clips.walk = walk_gait(3.1f, 0.56f, 0.45f, 0.09f, 0.45f);
        l.clips.run = run_gait(5.4f, 0.52f, 0.3f, 0.13f);
        l.clips.crouch_walk = walk_gait(1.5f, 0.8f, 0.6f, 0.36f, 0.2f);
        l.clips.crouch = true;
        out.push_back(l);
    }
    {
        Look l;
        l.id = "biz";
        l.kind = "client";
        l.body.height = 1.8f;
        l.top = "suit";
        l.pants = "suit";
        l.tie = true;
        l.briefcase = true;
        l.client_face = true;
        l.clips.walk = walk_gait(1.35f, 1.0f, 0.6f, 0.02f, 0.3f);
        // Zero speed means no run: build_person then skips the measurement and run_speed stays 0.
        l.clips.run.speed = 0.0f;
        out.push_back(l);
    }
    // Starts a townsperson from height and two speeds; kind is left at its default "resident",
    // which is what later selects the resident clips. The blocks below override what sets each one
    // apart.
    auto resident = [&](const std::string& type, float height, float walk, float run) {
        Look l;
        l.id = "town_" + type;
        l.body.height = height;
        // Faster walkers step quicker as well as longer: 0.7 m/s gives a period of 1.25 s, 1.25
        // m/s gives 1.085 s. The clamp keeps the period within 0.95 to 1.3 s for other speeds.
        l.clips.walk = walk_gait(walk, std::clamp(1.25f - 0.3f * (walk - 0.7f), 0.95f, 1.3f), 0.62f,
                                 0.03f, 0.3f);
        // The same idea for the run: 2.1 m/s gives 0.782 s and 3.6 m/s gives 0.692 s. The hips
        // sink with speed too, from 0.122 m to 0.152 m for those two.
        l.clips.run = run_gait(run, std::clamp(0.8f - 0.06f * (run - 1.8f), 0.62f, 0.8f), 0.36f,
                               0.08f + 0.02f * run);
        return l;
    };
    {
        Look l = resident("ded", 1.7f, 0.8f, 2.1f);
        l.style.stoop = 0.3f;
        l.style.swing = 0.5f;
        l.top = "sock";
        l.pants = "suit";
        l.hair = "curb";
        l.hat = "cap";
        l.hat_mat = "coat";
        l.moustache = true;
        l.beard_mat = "curb";
        out.push_back(l);
    }
    {
        Look l = resident("mama", 1.66f, 1.0f, 2.6f);
        l.body.shoulder = 0.9f;
        l.body.hip = 1.08f;
        l.top = "towel";
        l.pants = "jeans";
        l.skirt = true;
        l.bun = true;
        l.clips.act = "rock";
        out.push_back(l);
    }
    {
        Look l = resident("dvornik", 1.76f, 1.05f, 3.2f);
        l.top = "tshirt";
        l.pants = "jeans";
        l.vest = true;
        l.broom = true;
        l.hat = "beanie";
        l.hat_mat = "coat";
        l.beard = true;
        l.beard_mat = "hair";
        l.clips.act = "sweep";
        out.push_back(l);
    }
    {
        Look l = resident("pacan", 1.74f, 1.2f, 3.6f);
        l.body.shoulder = 0.95f;
        l.top = "blackPlastic";
        l.pants = "blackPlastic";
        l.stripes = true;
        l.shoe = "white";
        l.hat = "cap";
        l.hat_mat = "blackPlastic";
        l.style.swing = 1.3f;
        out.push_back(l);
    }
    {
        Look l = resident("babka", 1.58f, 0.7f, 1.8f);
        l.body.hip = 1.15f;
        l.body.shoulder = 0.92f;
        l.belly = 0.03f;
        l.style.stoop = 0.35f;
        l.style.swing = 0.4f;
        l.top = "teddy";
        l.pants = "sock";
        l.skirt = true;
        l.hat = "scarf";
        l.hat_mat = "redPlastic";
        out.push_back(l);
    }
    {
        Look l = resident("muzhik", 1.82f, 1.25f, 3.4f);
        l.body.shoulder = 1.12f;
        l.body.hip = 1.05f;
        l.belly = 0.06f;
        l.top = "shirt";
        l.sleeve = "skin";
        l.pants = "suit";
        l.moustache = true;
        l.beard_mat = "hair";
        out.push_back(l);
    }
    return out;
}

// Asset indices returned by the add calls tie the parts together, so the order is armature, bones,
// skin, meshes, clips.
Built build_person(const Look& look) {
    Built out;
    engine::assets::ModelAsset& a = out.asset;
    a.name = look.id;
    const Rig rig = make_rig(look.body);

    int armature = a.add_node("Armature");
    engine::assets::SkinDesc skin;
    skin.name = "Armature";
    // Maps a bone to its node index. A parent must be added before its children, which holds
    // because BONE_PARENT refers only to lower bone numbers.
    std::vector<int> node_of(BONE_COUNT, -1);
    for (int b = 0; b < BONE_COUNT; ++b) {
        engine::anim::BonePose rest;
        rest.position = rig.offset[size_t(b)];
        int parent = BONE_PARENT[b] < 0 ? armature : node_of[size_t(BONE_PARENT[b])];
        node_of[size_t(b)] = a.add_node(bone_node_name(b), parent, rest);
        skin.joints.push_back(node_of[size_t(b)]);
        // Rest rotations are the identity, so the bind matrix is a pure translation and its
        // inverse moves a vertex into the bone's space. For the default hips at y 0.98 it shifts
        // by -0.98. The joints and these matrices must stay in bone order, side by side.
        skin.inverse_bind.push_back(
            glm::inverse(glm::translate(glm::mat4(1.0f), rig.rest_global[size_t(b)])));
    }
    int skin_index = a.add_skin(std::move(skin));

    // Shared by all meshes of the person, so a name used on both body and head gives one material
    // object.
    std::map<std::string, engine::render::MaterialRef> mats;
    // `shapes` is the number of blend shapes the mesh carries; the node gets that many weights,
    // all zero, so the face starts neutral.
    auto add_mesh = [&](const std::string& name, const MeshBuilder& mb, size_t shapes) {
        engine::render::MeshData m = mb.take(name);
        for (auto& s : m.surfaces) {
            auto& mat = mats[s.material_name];
            if (!mat) mat = material(s.material_name);
            s.material = mat;
        }
        int node = a.add_node(name, armature);
        a.set_node_mesh(node, a.add_mesh(std::move(m)), skin_index);
        a.nodes[size_t(node)].morph_weights.assign(shapes, 0.0f);
    };
    MeshBuilder body;
    build_body(look, rig, body);
    add_mesh("Body", body, 0);
    std::vector<std::pair<std::string, MeshBuilder>> head;
    build_head_parts(look, rig, head);
    for (auto& [name, mb] : head)
        add_mesh(name, mb, name == "Head" ? (look.client_face ? 3 : FACE_SHAPES.size()) : 0);

    // Everyone gets the standing clips; the kind then picks one further set. A kind outside these
    // three would get the standing clips alone.
    std::vector<engine::anim::AnimationClip> clips;
    standing_clips(rig, look.style, clips, look.clips);
    if (look.kind == "mover") mover_clips(rig, look.style, clips);
    if (look.kind == "resident") resident_clips(rig, look.style, look.clips, clips);
    if (look.kind == "client") client_clips(rig, look.style, clips);
    for (auto& c : clips) a.add_clip(std::move(c));

    // The pose function is measured rather than look.clips.walk.speed copied, so the number
    // follows what the planted foot really does.
    out.walk_speed =
        measure_stance_speed(rig, gait(rig, look.style, look.clips.walk), look.clips.walk.period);
    if (look.clips.run.speed > 0.0f)
        out.run_speed =
            measure_stance_speed(rig, gait(rig, look.style, look.clips.run), look.clips.run.period);
    a.nodes[size_t(armature)].extras = engine::json{{"kind", "character"}, {"id", look.id}};
    return out;
}

engine::assets::ModelAsset build_dog() {
    // A yard mutt, standing, facing +z with its feet at y 0: moved and bobbed whole by the
    // town's dog view.
    engine::assets::ModelAsset a;
    a.name = "dog";
    MeshBuilder mb;
    // The mesh calls want a weight rule, but the dog has no skin: the joints and weights are
    // cleared again below.
    WeightRule none = rigid(0);
    const std::string fur = "teddy";
    mb.lathe(fur,
             {{{0, 0.42f, -0.26f}, 0.1f, 0.11f},
              {{0, 0.44f, -0.05f}, 0.12f, 0.13f},
              {{0, 0.46f, 0.16f}, 0.125f, 0.135f}},
             none, {1, 0, 0}, 12, 0.8f);
    mb.limb(fur, {0, 0.5f, 0.2f}, {0, 0.6f, 0.3f}, 0.07f, 0.065f, none);  // neck
    mb.ellipsoid(fur, {0, 0.63f, 0.33f}, {0.085f, 0.08f, 0.095f}, none);
    mb.limb(fur, {0, 0.61f, 0.38f}, {0, 0.59f, 0.49f}, 0.045f, 0.035f, none, 8);  // muzzle
    mb.ellipsoid("black", {0, 0.6f, 0.5f}, {0.018f, 0.014f, 0.012f}, none);
    // Mirrors eyes, ears and legs across x; the ears also tilt in opposite directions, by 0.5
    // radians.
    for (int s = 0; s < 2; ++s) {
        float x = s == 0 ? 1.0f : -1.0f;
        mb.ellipsoid("black", {0.04f * x, 0.66f, 0.41f}, glm::vec3(0.011f), none);
        mb.ellipsoid("coat", {0.06f * x, 0.7f, 0.3f}, {0.02f, 0.05f, 0.035f}, none, 0,
                     glm::angleAxis(0.5f * x, glm::vec3(0, 0, 1)));
        // Front legs at z 0.14, hind legs at -0.22. Upper and lower limb share the point at height
        // 0.2, and the paw's centre height equals its vertical radius, 0.022, so it touches y 0.
        for (float z : {0.14f, -0.22f}) {
            mb.limb(fur, {0.07f * x, 0.42f, z}, {0.07f * x, 0.2f, z + 0.01f}, 0.042f, 0.032f, none,
                    8);
            mb.limb(fur, {0.07f * x, 0.2f, z + 0.01f}, {0.07f * x, 0.03f, z}, 0.03f, 0.026f, none,
                    8);
            mb.ellipsoid("coat", {0.07f * x, 0.022f, z + 0.025f}, {0.03f, 0.022f, 0.04f}, none);
        }
    }
    mb.limb(fur, {0, 0.47f, -0.33f}, {0, 0.62f, -0.47f}, 0.03f, 0.015f, none, 6);  // tail
    engine::render::MeshData m = mb.take("Dog");
    std::map<std::string, engine::render::MaterialRef> mats;
    for (auto& s : m.surfaces) {
        s.joints.clear();
        s.weights.clear();
        auto& mat = mats[s.material_name];
        if (!mat) mat = material(s.material_name);
        s.material = mat;
    }
    int root = a.add_node("dog");
    int node = a.add_node("Dog", root);
    a.set_node_mesh(node, a.add_mesh(std::move(m)));
    return a;
}

}  // namespace chargen
