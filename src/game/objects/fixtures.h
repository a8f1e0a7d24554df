#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/fixture.h"
#include "game/objects/fx_button.h"

namespace engine {
class Node3D;
}

namespace game {

// A hinged door: "use" swings it open or shut; its kinematic collider turns with the leaf.
class Door : public Fixture {
public:
    std::function<std::vector<PromptEntry>()> custom_prompt;
    std::function<void()> on_open;
    // Turns the door's collider to a yaw (set by the main scene: the world's kinematic body).
    std::function<void(float yaw)> turn_body;

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;
    void update(double dt) override;
    void open();
    bool is_open() const { return target > 0.05; }

    float angle = 0, target = 0, hp = 1;
    bool broken = false;
    engine::Node3D* pivot = nullptr;
    engine::Node* leaf = nullptr;
    engine::json body_ref;

protected:
    void _init_fixture() override;

private:
    float _max = 1.6f, _yaw = 0, _dir = 1;
    bool _closing = false;
};

// A fixture kind whose behaviour is not built yet: it exists, answers nothing and is stepped.
class PlainFixture : public Fixture {
public:
    explicit PlainFixture(std::string cls) : cls(std::move(cls)) {}
    const std::string cls;
};

// The fridge; it answers its door's prompts once linked. Counts the beers inside.
class Fridge : public Fixture {
public:
    void link(Game& game);  // after every other fixture exists
    int beers_inside() const { return 0; }
    Fixture* door = nullptr;
};

// The fixture factory of the fixtures data: a new, not yet set up fixture for a class name,
// or null for a name the game does not know.
std::unique_ptr<Fixture> make_fixture(const std::string& cls);
// The class names the game builds fixtures from.
bool is_fixture_class(const std::string& cls);

}  // namespace game
