#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/door.h"
#include "game/objects/electronics.h"
#include "game/objects/fixture.h"
#include "game/objects/fx_button.h"
#include "game/objects/water_objs.h"

namespace engine {
class Node3D;
}

namespace game {

// A fixture kind whose behaviour is not built yet: it exists, answers nothing and is stepped.
class PlainFixture : public Fixture {
public:
    explicit PlainFixture(std::string cls) : cls(std::move(cls)) {}
    const std::string cls;
};

// The fixture factory of the fixtures data: a new, not yet set up fixture for a class name,
// or null for a name the game does not know.
std::unique_ptr<Fixture> make_fixture(const std::string& cls);
// The class names the game builds fixtures from.
bool is_fixture_class(const std::string& cls);

}  // namespace game
