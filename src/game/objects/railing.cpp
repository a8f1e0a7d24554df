/*
 * Lets the player climb over a railing, with the landing point worked out from the record's extent
 * and the player's x.
 */
#include "game/objects/railing.h"

#include <algorithm>

#include "game/objects/fixture_reach_impl.h"

namespace game {

void Railing::_init_fixture() {
    reach::check_keys(id, "Railing", d, {"o"});
    reach::check_object(id, "Railing", d, "o");
    const engine::json& o = engine::js::obj(d, "o");
    _x0 = engine::js::numf(o, "x0");
    // A missing or smaller x1 becomes x0, giving a railing of no length rather than a reversed
    // one.
    _x1 = std::max(_x0, engine::js::numf(o, "x1", _x0));
    _y = engine::js::numf(o, "y");
    _h = engine::js::numf(o, "h");
    _z = engine::js::numf(o, "z");
}

std::vector<PromptEntry> Railing::get_prompt() {
    return {P("Space", t("prompt.climbOver"))};
}

glm::vec3 Railing::landing(float x) const {
    float lo = _x0 + END_MARGIN, hi = _x1 - END_MARGIN;
    // std::clamp needs lo <= hi. From 0 to 0.6 the margins give 0.4 and 0.2, so both become 0.3.
    if (lo > hi) lo = hi = (_x0 + _x1) / 2;  // shorter than both margins: its middle
    return {std::clamp(x, lo, hi), _y + _h + 0.2f, _z + BEYOND};
}

bool Railing::interact(const std::string& kind) {
    if (kind != "climb") return false;
    if (Player* p = reach::player(_env)) p->climb_out(landing(p->pos.x));
    return true;
}

}  // namespace game
