#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/io/json.h"
#include "engine/render/mesh_data.h"
#include "engine/render/render_world.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"

namespace game {

class MatsStore;
class NodeLookup;

// One lamp of the world, a virtual lamp: plain data shared by reference between the pool and
// the fixture or prop that owns the lamp, which writes into it directly (`on`, `broken`,
// `flicker`, `pos`) and asks the pool to `refresh` it. `index` is its place in the pool's
// list; an empty record (index -1) belongs to no pool and no light ever serves it.
struct LampRecord {
    glm::vec3 pos{0.0f};
    glm::vec3 color{1.0f};  // linear
    double intensity = 14.0;
    double range = 9.0;
    double radius = 0.25;  // metres: the glowing part, which bounds the light next to it
    double upward = 1.0;   // 0..1: the share thrown upward (a shade or a dome keeps it low)
    bool on = true;
    bool broken = false;
    double flicker = 0.0;                              // 0..1; 0 is a steady lamp
    std::vector<engine::WeakRef<engine::Node>> bulbs;  // mesh nodes showing the bulb
    engine::render::MaterialRef on_mat;                // null: the bulbs are left as they are
    engine::render::MaterialRef off_mat;
    double phase = 0.0;  // [0, 100), drawn when added
    int index = -1;

    bool lit() const { return on && !broken; }
    bool empty() const { return index < 0; }
};
using LampRef = std::shared_ptr<LampRecord>;

// What `add_lamp` takes; every field has its default.
struct LampOptions {
    glm::vec3 pos{0.0f};
    std::string color = "#ffd9a0";
    double intensity = 14.0;
    double range = 9.0;
    double radius = 0.25;
    double upward = 1.0;
    bool on = true;
    double flicker = 0.0;
    std::vector<engine::Node*> bulbs;
    engine::render::MaterialRef on_mat;
    engine::render::MaterialRef off_mat;
};

// The lamp pool ("Lamps", `lamps` of the hub): keeps every lamp of the world as a record and
// lends a small pool of real point lights of the render world to the lit lamps nearest the
// camera, fading them in and out and making flickering lamps dip. It also drives the bulbs:
// a lit lamp shows its "on" material, any other its "off" material.
//
// The render world must outlive the pool; the pool owns its lights and removes them when it
// goes. Records live as long as the pool and are never removed.
class LampPool : public engine::Node {
public:
    static constexpr double LIGHT_K = 0.32;      // light energy per unit of level
    static constexpr double LEND_PERIOD = 0.2;   // seconds between lending passes
    static constexpr double LEND_RANGE = 45.0;   // metres: farther lamps get no light
    static constexpr double REUSE_LEVEL = 0.05;  // a free light is lent again below this
    static constexpr double FADE_LENT = 9.0;     // damping rate of a light with a lamp
    static constexpr double FADE_FREE = 14.0;    // and of a free one
    static constexpr const char* LIGHT_COLOR = "#ffd9a0";
    static constexpr float LIGHT_RANGE = 9.0f;
    static constexpr float LIGHT_ATTENUATION = 2.0f;

    // `mats` resolves the bulb materials of the data (null: lamps from data keep their
    // bulbs as they are); `rng` draws the phases (null: the pool's own, seeded 0).
    explicit LampPool(engine::render::RenderWorld& world, MatsStore* mats = nullptr,
                      engine::Rng* rng = nullptr);
    ~LampPool() override;

    // Frees every light, forgets every assignment and makes n new dark ones (n < 0 reads 0).
    void set_pool(int n);
    int pool_size() const { return int(_lights.size()); }

    // The "lamps" list of the fixtures data, in order: bulb names through the loader (names
    // not found are skipped), materials by their descriptions ("bulbOn"/"bulbOff" take the
    // shared ones). An entry that is not a record still takes its index, with the defaults,
    // so the indexes of the others hold; it is logged.
    void load_exported(const engine::json& lamps, const NodeLookup* loader,
                       engine::Rng* rng = nullptr);
    LampRef add_lamp(const LampOptions& options, engine::Rng* rng = nullptr);
    // The same from a record of the data's keys ("pos", "color", "intensity", "range",
    // "radius", "upward", "on", "flicker"); bulbs and materials are not read here. Numbers out
    // of their bounds are clamped (a negative radius reads 0, the upward share 0..1).
    LampRef add_lamp(const engine::json& options, engine::Rng* rng = nullptr);

    // The record at i, or a new empty record (out of range, negative included).
    LampRef get_lamp(int index) const;
    // Writes `on` and refreshes; an empty or null record is left alone.
    void set_lamp(const LampRef& lamp, bool on);
    // Puts the on or off material on every bulb mesh when the lamp has both.
    void refresh(const LampRef& lamp) const;

    // The per-frame step: lends the lights every 0.2 s (at once on the first call), then fades
    // each light toward its lamp's level and moves it to the lamp.
    void update(double dt, const glm::vec3& camera);

    // Queries.
    size_t lamp_count() const { return _lamps.size(); }
    const std::vector<LampRef>& lamps() const { return _lamps; }
    double time() const { return _time; }
    // The lamps holding a light now, in pool order.
    std::vector<LampRef> lent() const;
    // The level and the lamp of the pool's light i (null when free); level 0 out of range.
    double light_level(int i) const;
    LampRef light_lamp(int i) const;
    engine::render::LightId light_id(int i) const;
    engine::json dump() const;  // {"lamps", "lit", "lights": [{"lamp", "level"}]}

private:
    struct PoolLight {
        engine::render::LightId id;
        double level = 0.0;
        LampRef lamp;
        glm::vec3 pos{0.0f};
        glm::vec3 color{1.0f};
        float range = LIGHT_RANGE;
        float radius = 0.0f;
        float upward = 1.0f;
    };
    static void _read_record(const engine::json& rec, LampOptions& o);
    void _lend(const glm::vec3& camera);
    void _free_lights();
    double _draw_phase(engine::Rng* rng);

    engine::render::RenderWorld& _world;
    MatsStore* _mats;
    engine::Rng* _rng;
    engine::Rng _own_rng{0};
    std::vector<LampRef> _lamps;
    std::vector<PoolLight> _lights;
    double _time = 0.0;
    double _since_lend = LEND_PERIOD;  // due at the first update
};

}  // namespace game
