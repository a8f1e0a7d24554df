#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/core/layout.h"
#include "game/objects/fixture.h"
#include "game/player/player_services.h"

namespace engine {
class Node3D;
}

namespace game {

class Game;
class SoundHandle;
class WorldBody;
struct LampRecord;

// The lift's machine; `idle` only as a starting state from data (it waits for a call at its
// own floor). Data, the dump and the host's messages name the states as to_string does.
enum class LiftState { idle, open, closing, moving, opening };
const char* to_string(LiftState state);
// The state of that name; an unknown name gives `fallback`, with a warning naming `culprit`.
LiftState from_string(std::string_view name, LiftState fallback, std::string_view culprit);
bool is_lift_state(std::string_view name);  // a name to_string gives

// The lift of building A: nine floors, a first-come queue of requested floors, sliding cabin
// and landing doors, and now and then a stop between floors. A small machine of the states
// "open", "closing", "moving" and "opening" ("idle" only as a starting state from data: it
// waits for a call at its own floor). The cabin is a kinematic body placed every step, so
// the physics carries what stands on it; `delta` is the step's rise, which the player adds.
// It has no prompt of its own: eighteen buttons are bound to it.
//
// On a network client the machine only animates: it never starts closing, never turns a shut
// door into a trip and never decides a stop; the host's state arrives through
// `apply_net_state`.
//
// Bad input: missing record keys take the defaults of a cabin open at floor 1 (with a warning
// naming the fixture); nodes, bodies and a lamp that name nothing are simply not moved.
class Elevator : public Fixture, public LiftCabin {
public:
    static constexpr int FLOORS = L::FLOORS;
    static constexpr float SPEED = 1.4f;  // m/s, also the doors' rate (1/s)
    static constexpr float IH = 2.3f;     // inner height, m
    static constexpr float CX = (L::ELEV.x0 + L::ELEV.x1) / 2;
    static constexpr float CZ = (L::ELEV.z0 + L::ELEV.z1) / 2;
    static constexpr float ID = (L::ELEV.z1 - L::ELEV.z0) - 0.06f;  // inner depth
    static constexpr float DOOR_W = 0.9f;
    static constexpr float DOOR_SLIDE = DOOR_W * 0.98f;  // m a fully open door has slid
    static constexpr float OPEN_WAIT = 3.5f;             // s an arrived cabin stays open
    static constexpr float HURRY_WAIT = 0.4f;            // s at most after a request while open
    static constexpr float STUCK_TIME = 4.0f;
    static constexpr double STUCK_CHANCE = 0.09;  // of a trip of two floors or more

    struct Landing {
        engine::Node3D* mesh = nullptr;
        engine::WeakRef<WorldBody> body;
        glm::vec3 closed{0.0f};  // world position of the shut door
    };

    // The i-th id of each list (from 1) is the button for floor i: call buttons on the
    // landings, then the cabin's. Ids without a button are skipped.
    void bind_buttons(Game& game, const std::vector<std::string>& call_ids,
                      const std::vector<std::string>& cabin_ids);
    // A button press for floor n (1..9; others are ignored).
    void request(int n, bool from_cabin = false);
    void update(double dt) override;

    // LiftCabin: whether a point stands in the cabin, and the cabin's rise in its last step.
    bool contains(const glm::vec3& p) const override;
    float delta() const override { return _delta; }

    // The host's state as sent to clients: [y, state, door, floor_n, target, queue, stuck,
    // timer]; and its application on a client (a malformed list is ignored).
    engine::json net_state() const override;
    void apply_net_state(const engine::json& s);
    // A join snapshot's entry: the same list.
    void apply_net_state(const engine::json& s, Net& /*net*/) override { apply_net_state(s); }
    engine::json state_json() const override;

    float cabin_y() const { return y; }
    int floor() const { return floor_n; }
    const std::vector<Landing>& landings() const { return _landing; }

    float y = 0.0f;          // cabin floor height
    int floor_n = 1;         // where the cabin stands, or the floor it last left
    int target = 1;          // floor of the current or last trip
    std::vector<int> queue;  // requested floors, oldest first
    LiftState state = LiftState::open;
    float door = 1.0f;  // 0 shut .. 1 open
    float timer = OPEN_WAIT;
    float stuck = 0.0f;             // s left of a stop between floors
    std::optional<float> stuck_at;  // height where this trip stops, decided when it starts
    double stuck_chance = STUCK_CHANCE;

protected:
    void _init_fixture() override;

private:
    void _step_moving(double dt);
    void _arrive();
    void _sync();
    void _start_hum();
    void _stop_hum();
    glm::vec3 _cabin_pos() const { return {CX, y, CZ}; }
    void _at_cabin(const std::string& name,
                   const engine::json& extra = engine::json::object()) const;
    bool _player_inside() const;

    // What the cabin, its door and the landing doors were last posed for.
    struct SyncedPose {
        float y, door;
        int floor_n;
        bool moving;
        bool operator==(const SyncedPose&) const = default;
    };

    float _delta = 0.0f;
    std::optional<SyncedPose> _synced;
    engine::Node3D* _cabin = nullptr;
    engine::Node3D* _cabin_door = nullptr;
    float _door_closed_x = 0.0f;
    engine::WeakRef<WorldBody> _body, _door_body;
    std::shared_ptr<LampRecord> _lamp;
    std::vector<Landing> _landing;
    std::shared_ptr<SoundHandle> _hum;  // null without a sound service
    bool _humming = false;              // the motor runs (with or without its sound)
};

}  // namespace game
