/*
 * Holds the emote tables and the skeleton modifier that turns an id into arm, spine and face
 * motion. Mod::play sets id and resets age; frame_update advances age, clears id once DUR has
 * passed and eases the face, while process_modification reads the same two fields to aim the hands
 * without changing them. Hand targets are offsets from the head along axes measured on the current
 * pose, so they follow the body's stance and size. Lookups with an unknown id fall back to a
 * default instead of failing.
 */
#include "game/player/emotes.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/ik.h"
#include "engine/assets/model_node.h"

namespace game {

namespace {
// Indexes both Mod::BONES and Mod::bones, so the order here must match BONES entry for entry.
enum B {
    HIPS,
    SPINE1,
    SPINE2,
    NECK,
    HEAD,
    L_SH,
    R_SH,
    L_ARM,
    L_FORE,
    L_HAND,
    R_ARM,
    R_FORE,
    R_HAND
};
}

// An id here also needs a branch in process_modification to move the arms and an entry in face to
// change the expression; lacking either, that part stays still.
const std::array<Emotes::Entry, 12> Emotes::LIST = {{
    {"wave", "👋", "Махать"},
    {"up", "👍", "Палец вверх"},
    {"down", "👎", "Палец вниз"},
    {"middle", "🖕", "Средний палец"},
    {"dance", "💃", "Танец"},
    {"laugh", "😂", "Смех"},
    {"handshake", "🤝", "Рукопожатие"},
    {"hug", "🤗", "Обнять"},
    {"punchair", "👊", "Удар в воздух"},
    {"highfive", "🖐", "Пять"},
    {"smoke", "🚬", "Закурить"},
    {"drink", "🍺", "Выпить"},
}};

// Each key is also an id in LIST. The text speaks to the partner, as something done to them.
const std::map<std::string, std::string> Emotes::PAIRED = {
    {"handshake", "пожал(а) тебе руку"},
    {"hug", "обнял(а) тебя"},
    {"highfive", "дал(а) тебе пять"},
};

// The position is the blend shape index _face writes to, so the order must match the head mesh,
// and the names must match the keys used in face.
const std::array<const char*, 10> Emotes::MORPH = {"smile",    "angry",     "surprise", "fear",
                                                   "pain",     "mouthOpen", "sneer",    "browUp",
                                                   "browDown", "squint"};

const std::map<std::string, float>& Emotes::face(const std::string& id) {
    static const std::map<std::string, std::map<std::string, float>> faces = {
        {"wave", {{"smile", 0.7f}, {"browUp", 0.3f}}},
        {"highfive", {{"smile", 0.9f}, {"mouthOpen", 0.3f}, {"browUp", 0.4f}}},
        {"up", {{"smile", 0.6f}}},
        {"down", {{"angry", 0.4f}, {"browDown", 0.6f}, {"sneer", 0.3f}}},
        {"middle", {{"angry", 0.8f}, {"sneer", 0.9f}, {"browDown", 0.5f}}},
        {"dance", {{"smile", 0.8f}, {"mouthOpen", 0.25f}}},
        {"laugh", {{"smile", 1.0f}, {"mouthOpen", 0.8f}, {"squint", 0.6f}}},
        {"punchair", {{"angry", 0.5f}, {"mouthOpen", 0.9f}, {"browDown", 0.4f}}},
        {"handshake", {{"smile", 0.5f}}},
        {"hug", {{"smile", 0.8f}, {"squint", 0.3f}}},
        {"smoke", {{"squint", 0.5f}}},
        {"drink", {{"squint", 0.3f}, {"mouthOpen", 0.3f}}},
    };
    // An empty or unknown id gets this empty map, which _face uses to relax every shape to 0.
    static const std::map<std::string, float> none;
    auto it = faces.find(id);
    return it == faces.end() ? none : it->second;
}

bool Emotes::has(const std::string& id) {
    return std::any_of(LIST.begin(), LIST.end(), [&](const Entry& e) { return id == e.id; });
}

std::string Emotes::icon(const std::string& id) {
    for (const Entry& e : LIST)
        if (id == e.id) return e.icon;
    return "";
}

std::string Emotes::label(const std::string& id) {
    for (const Entry& e : LIST)
        if (id == e.id) return e.label;
    return id;
}

void Emotes::Mod::enter_tree() {
    // Filled before the parent is checked, so under anything but a skeleton all bones count as
    // missing and process_modification leaves the pose alone.
    bones.fill(-1);
    auto* skel = dynamic_cast<engine::anim::Skeleton*>(parent());
    if (!skel) return;
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i] = skel->find_bone(std::string("mixamorig") + BONES[i]);
}

