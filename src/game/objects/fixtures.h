#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/door.h"
#include "game/objects/fixture.h"

namespace engine {
class Node3D;
}

namespace game {

// A push button whose prompt and action are given by whoever binds it (the lamp switch, the
// done button, the elevator's buttons).
class FxButton : public Fixture {
public:
    static constexpr float PUSH_DEPTH = 0.004f;  // metres, along the button's facing
    static constexpr double PUSH_TIME = 0.15;

    std::function<std::string()> prompt;  // none or "": no prompt
    std::function<void()> on_press;

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;

protected:
    void _init_fixture() override;

private:
    engine::Node3D* _mesh = nullptr;
    bool _pushed = false;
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
