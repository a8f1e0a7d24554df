#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "engine/scene/object.h"

namespace engine {

// The state dump of the test interface: one JSON object built from sections that services
// register. A section's builder is dropped when its owner is freed; a later section of the
// same name replaces the earlier one.
class StateDump {
public:
    using Builder = std::function<json()>;
    void add_section(const std::string& name, Builder fn, const Object* owner = nullptr);
    json build() const;
    bool write(const std::filesystem::path& path) const;  // false (logged) when it cannot

private:
    struct Section {
        std::string name;
        OwnerToken owner;
        Builder fn;
    };
    std::vector<Section> _sections;
};

}  // namespace engine