void Emotes::Mod::play(const std::string& emote_id) {
    // An unknown id leaves a running emote as it is. Repeating the current id restarts it, so the
    // arms' weight begins again from 0.
    if (!Emotes::has(emote_id)) return;
    id = emote_id;
    age = 0.0;
}

void Emotes::Mod::set_head(engine::assets::ModelNode* head) {
    _head = engine::WeakRef<engine::assets::ModelNode>(head);
}

// The product of a rise and a fall: 0.5 at age 0.09, 1 at age 1, 0.5 at age 1.9 and 0 from 2.4 on.
// It has reached 0 when DUR ends, so clearing the id causes no jump.
float Emotes::Mod::weight_at(double age) {
    double in = std::clamp(age / 0.18, 0.0, 1.0);
    double out = 1.0 - std::clamp((age - 1.4) / 1.0, 0.0, 1.0);
    return float(in * out);
}

void Emotes::Mod::frame_update(double dt) {
    age += dt;
    if (!id.empty() && age > DUR) id.clear();
    _face(dt);
}

void Emotes::Mod::_face(double dt) {
    engine::assets::ModelNode* head = _head.get();
    if (!head) return;
    // The face lets go 0.5 s before the emote ends, at age 1.9, so it has time to ease back.
    const std::map<std::string, float>& targets =
        (!id.empty() && age < DUR - 0.5) ? Emotes::face(id) : Emotes::face("");
    // Exponential easing keeps the pace independent of the frame rate: a 1/60 s step covers about
    // 18% of the remaining distance, a 0.1 s step about 70%.
    const float k = float(1.0 - std::exp(-12.0 * dt));
    for (size_t i = 0; i < MORPH.size(); ++i) {
        const std::string name = MORPH[i];
        auto t = targets.find(name);
        const bool has_target = t != targets.end();
        float target = has_target ? t->second : 0.0f;
        float cur = face_w.count(name) ? face_w[name] : 0.0f;
        float nw = cur + (target - cur) * k;
        // Easing alone would only creep toward 0. Falling from 0.002 at 60 frames per second, the
        // step is about 0.0004, so the weight snaps to 0.
        if (std::fabs(nw - cur) < 0.0005f && nw < 0.002f) nw = 0.0f;
        // A shape at rest without a target is not written, so the emote stops touching it once it
        // is back at 0.
        if (nw != cur || has_target) {
            face_w[name] = nw;
            if (head->blend_shape_count() > i) head->set_blend_shape_weight(i, nw);
        }
    }
}

