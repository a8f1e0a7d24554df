/*
 * Declares the adapter that lets day logic written against DayWorld run on the live game. Queries
 * are const and hand back views, references or optionals, while the remaining calls pass commands
 * on to the customer, the HUD and Main.
 */
#pragma once
#include "game/game/day_world.h"

namespace game {

// Forward declarations are enough because the class holds only references; the source file
// includes the full definitions.
class Main;
struct Services;

// The day's rules' view of the main scene's world: answers from the real objects that
// exist (fixtures, simulations, the client, the hub's messages) and "none" for the rest.
class MainDayWorld : public DayWorld {
public:
    // Both arguments are kept by reference and not owned, so they must outlive this object.
    MainDayWorld(Services& services, Main& main) : _s(services), _main(main) {}

    std::vector<PropView> props() const override;
    std::vector<ObjRef> hook_paintings() const override;
    std::optional<ObjRef> tv_mount() const override;
    std::optional<CarpetView> carpet() const override;
    std::optional<int> fridge_beers() const override;
    std::optional<double> paint_coverage(const std::string& color) const override;
    std::optional<double> wrong_coverage(const std::string& color) const override;
    std::optional<FireView> fire() const override;
    std::optional<double> water_area() const override;
    bool prologue_exists() const override;
    bool prologue_active() const override;
    engine::json prologue_result() const override;
    engine::json prologue_eval_lines() const override;
    engine::Object* apt_door() const override;
    bool apt_door_broken() const override;
    std::vector<DoorView> doors() const override;

    void customer_spawn(const glm::vec3& pos, double yaw) override;
    // The stops are taken by value so that the list can be moved onward without another copy.
    void customer_walk(std::vector<CustomerWaypoint> stops, double height) override;
    void customer_set_mood(const std::string& mood) override;
    void customer_face(const glm::vec2& point) override;

    bool has_hud() const override;
    void hud_say(const std::string& text, const std::string& speaker, double dur) override;
    void hud_toast(const std::string& text, const std::string& kind) override;
    void hud_hint(const std::string& text, double dur) override;
    bool mobile() const override;

    void end_day(const RoundReport& report) override;

private:
    // A const method may still reach mutable game objects through these references, since const
    // does not extend to what they refer to.
    Services& _s;
    Main& _main;
};

}  // namespace game
