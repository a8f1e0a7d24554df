#include "game/world/lamp_pool.h"

#include <algorithm>

#include "game/core/sinks.h"
#include "game/core/u.h"

namespace game {

void LampPool::set_pool(int n) {
    _pool = std::max(0, n);
    _lent.clear();
    _acc = LEND_PERIOD;
}

LampRef LampPool::add_lamp(const engine::json& rec, engine::Rng* rng) {
    namespace js = engine::js;
    auto lamp = std::make_shared<LampRecord>();
    lamp->pos = U::v3(js::get(rec, "pos"));
    lamp->color = js::str(rec, "color", "#ffd9a0");
    lamp->intensity = js::num(rec, "intensity", 14);
    lamp->range = js::num(rec, "range", 9);
    lamp->on = js::boolean(rec, "on", true);
    lamp->flicker = js::num(rec, "flicker", 0);
    lamp->on_mat = js::get(rec, "onMat");
    lamp->off_mat = js::get(rec, "offMat");
    lamp->phase = rng ? rng->range(0, 100) : 0.0;
    _lamps.push_back(lamp);
    return lamp;
}

void LampPool::load_exported(const engine::json& lamps, const NodeLookup* loader, engine::Rng* rng) {
    if (!lamps.is_array()) return;
    for (const engine::json& rec : lamps) {
        LampRef lamp = add_lamp(rec, rng);
        lamp->broken = engine::js::boolean(rec, "broken", false);
        if (loader) {
            for (engine::Node* n : loader->node_list(engine::js::get(rec, "bulbs")))
                if (n) lamp->bulbs.push_back(n);
        }
    }
}

LampRef LampPool::get_lamp(int index) const {
    if (index < 0 || size_t(index) >= _lamps.size()) return nullptr;
    return _lamps[size_t(index)];
}

void LampPool::set_lamp(const LampRef& lamp, bool on) {
    if (lamp) lamp->on = on;
}

void LampPool::update(double dt, const glm::vec3& camera) {
    _acc += dt;
    if (_acc < LEND_PERIOD) return;
    _acc = 0;
    std::vector<std::pair<float, LampRef>> near;
    for (const LampRef& l : _lamps) {
        if (!l->lit()) continue;
        float d = glm::distance(l->pos, camera);
        if (d <= LEND_RANGE) near.push_back({d, l});
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    _lent.clear();
    for (size_t i = 0; i < near.size() && int(i) < _pool; ++i) _lent.push_back(near[i].second);
}

}  // namespace game