void Emotes::Mod::process_modification(engine::anim::Skeleton& sk, double) {
    if (id.empty() || bones[HEAD] < 0) return;
    const float w = weight_at(age);
    if (w <= 0.001f) return;
    // Hips and shoulders give the body axes; without them there is nothing to measure the hand
    // offsets along.
    for (int b : {HIPS, L_SH, R_SH})
        if (bones[size_t(b)] < 0) return;
    const glm::vec3 h = sk.bone_global_position(bones[HEAD]);
    const glm::vec3 hips = sk.bone_global_position(bones[HIPS]);
    auto unit = [](glm::vec3 v) {
        float l = glm::length(v);
        // Coinciding points give a zero vector instead of a division by zero.
        return l > 1e-6f ? v / l : glm::vec3(0.0f);
    };
    const glm::vec3 up = unit(h - hips);
    const glm::vec3 right =
        unit(sk.bone_global_position(bones[R_SH]) - sk.bone_global_position(bones[L_SH]));
    const glm::vec3 fwd = unit(glm::cross(up, right));
    // A hips-to-head distance of 0.62 gives u = 1, so the offsets below are in the proportions of
    // such a body; at 0.31 they are halved.
    const float u = glm::length(h - hips) / 0.62f;
    const float a = float(age);

    glm::vec3 r(0.0f), l(0.0f);
    bool has_r = true, has_l = false;
    if (id == "wave") {
        // The hand swings between 0.24 and 0.44 to the right, nearly two full swings a second.
        r = up * 0.12f + right * (0.34f + 0.1f * std::sin(12 * a)) + fwd * 0.08f;
    } else if (id == "highfive") {
        r = up * 0.14f + right * 0.18f + fwd * 0.32f;
    } else if (id == "up" || id == "middle") {
        r = up * -0.06f + right * 0.2f + fwd * 0.32f;
    } else if (id == "down") {
        r = up * -0.22f + right * 0.2f + fwd * 0.36f;
    } else if (id == "smoke" || id == "drink") {
        r = up * -0.07f + fwd * 0.15f + right * 0.06f;
    } else if (id == "punchair") {
        r = up * (0.32f + 0.1f * std::sin(9 * a)) + right * 0.14f + fwd * 0.06f;
    } else if (id == "handshake") {
        r = up * -0.34f + right * 0.16f + fwd * 0.5f;
    } else if (id == "hug") {
        r = up * -0.3f + right * 0.22f + fwd * 0.5f;
        l = up * -0.3f - right * 0.22f + fwd * 0.5f;
        has_l = true;
    } else if (id == "laugh") {
        // Scaled by u, -0.62 along up is the height of the hips, so both hands hover there with a
        // small shake.
        float y = -0.62f + 0.03f * std::sin(16 * a);
        r = up * y + right * 0.16f + fwd * 0.32f;
        l = up * y - right * 0.16f + fwd * 0.32f;
        has_l = true;
    } else if (id == "dance") {
        // The opposite signs make the hands alternate: one is at 0.24 when the other is at 0.
        r = up * (0.12f + 0.12f * std::sin(8 * a)) + right * 0.32f + fwd * 0.08f;
        l = up * (0.12f - 0.12f * std::sin(8 * a)) - right * 0.32f + fwd * 0.08f;
        has_l = true;
    } else {
        has_r = false;
    }
    // Must come before the arms are solved, because turning the spine carries them along. The
    // targets use h taken before the sway, so the hands still land on them.
    if ((id == "dance" || id == "laugh") && bones[SPINE2] >= 0) {
        float tilt = id == "laugh" ? std::sin(16 * a) * 0.18f * w : std::sin(8 * a) * 0.12f * w;
        glm::quat q =
            glm::angleAxis(std::sin(10 * a) * 0.25f * w, fwd) * glm::angleAxis(tilt, right);
        engine::anim::rotate_bone_global(sk, bones[SPINE2], q);
    }
    // Each arm needs its whole chain of three bones; with one missing, that arm keeps its
    // animation. The direction after the target points down, outward and a little back, mirrored
    // for the left arm.
    if (has_r && bones[R_ARM] >= 0 && bones[R_FORE] >= 0 && bones[R_HAND] >= 0)
        engine::anim::solve_two_bone_ik(sk, bones[R_ARM], bones[R_FORE], bones[R_HAND], h + r * u,
                                        -up + right * 0.6f - fwd * 0.3f, w);
    if (has_l && bones[L_ARM] >= 0 && bones[L_FORE] >= 0 && bones[L_HAND] >= 0)
        engine::anim::solve_two_bone_ik(sk, bones[L_ARM], bones[L_FORE], bones[L_HAND], h + l * u,
                                        -up - right * 0.6f - fwd * 0.3f, w);
}

}  // namespace game
