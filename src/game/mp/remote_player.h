#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/net/session_scene.h"
#include "game/player/hobo_body.h"
#include "game/player/player_state.h"

namespace engine::render {
class Label3D;
}

namespace game {

class Net;
class TownBodies;

// Another player of a network game as this peer sees him: his body model gliding after the
// state packets his peer sends, a nick label in his colour, his pocket items on the crate on
// his back, a kinematic capsule in the group "npc" that props and players bump into, and a
// hit box through which the local player aims at him. A punch, push or kick on it goes to
// his peer (`Net::hit_player`); props that strike it report nothing. Until the first packet
// it shows nothing and does not move. The network session makes, feeds and frees it; its
// parts are built when it enters the tree, each left out when the world lacks what it needs.
class RemotePlayer : public engine::Node3D, public Interactable {
public:
    static constexpr float SNAP = 3.0f;     // m: beyond this the avatar jumps
    static constexpr float LEAD = 0.05f;    // s of the peer's motion drawn ahead
    static constexpr float RADIUS = 0.28f;  // the capsule
    static constexpr float HEIGHT = 1.7f;
    static constexpr float CENTER = 0.85f;
    static constexpr glm::vec3 HIT_HALF{0.3f, 0.875f, 0.25f};
    static constexpr float HIT_CENTER = 0.88f;
    static constexpr uint32_t LAYER = 1;  // every mesh of the body: the local camera draws it

    // `net` must outlive the avatar (the gateway lives for the whole run).
    RemotePlayer(int peer, Net& net, AvatarWorld world);
    ~RemotePlayer() override;

    void enter_tree() override;
    void frame_update(double dt) override;

    // Interactable.
    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | HEAD_POS; }
    bool is_npc() const override { return true; }
    std::vector<PromptEntry> get_prompt() override { return {{"", nick}}; }
    bool interact(const std::string&) override { return false; }
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    glm::vec3 head_pos() const override;

    void set_nick(const std::string& nick, const glm::vec4& colour);
    void apply(const PlayerState& s);
    void trigger(const std::string& action);  // a one-shot of the body
    void play_emote(const std::string& id);
    // Four item ids, "" for an empty slot; the body's crate shows them.
    void set_pack(const std::vector<std::string>& ids);
    void free_all() { queue_free(); }
    // The avatar turns at once (this peer's partner facing it in an emote).
    void face(float new_yaw) { yaw = target_yaw = new_yaw; }

    // What the body reads this frame.
    PlayerLike like() const;
    HoboBody* hobo() const { return _hobo.get(); }
    engine::render::Label3D* label() const { return _label.get(); }
    const std::vector<std::string>& pack() const { return _pack; }
    bool blocks() const;  // the capsule is on its layer (false without one)

    int peer_id;
    std::string nick;
    glm::vec4 colour{1.0f};
    bool has_state = false;
    glm::vec3 pos{0.0f}, target_pos{0.0f};
    float yaw = 0.0f, target_yaw = 0.0f, pitch = 0.0f;
    PlayerState last;  // the last packet's values

private:
    void _place_parts();

    Net& _net;
    AvatarWorld _world;
    engine::WeakRef<HoboBody> _hobo;
    engine::WeakRef<engine::render::Label3D> _label;
    std::unique_ptr<TownBodies> _bodies;
    std::vector<std::string> _pack = {"", "", "", ""};
    bool _built = false;
    double _clock = 0.0;  // seconds of frames: the body's one-shots run on it
};

}  // namespace game
