#pragma once
// The visible bodies of the town: one view per resident (`TownNpc`) and one for the dog
// (`TownDog`). A view decides nothing: it follows its record, plays what the town node's
// events ask for, and turns the player's blows and use into `TownInput` messages for the
// town node's `send`.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/npc/npc_rig.h"
#include "game/npc/town_input.h"
#include "game/npc/town_records.h"

namespace game {

class TownSim;
class PhysicsSpace;
class Ragdoll;
class WorldBody;

// The collision capsule (on the "npc" group) and the interaction hitbox of a view, both
// carrying "owner_obj"; without a physics space there are neither, and the calls do nothing.
class TownBodies {
public:
    TownBodies(engine::Node3D& owner, PhysicsSpace* space, float radius, float height, float center,
               const glm::vec3& hit_half, float hit_center, bool capsule);
    ~TownBodies();
    void place(const glm::vec3& feet, float yaw);
    void place_hitbox(const glm::vec3& at);  // the hitbox's centre
    void set_body_layer(bool on);
    void set_hitbox_layer(bool on);
    bool has_body() const { return _body != engine::physics::BodyId::none; }
    engine::physics::BodyId body() const { return _body; }
    engine::physics::BodyId hitbox() const { return _hit; }

private:
    PhysicsSpace* _space;
    engine::physics::BodyId _body = engine::physics::BodyId::none;
    engine::physics::BodyId _hit = engine::physics::BodyId::none;
    float _center, _hit_center;
    bool _placed = false;
    glm::vec3 _feet{0.0f};
    float _yaw = 0.0f;
};

// One resident ("Town_" + type). Reads its record every fixed step through `sync`.
class TownNpc : public engine::Node3D, public Interactable {
public:
    static constexpr double RAG_LIMIT = 45.0, RAG_LIMIT_MOBILE = 12.0;  // m from the player
    static constexpr int RAG_CAP = 6, RAG_CAP_MOBILE = 2;
    static constexpr double LOD_EVERY = 0.4;                // s between choices
    static constexpr double FAR = 40.0, FAR_MOBILE = 22.0;  // m from the camera
    static constexpr double STEP_UNSEEN = 0.25;             // s
    static constexpr double STEP_FAR = 0.066, STEP_FAR_MOBILE = 0.12;

    // `rig` may be null (a `ClipLog` is made); `space` may be null (no bodies).
    TownNpc(TownSim& town, int n, const RosterEntry& def, std::unique_ptr<NpcRig> rig,
            PhysicsSpace* space, double walk_speed, double run_speed, double lod_start);
    ~TownNpc() override;

    uint32_t hooks() const override {
        return GET_PROMPT | INTERACT | ON_HIT | ON_KICK | ON_PROP_HIT | HEAD_POS;
    }
    bool is_npc() const override { return true; }
    glm::vec3 head_pos() const override;
    std::vector<PromptEntry> get_prompt() override;
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    void on_kick(double power, const glm::vec3& dir, const glm::vec3& point) override;
    void on_prop_hit(double mass, double speed, const glm::vec3& dir, const glm::vec3& point,
                     const std::string& item, bool on_ragdoll) override;
    bool interact(const std::string& kind) override;

    // Event hooks of the town node.
    void on_fall(const engine::json& ev);
    void on_launch(const engine::json& ev);
    void rag_push(const engine::json& ev);
    void on_getup();
    void on_die();
    void on_grab();
    void vanish();
    void sync(const ResidentRecord& r, double dt);

    // The clip of a record's animation name (falls back to "idle").
    std::string clip_of(const std::string& anim, const ResidentRecord& r) const;
    // The ragdoll budget at a point.
    bool rag_allowed(const glm::vec3& at) const;
    static double rag_imp(double j);

    const std::string type;
    const int n;
    std::string cur;
    std::string held_clip;
    bool gone = false;
    bool rag_on = false;
    double rag_t = 0.0;
    double lod_step = 0.0;  // the reduced animation step, s; 0: every frame
    bool shadow_on() const { return _shadow_on; }
    bool drunk = false;
    float scale_k = 1.0f;
    double spin_v = 0.0;
    struct Speeds {
        double walk = 0.8, run = 1.9;
    } sp;
    const std::string& st() const { return _st; }
    void set_rig(std::unique_ptr<NpcRig> rig);
    NpcRig& rig() { return *_rig; }
    const NpcRig& rig() const { return *_rig; }
    engine::json dump() const;

    Ragdoll* ragdoll() { return _ragdoll.get(); }

private:
    struct RagStart {
        glm::vec3 vel, dir;
        double imp;
        std::optional<glm::vec3> point;
        double spin;
    };
    void _rag_start(const RagStart& s);
    void _rag_begin(const RagStart& s);
    void _rag_stop();
    void _send(TownInput m);
    void _release_held();
    void _lod(double dt);
    void _lod_choose();
    void _catch_up_pose();
    void _tilt(const ResidentRecord& r, double dt);

    TownSim& _town;
    std::unique_ptr<NpcRig> _rig;
    std::unique_ptr<TownBodies> _bodies;
    PhysicsSpace* _space = nullptr;
    std::unique_ptr<Ragdoll> _ragdoll;
    std::optional<RagStart> _rag_busy;  // a first ragdoll waits one physics step
    std::string _st;
    double _yaw = 0.0;
    bool _synced = false;
    bool _dead = false;
    double _lod_t = 0.0;
    bool _lod_far = false;   // the last choice was a reduced rate
    double _anim_acc = 0.0;  // time the manual tree has not been moved on by
    bool _shadow_on = true;  // the meshes cast shadows
    double _sway_t = 0.0;
    glm::vec3 _tilt_rot{0.0f};
    double _vanish_t = -1.0;
};

// The dog ("Town_dog"): a hitbox, no body.
class TownDog : public engine::Node3D, public Interactable {
public:
    TownDog(TownSim& town, int n, PhysicsSpace* space);
    ~TownDog() override;

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | ON_KICK | HEAD_POS; }
    bool is_npc() const override { return true; }
    glm::vec3 head_pos() const override { return position() + glm::vec3(0, 0.8f, 0); }
    std::vector<PromptEntry> get_prompt() override { return {{"E", "🐕"}}; }
    bool interact(const std::string& kind) override;
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    void on_kick(double power, const glm::vec3& dir, const glm::vec3& point) override;
    void vanish() { set_visible(false); }
    void sync(const DogRecord& d, double dt);
    void set_model(engine::Node3D* model) { _model = engine::WeakRef<engine::Node3D>(model); }
    engine::json dump() const;

    const std::string type = "dog";
    const int n;
    double ph = 0.0;
    std::string cur;
    // The model's pose from the gait: lift, pitch, roll and scale.
    glm::vec4 gait{0, 0, 0, 1};

private:
    TownSim& _town;
    std::unique_ptr<TownBodies> _bodies;
    engine::WeakRef<engine::Node3D> _model;
    double _yaw = 0.0;
    bool _synced = false;
};

}  // namespace game
