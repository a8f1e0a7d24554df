#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/objects/fixture.h"

namespace engine {
class Node3D;
}

namespace game {

// A push button ("Button" in the fixtures data) whose prompt and action are given by whoever
// binds it: the lamp switch, the done button, the elevator's buttons. An unbound button shows
// no prompt, and "use" on it still clicks.
class FxButton : public Fixture {
public:
    static constexpr float PUSH_DEPTH = 0.004f;  // metres, along the button's -z
    static constexpr double PUSH_TIME = 0.15;    // seconds pushed in

    std::function<std::string()> prompt;  // none or "": no prompt
    std::function<void()> on_press;       // none: a press only clicks

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    // "use": clicks, sinks the button for a moment and runs `on_press`; other kinds: false.
    bool interact(const std::string& kind) override;

    int presses() const { return _presses; }
    engine::json state_json() const override { return {{"presses", _presses}}; }

protected:
    void _init_fixture() override;

private:
    engine::Node3D* _mesh = nullptr;
    bool _pushed = false;
    int _presses = 0;
};

}  // namespace game
