#pragma once
#include "game/objects/fixture.h"

namespace engine {
class Node;
}

namespace game {

// The residents' mailboxes in the ground-floor landing ("Mailboxes"): locked, with a remark.
// Key of its record: "group" (its node; without one, warned of, the sound plays at the origin).
class Mailboxes : public Fixture {
public:
    uint32_t hooks() const override { return GET_PROMPT | INTERACT; }
    std::vector<PromptEntry> get_prompt() override { return {P("E", t("prompt.mailbox"))}; }
    // "use": the lock rattles and the remark is said; true. Other kinds: false.
    bool interact(const std::string& kind) override;

protected:
    void _init_fixture() override;

private:
    engine::Node* _group = nullptr;
};

}  // namespace game
