/*
 * Builds a rigged, animated humanoid entirely from code. A bone table is turned into nodes, a skin
 * and a map of rest positions; boxes are then laid between those positions and bound to joints by
 * index. The meshes are attached to nodes that share the one skin, and the clips address their
 * targets by node name. The order matters: bones come before boxes, and the skin must be added
 * before a mesh node can refer to its index.
 */
#include "engine/assets/test_character.h"

#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_instance.h"

namespace engine::assets {

namespace {

constexpr const char* P = "mixamorig";

// Offsets are relative to the parent, in metres. Bones have no rest rotation, so a global position
// is the plain sum of the offsets up the chain.
struct BoneDef {
    std::string name;
    std::string parent;  // "" for the root bone
    glm::vec3 offset;
};

// Parents must come before their children, because the builder looks a parent up by name while it
// goes through the list. There are 7 central bones and 8 per side, 23 in all; fingers add a toe
// end and 5 x 4 finger joints per side, giving 65.
std::vector<BoneDef> bone_defs(bool fingers) {
    std::vector<BoneDef> b = {
        {"Hips", "", {0, 0.95f, 0}},
        {"Spine", "Hips", {0, 0.10f, 0}},
        {"Spine1", "Spine", {0, 0.12f, 0}},
        {"Spine2", "Spine1", {0, 0.12f, 0}},
        {"Neck", "Spine2", {0, 0.14f, 0}},
        {"Head", "Neck", {0, 0.10f, 0}},
        {"HeadTop_End", "Head", {0, 0.20f, 0}},
    };
    for (int side = 0; side < 2; ++side) {
        std::string s = side == 0 ? "Left" : "Right";
        float x = side == 0 ? 1.0f : -1.0f;  // facing +Z, the left side is +X
        b.push_back({s + "Shoulder", "Spine2", {0.06f * x, 0.10f, 0}});
        b.push_back({s + "Arm", s + "Shoulder", {0.12f * x, 0, 0}});
        b.push_back({s + "ForeArm", s + "Arm", {0.27f * x, 0, 0}});
        b.push_back({s + "Hand", s + "ForeArm", {0.25f * x, 0, 0}});
        b.push_back({s + "UpLeg", "Hips", {0.09f * x, -0.05f, 0}});
        b.push_back({s + "Leg", s + "UpLeg", {0, -0.42f, 0}});
        b.push_back({s + "Foot", s + "Leg", {0, -0.42f, 0}});
        b.push_back({s + "ToeBase", s + "Foot", {0, -0.05f, 0.11f}});
        if (fingers) {
            b.push_back({s + "Toe_End", s + "ToeBase", {0, 0, 0.07f}});
            const char* names[] = {"Thumb", "Index", "Middle", "Ring", "Pinky"};
            for (int f = 0; f < 5; ++f) {
                std::string parent = s + "Hand";
                for (int j = 1; j <= 4; ++j) {
                    std::string n = s + "Hand" + names[f] + std::to_string(j);
                    // The first joint spreads the fingers across the palm along Z, from 0.035 for
                    // the thumb to -0.045 for the pinky. The later joints go straight on along the
                    // arm.
                    glm::vec3 off = j == 1 ? glm::vec3(0.08f * x, 0, 0.035f - 0.02f * f)
                                           : glm::vec3(0.025f * x, 0, 0);
                    b.push_back({n, parent, off});
                    parent = n;
                }
            }
        }
    }
    return b;
}

// A box from a to b with half-width w, split into `rows` along its length, weighted to one
// joint. Faces get their own vertices so normals are flat.
void add_box(render::MeshSurface& s, glm::vec3 a, glm::vec3 b, float w, int joint, int rows) {
    glm::vec3 axis = b - a;
    float len = glm::length(axis);
    if (len < 1e-5f) return;
    glm::vec3 d = axis / len;
    // The helper axis must not be parallel to the box, or the cross product would vanish. Upright
    // boxes such as legs and the torso therefore use Z instead of Y.
    glm::vec3 up = std::fabs(d.y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::vec3 u = glm::normalize(glm::cross(d, up)) * w;
    // u, v and d form a right-handed frame, which the winding of the sides and caps relies on.
    glm::vec3 v = glm::normalize(glm::cross(d, u)) * w;
    auto vert = [&](glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        s.positions.push_back(p);
        s.normals.push_back(glm::normalize(n));
        s.uvs.push_back(uv);
        s.joints.push_back(glm::u16vec4(uint16_t(joint), 0, 0, 0));
        s.weights.push_back(glm::vec4(1, 0, 0, 0));
    };
    // Four sides, each a strip of rows.
    glm::vec3 side_dirs[4][2] = {{u, v}, {v, -u}, {-u, -v}, {-v, u}};
    for (auto& sd : side_dirs) {
        glm::vec3 n = sd[0], t = sd[1];
        uint32_t base = uint32_t(s.positions.size());
        for (int r = 0; r <= rows; ++r) {
            float f = float(r) / float(rows);
            glm::vec3 c = a + axis * f + n;
            vert(c - t, n, {0, f});
            vert(c + t, n, {1, f});
        }
        for (int r = 0; r < rows; ++r) {
            // Row r starts at base + 2r, with the -t vertex first. For r = 0 the triangles are 0,
            // 1, 3 and 0, 3, 2, counter-clockwise seen from outside.
            uint32_t i = base + uint32_t(r) * 2;
            s.indices.insert(s.indices.end(), {i, i + 1, i + 3, i, i + 3, i + 2});
        }
    }
    for (int cap = 0; cap < 2; ++cap) {
        glm::vec3 c = cap ? b : a;
        glm::vec3 n = cap ? d : -d;
        uint32_t base = uint32_t(s.positions.size());
        vert(c - u - v, n, {0, 0});
        vert(c + u - v, n, {1, 0});
        vert(c + u + v, n, {1, 1});
        vert(c - u + v, n, {0, 1});
        // The corners run counter-clockwise as seen from beyond b, so the cap at a needs the
        // reverse order to face outward.
        if (cap)
            s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            s.indices.insert(s.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

glm::quat about(glm::vec3 axis, float angle) {
    return glm::angleAxis(angle, glm::normalize(axis));
}

anim::TransformTrack rot_track(const std::string& bone, std::vector<float> times,
                               std::vector<glm::quat> values,
                               anim::Interpolation interp = anim::Interpolation::linear) {
    anim::TransformTrack t;
    // The prefix makes the track target a bone node. It also keeps the head bone apart from the
    // mesh node called "Head".
    t.target = std::string(P) + bone;
    t.rotation.times = std::move(times);
    t.rotation.values = std::move(values);
    t.rotation.interpolation = interp;
    return t;
}

}  // namespace

ModelAsset build_test_character(const TestCharacterOptions& options) {
    ModelAsset a;
    a.name = "test_character";
    int armature = a.add_node("Armature");
    std::vector<BoneDef> defs = bone_defs(options.fingers);
    std::map<std::string, int> node_of;
    std::map<std::string, glm::vec3> global_of;
    SkinDesc skin;
    skin.name = "Armature";
    for (const BoneDef& b : defs) {
        // The root bone hangs from the armature. at() throws if a parent has not been added yet.
        int parent = b.parent.empty() ? armature : node_of.at(b.parent);
        anim::BonePose rest;
        rest.position = b.offset;
        int n = a.add_node(P + b.name, parent, rest);
        node_of[b.name] = n;
        glm::vec3 g = (b.parent.empty() ? glm::vec3(0) : global_of.at(b.parent)) + b.offset;
        global_of[b.name] = g;
        // Joints are added in the order of defs, so an index into defs is also a joint index; the
        // joint lambda depends on this.
        skin.joints.push_back(n);
        // The rest pose has no rotation, so the bind matrix is a pure translation. Spine sits at y
        // = 0.95 + 0.10 = 1.05, and its inverse moves by -1.05.
        skin.inverse_bind.push_back(glm::inverse(glm::translate(glm::mat4(1.0f), g)));
    }
    auto joint = [&](const std::string& bone) {
        for (size_t j = 0; j < defs.size(); ++j)
            if (defs[j].name == bone) return int(j);
        // An unknown name falls back to joint 0, the hips, whereas the position lookup below
        // throws.
        return 0;
    };
    auto at = [&](const std::string& bone) { return global_of.at(bone); };
    // Zero or negative segments count as one, which keeps add_box from dividing by zero.
    int rows = std::max(1, options.segments);

    auto checker = std::make_shared<render::CpuTexture>();
    checker->image = render::Image::filled(8, 8, {40, 60, 140, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2) checker->image.set_pixel(x, y, {60, 90, 190, 255});
    auto clothes = std::make_shared<render::MaterialDesc>();
    clothes->name = "clothes";
    clothes->albedo_texture = checker;
    clothes->roughness = 0.9f;
    auto skin_mat = std::make_shared<render::MaterialDesc>();
    skin_mat->name = "skin";
    skin_mat->albedo = {0.9f, 0.7f, 0.55f, 1.0f};
    skin_mat->roughness = 0.6f;

    render::MeshData body;
    body.name = "Body";
    render::MeshSurface cloth_s, skin_s;
    cloth_s.material = clothes;
    cloth_s.material_name = "clothes";
    skin_s.material = skin_mat;
    skin_s.material_name = "skin";
    // The torso box follows Spine1 alone and spans y 0.89 to 1.43. The hips box after it spans
    // 0.87 to 1.05 and is slightly wider, so it encloses the torso's lower end in the rest pose.
    add_box(cloth_s, at("Hips") + glm::vec3(0, -0.06f, 0), at("Spine2") + glm::vec3(0, 0.14f, 0),
            0.14f, joint("Spine1"), rows);
    add_box(cloth_s, at("Hips") + glm::vec3(0, -0.08f, 0), at("Spine"), 0.15f, joint("Hips"), rows);
    for (std::string s : {"Left", "Right"}) {
        add_box(cloth_s, at(s + "Arm"), at(s + "ForeArm"), 0.045f, joint(s + "Arm"), rows);
        add_box(cloth_s, at(s + "ForeArm"), at(s + "Hand"), 0.04f, joint(s + "ForeArm"), rows);
        // The hand has no bone to end at unless fingers are on, so the box runs on in the
        // forearm's direction for 0.35 of its length: 0.25 x 0.35 = 0.0875.
        add_box(skin_s, at(s + "Hand"),
                at(s + "Hand") + (at(s + "Hand") - at(s + "ForeArm")) * 0.35f, 0.035f,
                joint(s + "Hand"), rows);
        add_box(cloth_s, at(s + "UpLeg"), at(s + "Leg"), 0.07f, joint(s + "UpLeg"), rows);
        add_box(cloth_s, at(s + "Leg"), at(s + "Foot"), 0.055f, joint(s + "Leg"), rows);
        add_box(cloth_s, at(s + "Foot") + glm::vec3(0, -0.02f, -0.04f), at(s + "ToeBase"), 0.045f,
                joint(s + "Foot"), rows);
    }
    add_box(skin_s, at("Neck"), at("Head"), 0.045f, joint("Neck"), rows);
    body.surfaces = {std::move(cloth_s), std::move(skin_s)};

    render::MeshData head;
    head.name = "Head";
    render::MeshSurface face;
    face.material = skin_mat;
    face.material_name = "skin";
    add_box(face, at("Head"), at("HeadTop_End"), 0.095f, joint("Head"), rows);
    render::MorphTarget smile;
    smile.name = "smile";
    glm::vec3 head_mid = (at("Head") + at("HeadTop_End")) * 0.5f;
    // Morph positions are offsets and need one entry per vertex, so vertices that stay put get
    // zero. The head's middle is at y = 1.63; a front vertex at x = 0.095, y = 1.53 moves out by
    // 0.01425 and up by 0.02.
    for (const glm::vec3& p : face.positions) {
        // The lower front corners widen and lift.
        bool mouth = p.z > 0.0f && p.y < head_mid.y;
        smile.positions.push_back(mouth ? glm::vec3(p.x * 0.15f, 0.02f, 0.0f) : glm::vec3(0.0f));
    }
    face.morphs.push_back(std::move(smile));
    head.surfaces = {std::move(face)};

    int skin_index = a.add_skin(std::move(skin));
    int body_node = a.add_node("Body", armature);
    a.set_node_mesh(body_node, a.add_mesh(std::move(body)), skin_index);
    int head_node = a.add_node("Head", armature);
    // Both meshes use the same skin, so their joint indices mean the same bones.
    a.set_node_mesh(head_node, a.add_mesh(std::move(head)), skin_index);
    // One weight for the single blend shape, starting at rest.
    a.nodes[head_node].morph_weights = {0.0f};
    a.nodes[armature].extras = json{{"kind", "test_character"}};

    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The rest pose holds the arms straight out along X. Turning the left arm by -1.25 radians
    // about Z, or the right by +1.25, brings it down beside the body.
    const float ARMS_DOWN = 1.25f;

    anim::AnimationClip idle;
    idle.name = "idle";
    idle.loop_mode = anim::LoopMode::loop;
    idle.length = 2.0f;
    // The last key repeats the first, so the loop closes without a jump.
    idle.tracks.push_back(
        rot_track("Spine1", {0, 1, 2}, {about(X, 0), about(X, 0.05f), about(X, 0)}));
    idle.tracks.push_back(rot_track("Head", {0, 1, 2}, {about(Y, 0), about(Y, 0.1f), about(Y, 0)}));
    idle.tracks.push_back(rot_track("LeftArm", {0}, {about(Z, -ARMS_DOWN)}));
    idle.tracks.push_back(rot_track("RightArm", {0}, {about(Z, ARMS_DOWN)}));
    a.add_clip(std::move(idle));

    anim::AnimationClip walk;
    walk.name = "walk";
    walk.loop_mode = anim::LoopMode::loop;
    walk.length = 1.0f;
    std::vector<float> t5 = {0, 0.25f, 0.5f, 0.75f, 1.0f};
    // A positive turn about X moves a hanging leg backward, towards -Z. With sign 1 the leg starts
    // behind, passes the middle at 0.25 s and is in front at 0.5 s; the other leg gets -1 and runs
    // opposite.
    auto swing = [&](float amp, float sign) {
        return std::vector<glm::quat>{about(X, sign * amp), about(X, 0), about(X, -sign * amp),
                                      about(X, 0), about(X, sign * amp)};
    };
    walk.tracks.push_back(rot_track("LeftUpLeg", t5, swing(0.5f, 1)));
    walk.tracks.push_back(rot_track("RightUpLeg", t5, swing(0.5f, -1)));
    // The knee bends to 0.6 at 0.25 s, while the left leg swings forward. The right knee does the
    // same half a cycle later, at 0.75 s.
    walk.tracks.push_back(rot_track(
        "LeftLeg", t5,
        {about(X, 0.1f), about(X, 0.6f), about(X, 0.1f), about(X, 0.1f), about(X, 0.1f)}));
    walk.tracks.push_back(rot_track(
        "RightLeg", t5,
        {about(X, 0.1f), about(X, 0.1f), about(X, 0.1f), about(X, 0.6f), about(X, 0.1f)}));
    auto arm_swing = [&](float down, float sign) {
        std::vector<glm::quat> q;
        for (float k : {1.0f, 0.0f, -1.0f, 0.0f, 1.0f})
            q.push_back(about(Z, down) * about(Y, sign * 0.35f * k));
        return q;
    };
    // Both arms take the same sign because they point opposite ways along X: at time 0 the left
    // goes forward and the right back, each against the leg on its own side.
    walk.tracks.push_back(rot_track("LeftArm", t5, arm_swing(-ARMS_DOWN, -1)));
    walk.tracks.push_back(rot_track("RightArm", t5, arm_swing(ARMS_DOWN, -1)));
    anim::TransformTrack hips;
    hips.target = std::string(P) + "Hips";
    hips.translation.times = t5;
    // Full local positions, not offsets from rest: 0.95 is the hips' rest height, and the body
    // dips by 0.03 twice per cycle.
    hips.translation.values = {
        {0, 0.95f, 0}, {0, 0.92f, 0}, {0, 0.95f, 0}, {0, 0.92f, 0}, {0, 0.95f, 0}};
    walk.tracks.push_back(std::move(hips));
    a.add_clip(std::move(walk));

    anim::AnimationClip wave;
    wave.name = "wave";
    wave.length = 1.2f;
    wave.tracks.push_back(
        rot_track("RightArm", {0, 0.3f, 0.9f, 1.2f},
                  {about(Z, ARMS_DOWN), about(Z, -1.1f), about(Z, -1.1f), about(Z, ARMS_DOWN)}));
    wave.tracks.push_back(
        rot_track("RightForeArm", {0, 0.3f, 0.5f, 0.7f, 0.9f},
                  {about(Y, 0), about(Y, 0.5f), about(Y, -0.5f), about(Y, 0.5f), about(Y, 0)},
                  anim::Interpolation::step));
    anim::MorphTrack smile_track;
    // This names the mesh node, not the bone, since the blend shape belongs to the mesh. The count
    // of 1 means one weight per key.
    smile_track.target = "Head";
    smile_track.count = 1;
    smile_track.times = {0, 0.4f, 1.2f};
    smile_track.weights = {0, 1, 0};
    wave.morph_tracks.push_back(std::move(smile_track));
    a.add_clip(std::move(wave));
    return a;
}

render::MeshData test_character_mesh_at(const std::string& clip, double t) {
    // The character is built anew on each call, so keep the asset yourself when baking many poses.
    return pose_model_mesh(build_test_character(), clip, t);
}

}  // namespace engine::assets
