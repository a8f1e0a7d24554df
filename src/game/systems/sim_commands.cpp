/*
 * Registers three script commands that drive the water, fire and paint systems directly. Each
 * handler looks up its system when it runs and returns false if that system is absent or, for fire
 * and paint, not built yet. Unusable input is logged and still returns true. Water and successful
 * paint strokes are applied locally first, then passed to net.
 */
#include "game/systems/sim_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/io/json.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"

namespace game {

namespace js = engine::js;

namespace {

std::optional<glm::vec3> vec3_of(const engine::json& r, const char* key) {
    const engine::json& a = js::arr(r, key);
    if (a.size() < 3) return std::nullopt;
    // NAN as the fallback makes an entry that is not a number fail the finite check below, so a
    // partly valid position is rejected whole.
    glm::vec3 v(float(js::as_num(a[0], NAN)), float(js::as_num(a[1], NAN)),
                float(js::as_num(a[2], NAN)));
    if (!engine::is_finite(v)) return std::nullopt;
    return v;
}

// [lo, hi] from a two-number list, within [0, limit]; the whole range when missing.
std::pair<double, double> span_of(const engine::json& r, const char* key, double limit) {
    const engine::json& a = js::arr(r, key);
    double lo = a.size() >= 2 ? js::as_num(a[0], 0.0) : 0.0;
    double hi = a.size() >= 2 ? js::as_num(a[1], limit) : limit;
    if (!std::isfinite(lo)) lo = 0.0;
    if (!std::isfinite(hi)) hi = limit;
    lo = std::clamp(lo, 0.0, limit);
    // Using lo as the lower bound keeps the span ordered: with limit 5, [-1, 9] becomes [0, 5] and
    // the reversed [3, 1] becomes [3, 3].
    hi = std::clamp(hi, lo, limit);
    return {lo, hi};
}

}  // namespace

// The handlers keep references to game and net, so both must outlive any call to these commands.
void register_sim_commands(engine::App& app, Game& game, Net& net) {
    app.register_command("water_add", [&game, &net](const engine::json& r) {
        auto* water = game.get<WaterSystem>(Slot::water);
        if (!water) return false;
        std::string room = js::str(r, "room");
        double amount = js::num(r, "amount", 0.0);
        if (!water->room(room) || !std::isfinite(amount) || amount <= 0.0) {
            log_warn("sims", "water_add: no room \"%s\" or no amount", room.c_str());
            return true;
        }
        const auto pos = vec3_of(r, "pos");
        water->add(room, amount, pos);
        // The local call takes an optional position, but the broadcast takes a plain vector, so a
        // missing position is sent as NaN.
        net.bcast_water(room, amount, pos.value_or(glm::vec3(NAN)));
        return true;
    });
    app.register_command("fire_ignite", [&game](const engine::json& r) {
        auto* fire = game.get<FireSystem>(Slot::fire);
        if (!fire || !fire->is_built()) return false;
        auto at = vec3_of(r, "pos");
        if (!at) {
            log_warn("sims", "fire_ignite: no [x, y, z] under \"pos\"");
            return true;
        }
        if (!fire->ignite(*at, js::num(r, "strength", 0.4)))
            log_info("sims", "fire_ignite: nothing caught at %.2f %.2f %.2f", at->x, at->y, at->z);
        return true;
    });
    app.register_command("paint_wall", [&game, &net](const engine::json& r) {
        auto* paint = game.get<PaintSystem>(Slot::paint);
        if (!paint || !paint->is_built()) return false;
        std::string id = js::str(r, "wall");
        const PaintSurface* wall = nullptr;
        for (const PaintSurface& s : paint->surfaces())
            if (s.id == id) wall = &s;
        if (!wall) {
            log_warn("sims", "paint_wall: no wall \"%s\"", id.c_str());
            return true;
        }
        auto [u0, u1] = span_of(r, "u", wall->length);
        auto [v0, v1] = span_of(r, "v", wall->height);
        std::string color = js::str(r, "color", "peach");
        double amount = js::num(r, "amount", 1.0);
        // Copies: strokes only touch images and cells, but keep the frame safe anyway.
        const glm::vec3 origin = wall->origin, u_dir = wall->u_dir, normal = wall->normal;
        int n = 0;
        // The 1e-9 keeps the end of the span despite rounding: adding 0.4 three times gives
        // slightly more than 1.2. For u [0, 0.9] and v [0, 1.2] this tries 4 x 4 = 16 points.
        for (double v = v0; v <= v1 + 1e-9; v += 0.4)
            for (double u = u0; u <= u1 + 1e-9; u += 0.3) {
                glm::vec3 p = origin + u_dir * float(u) + glm::vec3(0, float(v), 0);
                // A point where no stroke lands, such as one inside a door opening, is neither
                // counted nor sent.
                if (!paint->stroke(p, normal, color, amount)) continue;
                ++n;
                net.paint(p, normal, color, amount);
            }
        log_info("sims", "paint_wall: %d strokes of %s on %s", n, color.c_str(), id.c_str());
        return true;
    });
}

}  // namespace game
