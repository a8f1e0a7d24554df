// The client's visit and the jokes on bus events.
#include <cmath>

#include "engine/core/assert.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/interact.h"
#include "game/core/layout.h"
#include "game/core/u.h"
#include "game/game/game_manager.h"
#include "game/net/net.h"

namespace game {

namespace {

// The entrance door's place doubles as the source of both arrival sounds.
constexpr glm::vec3 ENTRANCE_DOOR{3.5f, L::APT_Y + 1.0f, -21.6f};  // where he knocks
constexpr glm::vec3 CLIENT_SPAWN{1.9f, L::APT_Y, -21.6f};
// An x/z pair: the kitchen door is recognised by where its pivot stands, not by an id, so moving
// that door in the layout means moving this point too.
constexpr glm::vec2 KITCHEN_DOOR{11.4f, -25.0f};
constexpr float KITCHEN_DOOR_REACH = 0.4f;

engine::json at(const glm::vec3& p) {
    return {{"pos", engine::json::array({p.x, p.y, p.z})}};
}

}  // namespace

// Runs at most once per manager, because `_customer_called` is set here and tested first. The
// report is stored before the delay starts, so what players do between the call and the verdict
// leaves the money as it was.
void GameManager::start_customer(bool auto_come) {
    if (_customer_called || _ended || _net.client()) return;
    _customer_called = true;
    _report = evaluate();  // final: the visit changes neither the money nor the ending
    _net.say(_i18n.ts(auto_come ? "customer.autoCome" : "customer.onTheWay"));
    _game.after(this, auto_come ? 1.5 : 3.5, [this] {
        // A disaster can end the day while he is on his way, so the flag is tested again when the
        // timer fires.
        if (!_ended) _knock_and_walk();
    });
}

// The timers all count from the knock: doorbell at 0.7 s, entrance door at 0.9 s. He is spawned
// and given his route at once, so the first stop's 1.2 s wait has to cover the door opening.
void GameManager::_knock_and_walk() {
    _net.sfx("knock", at(ENTRANCE_DOOR));
    _game.after(this, 0.7, [this] { _net.sfx("doorbell", at(ENTRANCE_DOOR)); });
    _world.customer_spawn(CLIENT_SPAWN, engine::pi<float> / 2);
    // The callback asks for the door again instead of keeping the one found at the knock.
    if (_world.apt_door()) _game.after(this, 0.9, [this] { _net.open_door(_world.apt_door()); });
    // Task remarks come from the frozen count, but the number of broken things is read now and may
    // be higher than the one the report was fined for.
    std::vector<CustomerWaypoint> stops =
        _walk(_report ? _report->tasks : TaskState{}, _game.stats.get("broken"));
    _world.customer_walk(std::move(stops), L::APT_Y);
}

void GameManager::_comment(const std::vector<std::string>& lines) {
    const std::string who = _i18n.ts("hud.customer");
    for (const std::string& line : lines) _net.say(line, who, COMMENT_SECS);
}

// Chooses all his remarks before he takes a step and copies them into the stops' actions, so what
// changes during the walk does not alter what he says. The waits depend on how many lines were
// chosen, which is why the lists are built before the route.
std::vector<CustomerWaypoint> GameManager::_walk(const TaskState& t, long long broken_at_knock) {
    auto tx = [&](const std::string& key, const engine::json& vars = {}) {
        return _i18n.ts(key, vars);
    };

    std::vector<std::string> entrance;
    if (_world.apt_door_broken()) entrance.push_back(tx("customer.doorBroken"));
    if (engine::js::boolean(_world.prologue_result(), "ignoredOut"))
        entrance.push_back(tx("customer.ignoredCalls"));

    std::vector<std::string> hall;
    // A sofa that is in the flat, untorn, but not in place gets no remark. Torn is tested before
    // ok because both can be true of one sofa.
    if (!t.sofa_in)
        hall.push_back(tx("customer.noSofa"));
    else if (t.sofa_torn)
        hall.push_back(tx("customer.sofaTorn"));
    else if (t.sofa_ok)
        hall.push_back(tx("customer.sofaOk"));
    // The mounted TV is tested first: with two TVs in the world `tv_ok` and `tv_broken` can both
    // be set.
    if (t.tv_ok)
        hall.push_back(tx("customer.tvOk"));
    else if (t.tv_broken)
        hall.push_back(tx("customer.tvBroken"));
    else
        hall.push_back(tx("customer.noTv"));
    // A wrong colour outranks the coverage: with `cov` 0.7 and `wrong` 0.06 he complains about the
    // colour and does not praise the walls. Without it, 0.2 up to just under 0.6 counts as half
    // painted.
    if (t.wrong > 0.05)
        hall.push_back(tx("customer.paintWrong", {{"color", _color_name(_game.order.wrong)}}));
    else if (t.cov >= 0.6)
        hall.push_back(tx("customer.paintOk"));
    else if (t.cov < 0.2)
        hall.push_back(tx("customer.paintNone"));
    else
        hall.push_back(tx("customer.paintHalf"));
    if (t.boxes_right < 4) hall.push_back(tx("customer.boxesFew"));
    if (broken_at_knock > 5) hall.push_back(tx("customer.broken", {{"n", broken_at_knock}}));

    std::vector<std::string> kitchen;
    if (t.soot > 0 || t.fire > 0.1) kitchen.push_back(tx("customer.fire"));
    if (t.flood > 3.0) kitchen.push_back(tx("customer.flood"));
    if (t.beers_missing > 0)
        kitchen.push_back(tx("customer.beer", {{"n", t.beers_missing}}));
    else
        kitchen.push_back(tx("customer.beerOk"));

    // The stops' actions are kept by the client: each checks that the manager still lives.
    auto guarded = [this](std::function<void()> fn) {
        return [token = engine::OwnerToken(this), fn = std::move(fn)] {
            if (token.alive()) fn();
        };
    };
    // Coordinates are x and z in the world; a stop without a wait, a facing point or an action
    // leaves that field empty.
    auto stop = [](float x, float z, std::optional<double> wait = std::nullopt,
                   std::optional<glm::vec2> face = std::nullopt, std::function<void()> fn = {}) {
        return CustomerWaypoint{x, z, wait, face, std::move(fn)};
    };
    // The pause at a stop grows with its remarks: three hall lines give 0.5 + 3 * 3.4 = 10.7 s. It
    // uses the same constant as `_comment`, so the two stay in step.
    auto per = [](double base, size_t n) { return base + COMMENT_SECS * double(n); };

    std::vector<CustomerWaypoint> w;
    w.push_back(stop(2.3f, -21.6f, 1.2));
    w.push_back(
        stop(4.7f, -21.6f, per(1.5, entrance.size()), std::nullopt, guarded([this, entrance] {
                 _net.say(_i18n.ts("customer.greet"), _i18n.ts("hud.customer"), COMMENT_SECS);
                 _comment(entrance);
             })));
    w.push_back(stop(5.6f, -22.8f));
    w.push_back(stop(7.2f, -22.8f));
    w.push_back(stop(10.0f, -21.9f, per(0.5, hall.size()), glm::vec2(14.6f, -21.6f),
                     guarded([this, hall] { _comment(hall); })));
    w.push_back(stop(11.9f, -24.3f, std::nullopt, std::nullopt, guarded([this] {
                         // Doors are searched on arrival, on the floor plane with height ignored.
                         // A pivot at (11.6, -25.2) is about 0.28 m from the point and opens;
                         // entries without a door or a pivot are skipped.
                         for (const DoorView& d : _world.doors()) {
                             if (!d.door || !d.pivot) continue;
                             glm::vec2 flat(d.pivot->x, d.pivot->z);
                             if (glm::length(flat - KITCHEN_DOOR) <= KITCHEN_DOOR_REACH)
                                 _net.open_door(d.door);
                         }
                     })));
    w.push_back(stop(11.9f, -26.4f, per(0.5, kitchen.size()), glm::vec2(14.3f, -29.0f),
                     guarded([this, kitchen] { _comment(kitchen); })));
    w.push_back(stop(11.9f, -24.3f));
    // The last stop hands over to the verdict. Its 999 s wait is far longer than VERDICT_DELAY, so
    // the route holds him here until the day ends.
    w.push_back(stop(10.2f, -22.2f, 999.0, std::nullopt, guarded([this] { _verdict(); })));
    return w;
}

// Takes the mood and the quote from the frozen ending, then schedules `finish` with that same
// report. Endings other than perfect, good and poor make him angry, fire and flood included.
void GameManager::_verdict() {
    // The report is frozen when the customer is called, before the walk that ends here.
    if (!ENGINE_ASSERT(_report, "game", "a verdict without a report")) return;
    const std::string& ending = _report->ending;
    if (auto p = _world.player()) _world.customer_face({p->pos.x, p->pos.z});
    _world.customer_set_mood(ending == "perfect" || ending == "good" ? "happy"
                             : ending == "poor"                      ? "confused"
                                                                     : "angry");
    if (auto quote = U::pick(_rng, _i18n.t_list("endings." + ending + ".quote")))
        _net.say(*quote, _i18n.ts("hud.customer"), 5.0);
    // The callback reads `_report` again instead of capturing `ending`, which is a reference into
    // it.
    _game.after(this, VERDICT_DELAY, [this] {
        if (_report) finish(*_report);
    });
}

// Jokes go to the HUD through the world and not through `_net`; without a HUD they are dropped.
void GameManager::_joke(const std::string& key) {
    if (_world.has_hud()) _world.hud_say(_i18n.ts(key), {}, 0.0);
}

// The flag keeps a second entry into the tree from subscribing again, which would roll the random
// jokes twice per event.
void GameManager::_register_jokes() {
    if (_jokes_registered) return;
    _jokes_registered = true;
    // Told once per manager: the first such event of this day.
    auto first = [this](const char* event, const char* key, double delay) {
        _game.on(this, event, [this, key = std::string(key), delay](const EventData&) {
            // The key is recorded when the event arrives, not when the joke is told, so a second
            // "fire:node" within the 1.5 s delay does not queue another.
            if (!_jokes.insert(key).second) return;
            if (delay <= 0.0)
                _joke(key);
            else
                _game.after(this, delay, [this, key] { _joke(key); });
        });
    };
    first("fridge:open", "jokes.fridge", 0.0);
    first("beer:open", "jokes.beerOpen", 0.0);
    first("player:climb", "jokes.climb", 0.0);
    first("toaster:on", "jokes.toasterOn", 0.0);
    first("fire:node", "jokes.fire", 1.5);

    // Unlike the jokes above, this one can repeat: it rolls afresh on each flush.
    _game.on(this, "toilet:flush", [this](const EventData&) {
        if (_rng.chance(0.5)) _joke("jokes.flush");
    });
    _game.on(this, "tv:mounted",
             [this](const EventData&) { _game.toast(_i18n.ts("notify.tvMounted"), "good"); });
    _game.on(this, "painting:hung",
             [this](const EventData&) { _game.toast(_i18n.ts("notify.paintingHung"), "good"); });
    _game.on(this, "prop:broken", [this](const EventData& d) {
        // Objects that are not props give null here. Of the props, those with the task "fragile"
        // and paintings pass; other breakage stays without a joke.
        auto* prop = dynamic_cast<PropLike*>(d.as_object());
        if (!prop || (prop->prop_task() != "fragile" && prop->prop_kind() != "painting")) return;
        if (_rng.chance(0.7)) _joke("jokes.broke");
    });
    _game.on(this, "fixture:broken", [this](const EventData& d) {
        if (engine::js::str(d.as_json(), "kind") != "window") return;
        if (_rng.chance(0.6)) _joke("jokes.window");
    });
    _game.on(this, "player:died", [this](const EventData&) {
        // Relies on the counter already including this death when the event arrives; from the
        // second death on the handler does nothing.
        if (_game.stats.get("deaths") != 1) return;
        _game.after(this, 5.0, [this] { _joke("jokes.firstDeath"); });
    });
}

}  // namespace game
