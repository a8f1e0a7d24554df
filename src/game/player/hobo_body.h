#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/skeleton.h"
#include "engine/io/json.h"
#include "engine/scene/node3d.h"
#include "game/player/char_animator.h"
#include "game/player/emotes.h"
#include "game/player/item_record.h"
#include "game/player/player_services.h"

namespace engine {
class Files;
}

namespace game {

class ItemDefsStore;

// The fields a body reads from its owner (the local player or a remote avatar).
struct PlayerLike {
    glm::vec3 feet_vis{0.0f};  // feet position to draw at
    float yaw = 0.0f;          // radians, 0 looking toward -Z
    float hspeed = 0.0f;       // m/s
    glm::vec3 vel{0.0f};       // only y is read
    bool grounded = true, crouching = false, running = false, dead = false;
    float drink_t = 0.0f, hurt_t = 0.0f;  // seconds
    float fatigue = 0.0f;                 // 0..100
    bool cinematic_hide = false;
};

// The kick's leg motion: after the animation, the right thigh swings forward and the knee
// chambers, strikes and recovers over `D` seconds. Bones are looked up once; without them
// nothing moves.
class KickLeg : public engine::anim::SkeletonModifier {
public:
    static constexpr double D = 0.5;
    static constexpr float HIP = 1.35f;
    static constexpr float KNEE = 1.45f;

    KickLeg() : SkeletonModifier("KickLeg") {}
    void start() { t = 0.0; }
    void frame_update(double dt) override;
    void process_modification(engine::anim::Skeleton& skeleton, double dt) override;
    // Thigh and knee angles at a time into the motion.
    static glm::vec2 angles_at(double t);

    double t = -1.0;  // seconds into the motion, -1 when idle

private:
    int _thigh = -2, _shin = -2;  // -2: not looked up yet
};

// What a body needs from the game: its files and item definitions (for the models), and the
// game clock its one-shots run on.
struct BodyEnv {
    const engine::Files& files;
    const ItemDefsStore* defs = nullptr;  // null: the backpack stays empty
    CharAnimator::Clock clock;
};

// The animated character model of a player: it follows its owner each frame, picks the
// walking, running or crouching clip and its rate, plays one-shot actions, performs the kick,
// shows emotes and carries a wooden crate on its back with the owner's four pocket items.
// Its meshes named with "Head", and the backpack, are on render layer 2, which the local
// player's own camera does not draw. A missing or broken model gives an empty body (the
// loader logs why) that still follows its owner.
class HoboBody : public engine::Node3D, public PlayerBody {
public:
    static constexpr const char* MODEL = "assets/characters/hobo.glb";
    static constexpr uint32_t OWN_LAYER = 2;
    struct Action {
        const char* name;
        bool full;
        float speed;
        bool hold;
        bool upper_moving;
        const char* clip;  // null: the name itself
    };
    static const std::array<Action, 10> ACTIONS;

    // `owner` is read on every update (it may change between calls); null reads a default.
    HoboBody(BodyEnv env, std::function<PlayerLike()> owner);

    // PlayerBody.
    void trigger(const std::string& action) override {
        trigger(action, std::nullopt, std::nullopt);
    }
    void trigger(const std::string& action, std::optional<bool> full, std::optional<bool> hold);
    void anim_reset() override;
    void place(const glm::vec3& feet, float yaw) override;
    void update_body(double dt) override;
    void refresh_backpack(const std::vector<ItemRecordRef>& slots) override;

    void emote(const std::string& id);
    void update_body(double dt, const PlayerLike& owner);

    // A holder with the item's model centred and scaled so its largest side is `size` metres;
    // null for an id without a definition, an unsafe id or a missing model file.
    static std::unique_ptr<engine::Node3D> item_model(const engine::Files& files,
                                                      const ItemDefsStore& defs,
                                                      const std::string& id, float size);

    CharAnimator* anim() { return _anim.get(); }
    engine::anim::Skeleton* skel() const { return _skel.get(); }
    engine::Node3D* pack() const { return _pack.get(); }
    Emotes::Mod* emote_mod() const { return _emote.get(); }
    KickLeg* kick_mod() const { return _kick.get(); }
    bool dead_hold() const { return _dead_hold; }
    double air_t() const { return _air_t; }
    // The "body" record of the player's dump section.
    engine::json dump() const;

private:
    void _build_backpack();

    BodyEnv _env;
    std::function<PlayerLike()> _owner;
    engine::WeakRef<engine::Node3D> _model;
    std::unique_ptr<CharAnimator> _anim;
    engine::WeakRef<engine::anim::Skeleton> _skel;
    engine::WeakRef<engine::Node3D> _pack;
    std::array<engine::WeakRef<engine::Node3D>, 4> _slots;
    std::vector<std::string> _pack_items;
    engine::WeakRef<Emotes::Mod> _emote;
    engine::WeakRef<KickLeg> _kick;
    double _air_t = 0.0;
    struct Prev {
        float drink = 0.0f, hurt = 0.0f;
        bool dead = false, grounded = true;
    } _prev;
    bool _dead_hold = false;
    std::string _loco = "idle";
    float _rate = 1.0f;
};

}  // namespace game
