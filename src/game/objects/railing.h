#pragma once
#include <string>
#include <vector>

#include "game/objects/fixture.h"

namespace game {

// A railing to climb over: the climber lands beyond it, 0.7 m past its line in +z and never
// closer than 0.4 m to either end. A record without its extent climbs over a zero railing
// at the origin (with a warning).
class Railing : public Fixture {
public:
    static constexpr float END_MARGIN = 0.4f;  // m kept inside each end
    static constexpr float BEYOND = 0.7f;      // m past the railing's line

    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;  // "climb"
    // Where a climber standing at x lands.
    glm::vec3 landing(float x) const;

protected:
    void _init_fixture() override;

private:
    float _x0 = 0, _x1 = 0, _y = 0, _h = 0, _z = 0;
};

}  // namespace game
