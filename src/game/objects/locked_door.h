#pragma once
#include <string>
#include <vector>

#include "game/objects/fixture.h"

namespace game {

// A neighbour's door: it never opens, it only answers a knock with a line of its own.
// A record without "jokeKey" knocks and says nothing; without "group" the knock sounds at
// the origin.
class LockedDoor : public Fixture {
public:
    static constexpr double SECOND_KNOCK = 0.18;  // s after the first
    static constexpr double ANSWER_DELAY = 0.7;   // s before the line is said

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;  // "use": a knock
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;

    const std::string& joke_key() const { return _joke; }

protected:
    void _init_fixture() override;

private:
    engine::Node* _group = nullptr;
    std::string _joke;
};

}  // namespace game
