#pragma once
// The kitchen's appliances: the toaster, the fridge, the stove and the smoke detector.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/objects/sim_fixture.h"
#include "game/systems/smoke_source.h"

namespace engine {
class Node;
class Node3D;
}  // namespace engine

namespace game {

class Game;
class SoundHandle;

// Pops toast; left on, it smokes after 30 s and sets the kitchen alight after 40 s. Hit hard
// enough it breaks for good (and, if it was on, starts a fire at once). Record keys: "pos";
// nodes "group", "lever" (optional), "led", and the list "toasts".
class Toaster : public SimFixture, public SmokeSource {
public:
    static constexpr double SMOKE_AT = 30.0;
    static constexpr double FIRE_AT = 40.0;
    static constexpr double HP = 6.0;

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;  // "use" while whole
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind) override;
    void update(double dt) override;
    // {"on", "timer", "smoking", "fire_started", "broken", "hp"}
    engine::json state_json() const override;
    engine::json net_state() const override;  // {"on", "b", "fs", "tm"}
    void apply_net_state(const engine::json& s, Net& net) override;

    void turn_on();
    void turn_off(bool pop = true);

    bool is_smoking() const override { return smoking; }

    glm::vec3 pos{0.0f};
    bool on = false;
    double timer = 0.0;
    bool smoking = false;
    bool fire_started = false;
    bool broken = false;
    double hp = HP;
    int toasts_spawned = 0;

protected:
    void _init_fixture() override;

private:
    engine::Node3D* _group = nullptr;
    engine::Node3D* _lever = nullptr;
    engine::Node* _led = nullptr;
    std::vector<engine::Node3D*> _toasts;
    float _lever_y0 = 0.0f;
    bool _smoke_told = false;  // once per switching on
    std::shared_ptr<SoundHandle> _ticks;
};

// A door that lends its prompt and its opening to another fixture (the fridge's door).
class LendableDoor {
public:
    virtual bool door_open() const = 0;
    // `prompt` replaces the door's own prompt; `on_open` runs after each opening by "use".
    virtual void lend(std::function<std::vector<PromptEntry>()> prompt,
                      std::function<void()> on_open) = 0;

protected:
    ~LendableDoor() = default;
};

// Holds the client's beer. Record keys: "pos"; "box" {"x0", "x1", "y0", "y1", "z0", "z1"} (its
// inside, world coordinates); "door" {"ref": fixture id of its door}. It has no prompt of its
// own: once linked, its door speaks for it.
class Fridge : public SimFixture {
public:
    static constexpr float FRONT_SLACK = 0.05f;  // metres in front of the box that still count

    uint32_t hooks() const override { return 0; }
    // Takes over the door named by the record (nothing when missing or not a lendable door).
    void link(Game& game);
    void link();
    // Beer props not broken, charred or removed, strictly inside the box.
    int beers_inside() const;
    bool inside(const glm::vec3& p) const;
    engine::json state_json() const override { return {{"beers", beers_inside()}}; }

    std::vector<PromptEntry> door_prompt(bool open) const;
    void on_door_open();

    glm::vec3 pos{0.0f};
    Fixture* door = nullptr;

protected:
    void _init_fixture() override;

private:
    glm::vec3 _lo{0.0f}, _hi{0.0f};
};

// The hob: while on, every half second it may set a flammable prop lying on it alight.
// Record keys: "pos" (the hob's centre), "burners" (nodes).
class Stove : public SimFixture {
public:
    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    void update(double dt) override;
    engine::json state_json() const override { return {{"on", on}}; }
    engine::json net_state() const override { return {{"on", on}}; }
    void apply_net_state(const engine::json& s, Net& net) override;

    glm::vec3 pos{0.0f};
    bool on = false;

protected:
    void _init_fixture() override;

private:
    std::vector<engine::Node*> _burners;
    double _heat_t = 0.0;
    std::shared_ptr<SoundHandle> _hum;
};

// Beeps while the fire system says so. Record keys: "pos", "led" (node).
class SmokeDetector : public SimFixture, public SmokeAlarm {
public:
    uint32_t hooks() const override { return 0; }
    void set_on(bool on) override;
    bool sounding() const { return _sounding; }
    engine::json state_json() const override { return {{"on", _sounding}}; }

    glm::vec3 pos{0.0f};

protected:
    void _init_fixture() override;

private:
    engine::Node* _led = nullptr;
    bool _sounding = false;
    std::shared_ptr<SoundHandle> _alarm;
};

}  // namespace game
