#pragma once
// What the day's rules read of the world and whom they tell: a narrow interface that the
// main scene fills from the real objects (props, fixtures, simulations, the player, the
// client, the HUD), and that tests fill with a small fake. Every answer has a default that
// means "this thing does not exist", so a scene can plug its objects in one by one.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/var.h"

namespace game {

struct RoundReport;

// One live prop as the rules see it at the moment of asking.
struct PropView {
    ObjRef object;        // the prop itself (for matching hooks and the TV mount)
    std::string id;       // item id of its definition ("sofa", "box_kitchen", ...)
    std::string kind;     // "kind" of its definition ("box", "painting", ...)
    std::string task;     // "task" of its definition ("small", "fragile", ...)
    std::string target;   // "target" room of its definition, "" when none
    glm::vec3 pos{0.0f};  // world position of its centre
    bool broken = false;
    bool charred = false;
    float upright = 1.0f;  // vertical component of the prop's own up axis (1 standing)
    int tear = 0;          // the sofa's tear stage (item state "tear"), 0 when absent

    // Broken or charred (removed props are never listed).
    bool destroyed() const { return broken || charred; }
};

// The laid carpet (world key "carpet").
struct CarpetView {
    glm::vec3 pos{0.0f};
    bool charred = false;
};

struct FireView {
    double total = 0.0;  // sum of the strength of every burning node
    int burnt = 0;       // nodes that have left soot; never decreases during the day
};

struct PlayerView {
    glm::vec3 pos{0.0f};   // feet
    bool holding = false;  // something is in the hands
};

// One door of the world key "doors".
struct DoorView {
    engine::Object* door = nullptr;  // handed to `open_door` of the network gateway
    std::optional<glm::vec3> pivot;  // world position of the leaf's pivot, none without one
};

// One stop of the client's walk. Walked at the apartment's floor height.
struct CustomerWaypoint {
    float x = 0.0f, z = 0.0f;
    std::optional<double> wait;       // seconds to stay; none: he goes straight on
    std::optional<glm::vec2> face;    // (x, z) he turns to while he waits
    std::function<void()> on_arrive;  // run once when he arrives; may be empty
};

class DayWorld {
public:
    virtual ~DayWorld() = default;

    // Props, in the order they registered in the hub; props that are gone or removed are
    // left out.
    virtual std::vector<PropView> props() const { return {}; }
    // The painting on each hook of "hooks" (an empty reference for a free hook); an empty
    // list when there are no hooks.
    virtual std::vector<ObjRef> hook_paintings() const { return {}; }
    // The TV wall mount ("tvMount"): none when there is no mount, else the TV it holds (an
    // empty reference when it holds nothing).
    virtual std::optional<ObjRef> tv_mount() const { return std::nullopt; }
    // The laid carpet, none while no carpet is laid.
    virtual std::optional<CarpetView> carpet() const { return std::nullopt; }
    // Intact beers inside the fridge ("fridge", `beers_inside`); none without a fridge.
    virtual std::optional<int> fridge_beers() const { return std::nullopt; }
    // Hall wall shares (0..1) in the colour, and in any colour but it; none without paint.
    virtual std::optional<double> paint_coverage(const std::string& /*color*/) const {
        return std::nullopt;
    }
    virtual std::optional<double> wrong_coverage(const std::string& /*color*/) const {
        return std::nullopt;
    }
    virtual std::optional<FireView> fire() const { return std::nullopt; }
    // Total wet floor area in square metres; none without a water simulation.
    virtual std::optional<double> water_area() const { return std::nullopt; }

    // The local player, none while there is none.
    virtual std::optional<PlayerView> player() const { return std::nullopt; }
    // The apartment's entrance door ("aptDoor"), null when there is none.
    virtual engine::Object* apt_door() const { return nullptr; }
    virtual bool apt_door_broken() const { return false; }
    virtual std::vector<DoorView> doors() const { return {}; }

    // The prologue: whether one exists and runs, its result (null: none yet) and its
    // report lines ([{"text", "fine"}] and [{"text", "gain", "max"}], empty without a result).
    virtual bool prologue_exists() const { return false; }
    virtual bool prologue_active() const { return false; }
    virtual engine::json prologue_result() const { return nullptr; }
    virtual engine::json prologue_eval_lines() const { return engine::json::array(); }

    // The client: placed visible at a position facing yaw, walks a list of stops at a
    // height, takes a mood ("happy", "confused", "angry"), turns to an (x, z) point.
    virtual void customer_spawn(const glm::vec3& /*pos*/, double /*yaw*/) {}
    virtual void customer_walk(std::vector<CustomerWaypoint> /*stops*/, double /*height*/) {}
    virtual void customer_set_mood(const std::string& /*mood*/) {}
    virtual void customer_face(const glm::vec2& /*point*/) {}

    // This peer's HUD: whether it exists, a spoken line, a notice, a banner hint.
    virtual bool has_hud() const { return false; }
    virtual void hud_say(const std::string& /*text*/, const std::string& /*speaker*/,
                         double /*dur*/) {}
    virtual void hud_toast(const std::string& /*text*/, const std::string& /*kind*/) {}
    virtual void hud_hint(const std::string& /*text*/, double /*dur*/) {}
    // Touch controls are in use (the start hint differs).
    virtual bool mobile() const { return false; }

    // The main scene's `end`: sends the report to the peers, shows the receipt, plays the
    // ending music and sound.
    virtual void end_day(const RoundReport& /*report*/) {}
};

}  // namespace game
