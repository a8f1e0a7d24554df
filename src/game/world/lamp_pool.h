#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/scene/node.h"

namespace game {

class NodeLookup;

// One lamp of the world (a virtual lamp): the pool lends real lights to the nearest lit ones.
struct LampRecord {
    glm::vec3 pos{0.0f};
    std::string color = "#ffd9a0";
    double intensity = 14;
    double range = 9;
    bool on = true;
    bool broken = false;
    double flicker = 0;
    std::vector<engine::Node*> bulbs;
    engine::json on_mat;
    engine::json off_mat;
    double phase = 0;
    bool lit() const { return on && !broken; }
};
using LampRef = std::shared_ptr<LampRecord>;

// The lamp pool: keeps the world's lamps and lends a small pool of real lights to the lit
// lamps nearest the camera. Until the renderer's lights are wired the lending is only
// bookkeeping (which lamps would hold a light).
class LampPool : public engine::Node {
public:
    static constexpr double LEND_PERIOD = 0.2;  // seconds between re-lendings
    static constexpr double LEND_RANGE = 45.0;  // metres

    LampPool() : engine::Node("Lamps") { set_fixed_processing(false); }

    void set_pool(int n);  // the number of real lights
    int pool_size() const { return _pool; }
    void load_exported(const engine::json& lamps, const NodeLookup* loader, engine::Rng* rng = nullptr);
    LampRef add_lamp(const engine::json& rec, engine::Rng* rng = nullptr);
    LampRef get_lamp(int index) const;  // null when out of range
    void set_lamp(const LampRef& lamp, bool on);
    void update(double dt, const glm::vec3& camera);
    size_t lamp_count() const { return _lamps.size(); }
    const std::vector<LampRef>& lent() const { return _lent; }  // lamps holding a light now

private:
    std::vector<LampRef> _lamps;
    std::vector<LampRef> _lent;
    int _pool = 0;
    double _acc = LEND_PERIOD;
};

}  // namespace game
