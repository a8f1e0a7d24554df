/*
 * Builds the player's visible body and turns the player's state into animation. The constructor
 * loads the model, hands it to a CharAnimator, hangs a backpack on the spine and puts the emote
 * and kick modifiers under the skeleton. On each update the body is placed, state changes since
 * the last call (kept in _prev) fire one-shots, and then the locomotion clip and speed are set.
 * One-shots go through trigger, where _dead_hold blocks everything but "getup" after a death until
 * anim_reset. The model, skeleton and modifiers are owned by the scene tree and held here by weak
 * references.
 */
#include "game/player/hobo_body.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animation_player.h"
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/io/files.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_world.h"
#include "game/core/item_defs.h"

namespace game {

namespace {

using engine::assets::ModelNode;

void each_mesh(engine::Node& n, const std::function<void(ModelNode&)>& fn) {
    if (auto* m = dynamic_cast<ModelNode*>(&n)) fn(*m);
    for (const auto& c : n.children()) each_mesh(*c, fn);
}

// Clamped smoothstep: 0.25 gives about 0.16 and 0.5 gives 0.5. The slope is 0 at both ends, so
// motions chained from it join without a jerk.
float ease(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Builds a box of the given full size round its own origin and then moves the node to "at". Each
// face has its own four vertices, 24 in all, so the normals stay flat at the edges. The hex colour
// comes without "#", which is added below.
std::unique_ptr<engine::Node3D> crate_box(const glm::vec3& size, const char* hex,
                                          const glm::vec3& at) {
    auto mesh = std::make_shared<engine::render::MeshData>();
    mesh->name = "pack_box";
    engine::render::MeshSurface s;
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        int ax = f / 2;
        float sg = (f % 2) ? -1.0f : 1.0f;
        glm::vec3 n = axes[ax] * sg, u = axes[(ax + 1) % 3], v = axes[(ax + 2) % 3];
        // Keeps u cross v equal to n on the negative faces too, so all six wind the same way seen
        // from outside.
        if (sg < 0) std::swap(u, v);
        uint32_t base = uint32_t(s.positions.size());
        const float cs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : cs) {
            // n * h is the centre of the face, and the dot products pick the half extent along u
            // and v. A width of 0.42 puts the x faces at -0.21 and 0.21.
            s.positions.push_back(n * h + u * (k[0] * glm::dot(u, h)) +
                                  v * (k[1] * glm::dot(v, h)));
            s.normals.push_back(n);
            s.uvs.push_back({0.5f + 0.5f * k[0], 0.5f + 0.5f * k[1]});
        }
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = std::string("pack_") + hex;
    mat->albedo = engine::render::color_from_hex(std::string("#") + hex);
    mat->roughness = 0.8f;
    s.material = mat;
    s.material_name = mat->name;
    mesh->surfaces.push_back(std::move(s));
    auto node = std::make_unique<ModelNode>("PackBox", mesh);
    // The same layer as the head's meshes, so the own camera leaves the pack out too.
    node->set_layers(HoboBody::OWN_LAYER);
    node->set_position(at);
    return node;
}

}  // namespace

// trigger finds rows by name. A null last entry plays the clip named like the row; "punch" instead
// plays "throw" at 1.9 times the speed. "kick" has no row because KickLeg does it in code.
const std::array<HoboBody::Action, 10> HoboBody::ACTIONS = {{
    {"jump", true, 1.0f, false, false, nullptr},
    {"pickup", true, 1.15f, false, false, nullptr},
    {"hit", true, 1.0f, false, false, nullptr},
    {"die", true, 1.0f, true, false, nullptr},
    {"getup", true, 1.0f, false, false, nullptr},
    {"burp", true, 1.0f, false, true, nullptr},
    {"throw", false, 1.1f, false, false, nullptr},
    {"punch", false, 1.9f, false, false, "throw"},
    {"drink", false, 1.0f, false, false, nullptr},
    {"charge", false, 1.0f, true, false, nullptr},
}};

// Returns the thigh and knee angles over three phases: draw back until 30% of D, strike until 50%,
// then return to 0. Each phase starts at the values the one before ended with. At 15% the ease
// gives 0.5, so the result is 0.4 HIP and 0.5 KNEE; at 50% it is HIP and 0.08, the leg almost
// straight.
glm::vec2 KickLeg::angles_at(double t) {
    const float u = float(t / D);
    if (u < 0.3f) {
        float k = ease(u / 0.3f);
        return {0.8f * HIP * k, KNEE * k};
    }
    if (u < 0.5f) {
        float k = ease((u - 0.3f) / 0.2f);
        return {0.8f * HIP + (HIP - 0.8f * HIP) * k, KNEE + (0.08f - KNEE) * k};
    }
    float k = ease((u - 0.5f) / 0.5f);
    return {HIP * (1.0f - k), 0.08f * (1.0f - k)};
}

// A negative t means no kick is running, which process_modification and the dump read as well.
void KickLeg::frame_update(double dt) {
    if (t < 0.0) return;
    t += dt;
    if (t > D) t = -1.0;
}

void KickLeg::process_modification(engine::anim::Skeleton& sk, double) {
    if (t < 0.0) return;
    // The index -2 asks for the lookup, and the bones found are kept for later kicks.
    if (_thigh == -2) {
        _thigh = sk.find_bone("mixamorigRightUpLeg");
        _shin = sk.find_bone("mixamorigRightLeg");
    }
    if (_thigh < 0 || _shin < 0) return;
    glm::vec2 a = angles_at(t);
    const glm::vec3 x(1, 0, 0);
    // Multiplied on the right, so the turn is about the bone's own x axis, on top of the animated
    // pose. The angles are totals for time t and not steps, so they count on a pose written
    // afresh; applied to their own result they would add up.
    sk.set_bone_pose_rotation(_thigh, sk.bone_pose(_thigh).rotation * glm::angleAxis(-a.x, x));
    sk.set_bone_pose_rotation(_shin, sk.bone_pose(_shin).rotation * glm::angleAxis(a.y, x));
}

HoboBody::HoboBody(BodyEnv env, std::function<PlayerLike()> owner)
    : engine::Node3D("HoboBody"), _env(std::move(env)), _owner(std::move(owner)) {
    auto model = engine::assets::load_model_scene(_env.files.game_path(MODEL));
    // Shadows from every mesh; the head's meshes on the layer the own camera leaves out.
    ModelNode* face = nullptr;
    // When several meshes have "Head" in their name, all go on the own layer but the last one
    // visited becomes the face. With none, face stays null.
    each_mesh(*model, [&](ModelNode& m) {
        m.set_cast_shadow(true);
        if (m.name().find("Head") != std::string::npos) {
            m.set_layers(OWN_LAYER);
            face = &m;
        }
    });
    _model = engine::WeakRef<engine::Node3D>(add_child(std::move(model)));
    // Must precede the animator, which takes its own copy of the clock. With this fallback time
    // stands at 0, so a one-shot longer than the blend keeps its layer until it is released or
    // reset.
    if (!_env.clock) _env.clock = [] { return 0.0; };
    _anim = std::make_unique<CharAnimator>(_model.get(), _env.clock);
    if (auto* sk = _model.get()->find_child_of_type<engine::anim::Skeleton>(true))
        _skel = engine::WeakRef<engine::anim::Skeleton>(sk);
    // Needs _skel set above, otherwise the pack would hang on the body instead of the spine.
    _build_backpack();
    if (engine::anim::Skeleton* sk = _skel.get()) {
        auto mod = std::make_unique<Emotes::Mod>();
        mod->set_head(face);
        _emote = engine::WeakRef<Emotes::Mod>(sk->add_child(std::move(mod)));
        _kick = engine::WeakRef<KickLeg>(sk->make_child<KickLeg>());
    }
}

void HoboBody::_build_backpack() {
    engine::Node3D* host = this;
    // Without a spine bone the pack sits on the body node at back height, measured from the feet.
    // On a bone the offset is relative to that bone, hence the second value below.
    glm::vec3 at(0.0f, 1.25f, -0.22f);
    if (engine::anim::Skeleton* sk = _skel.get()) {
        // The spellings are tried in turn and the first one the skeleton has is used.
        for (const char* bone : {"mixamorigSpine2", "mixamorig:Spine2", "Spine2"}) {
            if (sk->find_bone(bone) < 0) continue;
            host = sk->make_child<engine::anim::BoneAttachment>(bone, "PackMount");
            at = glm::vec3(0.0f, -0.06f, -0.22f);
            break;
        }
    }
    auto* pack = host->make_child<engine::Node3D>("Backpack");
    pack->set_position(at);
    pack->set_rotation(glm::angleAxis(0.08f, glm::vec3(1, 0, 0)));
    pack->add_child(crate_box({0.42f, 0.4f, 0.15f}, "5a3a22", {0, -0.03f, 0}));
    pack->add_child(crate_box({0.46f, 0.07f, 0.18f}, "2a2420", {0, 0.2f, 0}));
    pack->add_child(crate_box({0.12f, 0.03f, 0.03f}, "b8902f", {0, 0.12f, 0.1f}));
    pack->add_child(crate_box({0.045f, 0.52f, 0.02f}, "2a2420", {-0.13f, 0.04f, 0.09f}));
    pack->add_child(crate_box({0.045f, 0.52f, 0.02f}, "2a2420", {0.13f, 0.04f, 0.09f}));
    for (int i = 0; i < 4; ++i) {
        auto* slot = pack->make_child<engine::Node3D>("PackSlot" + std::to_string(i));
        // The anchors lie in a row at x -0.16, -0.055, 0.05 and 0.155, just above the lid, whose
        // top is at 0.235.
        slot->set_position({-0.16f + 0.105f * float(i), 0.26f, 0.0f});
        _slots[size_t(i)] = engine::WeakRef<engine::Node3D>(slot);
    }
    _pack = engine::WeakRef<engine::Node3D>(pack);
    // Runs parallel to _slots and is indexed with it in refresh_backpack, so the two lengths must
    // agree.
    _pack_items.assign(4, "");
}

void HoboBody::trigger(const std::string& name, std::optional<bool> full,
                       std::optional<bool> hold) {
    if (name == "kick") {
        // The kick bypasses the animator, so it needs its own check for a dead body.
        if (!_dead_hold)
            if (KickLeg* k = _kick.get()) k->start();
        return;
    }
    auto row = std::find_if(ACTIONS.begin(), ACTIONS.end(),
                            [&](const Action& a) { return name == a.name; });
    if (row == ACTIONS.end()) return;
    const PlayerLike o = _owner ? _owner() : PlayerLike{};
    const bool moving = o.hspeed > 0.35f;
    // A row with upper_moving gives up the legs while the player walks, so they keep their
    // locomotion clip. An explicit "full" from the caller overrides this.
    bool f = row->full && !(row->upper_moving && moving);
    if (full) f = *full;
    bool h = hold.value_or(row->hold);
    // Once dead, even a second "die" stops here. Only "getup" passes, and it lifts the hold below
    // before its clip starts.
    if (_dead_hold && name != "getup") return;
    if (name == "die") _dead_hold = true;
    if (name == "getup") _dead_hold = false;
    _anim->trigger(row->clip ? row->clip : row->name, f, row->speed, h);
}

// Clears the records only; the layers return to locomotion at the next set_loco, which update_body
// reaches in the same call when it runs this.
void HoboBody::anim_reset() {
    _dead_hold = false;
    _anim->reset_all();
}

void HoboBody::emote(const std::string& id) {
    if (_dead_hold) return;
    if (Emotes::Mod* m = _emote.get()) m->play(id);
}

void HoboBody::place(const glm::vec3& feet, float yaw) {
    // A bad position or angle keeps the last good placement instead of spreading NaN through the
    // transforms.
    if (!engine::is_finite(feet) || !std::isfinite(yaw)) return;
    // The body is turned half a circle from yaw and shifted 0.2 along its own negative z. At yaw 0
    // it stands 0.2 toward +z of the feet, and its local z axis points to -z.
    set_position(feet + glm::vec3(0.2f * std::sin(yaw), 0.0f, 0.2f * std::cos(yaw)));
    set_rotation(glm::angleAxis(yaw + engine::pi<float>, glm::vec3(0, 1, 0)));
}

void HoboBody::update_body(double dt) {
    update_body(dt, _owner ? _owner() : PlayerLike{});
}

void HoboBody::update_body(double dt, const PlayerLike& o) {
    place(o.feet_vis, o.yaw);
    set_visible(!o.cinematic_hide);
    // These checks fire on a change and not on a state: a drink timer raised again while still
    // above 0 starts nothing new, and a hurt timer counts only when it crosses 0.3.
    if (o.drink_t > 0.0f && _prev.drink <= 0.0f) trigger("drink");
    if (o.hurt_t > 0.3f && _prev.hurt <= 0.3f && !o.dead) trigger("hit");
    if (o.dead && !_prev.dead) trigger("die");
    // Without this the held "die" would keep both layers and _dead_hold would go on refusing
    // actions.
    if (!o.dead && _prev.dead) anim_reset();
    // The upward speed tells a jump from stepping off an edge. A fall gets its clip from the air
    // time check at the end.
    if (!o.grounded && _prev.grounded && o.vel.y > 2.0f) trigger("jump");
    // Has to follow all the comparisons above, or no change would ever be seen.
    _prev = {o.drink_t, o.hurt_t, o.dead, o.grounded};
    _air_t = o.grounded ? 0.0 : _air_t + dt;

    const bool moving = o.hspeed > 0.35f;
    // Fatigue shows only while standing still or crouching still: 60 gives 1.5 times the speed.
    // The moving branches replace this value.
    float rate = 1.0f + o.fatigue / 120.0f;
    std::string clip = "idle";
    if (o.crouching) {
        clip = moving ? "crouchWalk" : "crouch";
        if (moving) rate = std::clamp(o.hspeed / 1.5f, 0.6f, 1.4f);
    } else if (o.running && moving) {
        clip = "run";
        // Divided by the speed at which the clip plays at its normal rate, so the steps keep up
        // with the ground: 4.05 gives 0.75. The clamp keeps the legs from crawling or racing at
        // the extremes.
        rate = std::clamp(o.hspeed / 5.4f, 0.7f, 1.35f);
    } else if (moving) {
        clip = "walk";
        rate = std::clamp(o.hspeed / 3.1f, 0.55f, 1.5f);
    }
    _loco = clip;
    _rate = rate;
    _anim->set_loco(clip, rate);
    // Checked after set_loco, which has just dropped any finished one-shot. In a long fall the
    // jump clip therefore starts again each time it ends, while an action on the upper layer alone
    // does not hold it back.
    if (_air_t > 0.25 && !_anim->one_shot(CharAnimator::LOWER)) trigger("jump");
}

void HoboBody::refresh_backpack(const std::vector<ItemRecordRef>& slots) {
    for (size_t i = 0; i < _slots.size(); ++i) {
        engine::Node3D* anchor = _slots[i].get();
        if (!anchor) continue;
        // Detaching hands over ownership and the reset destroys the old model, so nothing piles up
        // between calls.
        while (anchor->child_count() > 0)
            anchor->detach_child(anchor->children().back().get()).reset();
        _pack_items[i].clear();
        // Missing entries count as empty, and entries beyond the last anchor are not shown. The
        // name was cleared above, so a slot whose model cannot be made also reads as "" in the
        // dump.
        const ItemRecordRef item = i < slots.size() ? slots[i] : nullptr;
        if (!item || !_env.defs) continue;
        auto model = item_model(_env.files, *_env.defs, item->def_id, 0.22f);
        if (!model) continue;
        // Fans the items out by -0.375, -0.125, 0.125 and 0.375 radians from first to last.
        model->set_rotation(glm::angleAxis((float(i) - 1.5f) * 0.25f, glm::vec3(0, 0, 1)));
        each_mesh(*model, [](ModelNode& m) { m.set_layers(OWN_LAYER); });
        anchor->add_child(std::move(model));
        _pack_items[i] = item->def_id;
    }
}

// Returns a holder node whose content is centred on its origin and scaled so that its longest side
// equals size. Callers can therefore turn the holder about the item's middle. An id that is
// refused or has no model file gives null.
std::unique_ptr<engine::Node3D> HoboBody::item_model(const engine::Files& files,
                                                     const ItemDefsStore& defs,
                                                     const std::string& id, float size) {
    // The id may come from a peer: only a defined item with a plain file name builds a path.
    if (!ItemDefs::find_def(defs, id) || id.find('/') != std::string::npos ||
        !engine::is_safe_relative_path(id))
        return nullptr;
    const std::string rel = "assets/props/" + id + ".glb";
    if (!files.game_file_exists(rel)) return nullptr;
    auto model = engine::assets::load_model_scene(files.game_path(rel));
    engine::render::Aabb box;
    // Gathers the bounds in the model's own space by carrying the transforms down the tree. A node
    // that is not a Node3D passes its parent's transform on unchanged.
    std::function<void(engine::Node&, const glm::mat4&)> walk = [&](engine::Node& n,
                                                                    const glm::mat4& xf) {
        for (const auto& c : n.children()) {
            auto* n3 = dynamic_cast<engine::Node3D*>(c.get());
            glm::mat4 cx = n3 ? xf * n3->transform() : xf;
            if (auto* m = dynamic_cast<ModelNode*>(c.get()); m && m->mesh()) {
                engine::render::Aabb b = m->mesh()->compute_aabb();
                if (!b.empty())
                    for (int k = 0; k < 8; ++k) {
                        glm::vec3 p((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                                    (k & 4) ? b.max.z : b.min.z);
                        box.expand(glm::vec3(cx * glm::vec4(p, 1.0f)));
                    }
            }
            walk(*c, cx);
        }
    };
    walk(*model, glm::mat4(1.0f));
    auto holder = std::make_unique<engine::Node3D>("ItemModel_" + id);
    glm::vec3 ext = box.size();
    if (!box.empty()) model->set_position(-box.center());
    // A longest side of 0.44 with size 0.22 gives a scale of 0.5. The 0.01 floor prevents a
    // division by zero for flat or empty models and limits the enlargement.
    holder->set_scale(glm::vec3(size / std::max({0.01f, ext.x, ext.y, ext.z})));
    holder->add_child(std::move(model));
    return holder;
}

// Shows the wanted clip and speed ("loco", "rate") beside what each layer really plays ("clips"),
// which differ while a one-shot runs. On a body without a skeleton the emote and kick fields show
// fixed idle values.
engine::json HoboBody::dump() const {
    engine::json layers = engine::json::object();
    for (int layer : {CharAnimator::LOWER, CharAnimator::UPPER}) {
        const auto& one = _anim->one_shot(layer);
        engine::json shot = nullptr;
        if (one) shot = {{"name", one->name}, {"until", one->until}, {"hold", one->hold}};
        auto* ap = _anim->tree();
        layers[layer == CharAnimator::LOWER ? "lower" : "upper"] = {
            {"clip", ap ? ap->current_clip(layer == CharAnimator::LOWER ? 0 : 1) : ""},
            {"rate", _anim->rate(layer)},
            {"one_shot", shot}};
    }
    const Emotes::Mod* em = _emote.get();
    const KickLeg* kick = _kick.get();
    return {{"visible", is_visible()},
            {"loco", _loco},
            {"rate", _rate},
            {"clips", layers},
            {"dead_hold", _dead_hold},
            {"emote", em ? em->id : ""},
            {"emote_age", em ? em->age : 99.0},
            {"kick_t", kick ? kick->t : -1.0},
            {"backpack", _pack_items}};
}

}  // namespace game
