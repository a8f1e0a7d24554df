/*
 * Runs the town core and turns its results into what the player sees and hears. Unless this peer
 * is a client, update() feeds in the players, advances the core in fixed steps and drains its
 * events after each one; a client skips this and sends its inputs over the net. Each drained event
 * goes to the net, then to apply_event() for sounds, bubbles, toasts and statistics, and last into
 * a bounded log. The views copy the core's records every frame, and events find their view by
 * using n as an index into _views, so the order in which views are built matters.
 */
#include "game/npc/town_sim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/npc/town_map.h"
#include "game/npc/town_views.h"
#include "game/player/player.h"

namespace game {

namespace {

// The sample (or, for "grunt", the named sound) of each sound kind of the core.
const char* sound_of(const std::string& kind) {
    static const std::pair<const char*, const char*> SND[] = {
        {"hurt", "voice/hurt"},          {"grunt", "grunt"},
        {"scream", "voice/grunt_heavy"}, {"gasp", "voice/breath_gasp"},
        {"angry", "vo/babble_angry"},    {"bark", "dog/bark_short"},
        {"growl", "dog/growl"},          {"whine", "dog/whine"},
        {"yelp", "dog/whine"},           {"wag", ""}};
    for (const auto& [k, id] : SND)
        if (kind == k) return id;
    return "";
}

// These ids go to the audio's play() by name; other ids are played as samples.
bool is_alias(const std::string& id) {
    return id == "grunt" || id == "punch" || id == "thud";
}

// Reads a vector whole or not at all: a short array or one non-number among the first three gives
// def, never a mix.
glm::vec3 vec3_of(const engine::json& j, glm::vec3 def = glm::vec3(0.0f)) {
    if (!j.is_array() || j.size() < 3) return def;
    for (int i = 0; i < 3; ++i)
        if (!j[size_t(i)].is_number()) return def;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

// The map is initialised before the core receives it, and the core must exist before the views are
// built from its residents. The texts read their setting from _svc because services has been moved
// from by then. The sim's own generator gets a seed different from the core's, and since the two
// are separate, picking a spoken line does not shift the core's random sequence.
TownSim::TownSim(Game& game, TownMap& map, const engine::Files& files, uint64_t seed,
                 TownCore::ItemLookup items, TownServices services)
    : engine::Node("Town"),
      _game(game),
      _svc(std::move(services)),
      _texts(TownTexts::load(files, _svc.profanity)),
      _rng(seed ^ 0x5eedb0b1ull) {
    // update() cuts time into town steps itself.
    set_fixed_processing(false);
    map.init(files);
    // The diagnostic line of every graded hit goes to standard output when asked for.
    TownCore::DebugSink debug;
    if (std::getenv("NPC_HIT_DEBUG"))
        debug = [](const std::string& line) {
            std::fputs(line.c_str(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    _core = std::make_unique<TownCore>(map, engine::Rng(seed), std::move(items), std::move(debug),
                                       "medium");
    _build_views(files);
}

TownSim::~TownSim() = default;

void TownSim::_build_views(const engine::Files& files) {
    for (const ResidentRecord& r : _core->npcs()) {
        const std::string model = r.def.model.empty() ? r.type : r.def.model;
        const float scale = r.def.scale;
        // Clip speeds: the type's file, else the model's.
        TownNpc::Speeds sp;
        // The first file that exists decides, even when it is malformed; the model's file is tried
        // only if the type has none.
        for (const std::string& key : {r.type, model}) {
            char rel[96];
            std::snprintf(rel, sizeof rel, "data/town_speeds_%s.json", key.c_str());
            if (!files.game_file_exists(rel)) continue;
            std::optional<engine::json> j = engine::load_json_file(files.game_path(rel));
            if (!j || !j->is_object()) {
                log_warn("town", "clip speeds '%s' are malformed: the defaults stay", rel);
            } else {
                sp.walk = engine::js::num(*j, "walk", 0.8);
                sp.run = engine::js::num(*j, "run", 1.9);
                // The negated comparison also catches NaN, and isfinite() catches infinity, so a
                // bad number falls back to the default speed.
                if (!(sp.walk > 0.0) || !std::isfinite(sp.walk)) sp.walk = 0.8;
                if (!(sp.run > 0.0) || !std::isfinite(sp.run)) sp.run = 1.9;
            }
            break;
        }
        // A larger body covers more ground per clip: at scale 1.5 a walk speed of 0.8 becomes 1.2.
        if (scale != 1.0f) {
            sp.walk *= scale;
            sp.run *= scale;
        }
        auto* v = make_child<TownNpc>(*this, r.n, r.def, nullptr, _svc.space, sp.walk, sp.run,
                                      _rng.range(0.0, 0.5));
        if (_svc.rig)
            if (std::unique_ptr<NpcRig> rig =
                    _svc.rig(*v, model, scale, r.def.tint ? &*r.def.tint : nullptr))
                v->set_rig(std::move(rig));
        v->set_position(glm::vec3(r.pos3()));
        v->set_rotation_euler({0.0f, float(r.yaw), 0.0f});
        // Pushed in the core's order, so that a view's index equals its resident's n.
        _views.push_back(v);
        _npcs.push_back(v);
    }
    const DogRecord& d = _core->dog();
    _dog = make_child<TownDog>(*this, d.n, _svc.space);
    if (_svc.dog_model) _dog->set_model(_svc.dog_model(*_dog));
    _dog->set_position({float(d.x), 0.0f, float(d.z)});
    // The dog comes last, so its n must equal the number of residents; the record's default of 8
    // fits residents 0 to 7.
    _views.push_back(_dog);
}

bool TownSim::is_client() const {
    return _svc.net && _svc.net->client();
}

// The id under which the core knows the local player: "me" unless this is a client, else "p" and
// the peer number, such as "p3". forget_player() builds the same form.
std::string TownSim::my_id() const {
    if (!is_client()) return "me";
    std::string id = "p";
    id += std::to_string(_svc.net->my_id());
    return id;
}

void TownSim::update(double dt) {
    if (!is_client()) {
        _feed_me();
        if (_svc.net && _svc.net->mp()) _svc.net->town_players(this);
        _fire_t -= dt;
        Player* p = _game.get<Player>(Slot::player);
        // A burning place around the player scares residents within 12 m, at most once per
        // FIRE_SCARE seconds.
        if (_fire_t <= 0.0 && p && _svc.fire_total && _svc.fire_total() > 10.0) {
            _fire_t = FIRE_SCARE;
            _core->scare_at(p->pos.x, p->pos.z, 12.0, true);
        }
        // After a long frame the time beyond CATCH_UP is dropped, which bounds the number of steps
        // run at once.
        _acc = std::min(_acc + dt, CATCH_UP);
        // A little slack, so that three fixed steps of 1/60 s make exactly one town step.
        while (_acc >= STEP - 1e-9) {
            _acc -= STEP;
            // The slack can leave a tiny remainder on either side of zero; clearing it keeps the
            // error from building up.
            if (std::abs(_acc) < 1e-9) _acc = 0.0;
            _core->step(STEP);
            // Drained after each step, so events are applied before the next step changes the
            // records.
            drain();
        }
    }
    const std::string me = my_id();
    // Worked out afresh from the records each frame, after any steps, so it also holds on a
    // client, where the core is not stepped here.
    _carrying = -1;
    for (const ResidentRecord& r : _core->npcs())
        if (r.carrier && *r.carrier == me) {
            _carrying = r.n;
            break;
        }
    _sync_views(dt);
}

void TownSim::_sync_views(double dt) {
    for (size_t i = 0; i < _npcs.size() && i < _core->npcs().size(); ++i)
        _npcs[i]->sync(_core->npcs()[i], dt);
    if (_dog) _dog->sync(_core->dog(), dt);
}

// Passes the local player's state to the core. It runs every frame and again before a local input,
// so that the input is judged from the current position.
void TownSim::_feed_me() {
    Player* p = _game.get<Player>(Slot::player);
    if (!p) return;
    _core->set_player("me", glm::dvec3(p->pos), double(p->yaw), !p->dead,
                      _svc.hide_me || p->driving || p->cinematic_hide);
}

void TownSim::drain() {
    for (TownEvent& ev : _core->take_events()) {
        if (_svc.net) _svc.net->town_event(ev);
        apply_event(ev);
        // The move comes last because the net and apply_event() still need the event; ev must not
        // be read after it.
        _log.push_back(std::move(ev));
        if (_log.size() > EVENT_LOG) _log.pop_front();
    }
}

// Carries out an action of the local player. A client only forwards it as JSON, leaving out the
// optional fields that are unset; otherwise the core handles it at once, and draining here shows
// the result without waiting for the next step.
void TownSim::send(const TownInput& m) {
    if (is_client()) {
        engine::json j = {{"k", m.k},         {"n", m.n},   {"kind", m.kind}, {"power", m.power},
                          {"speed", m.speed}, {"dy", m.dy}, {"item", m.item}};
        if (m.dir) j["dir"] = {m.dir->x, m.dir->y};
        if (m.mass) j["mass"] = *m.mass;
        if (m.p) j["p"] = {m.p->x, m.p->y, m.p->z};
        j["v"] = {m.v.x, m.v.y, m.v.z};
        _svc.net->town_input(j);
        return;
    }
    _feed_me();
    _core->input("me", m);
    drain();
}

void TownSim::forget_player(int peer) {
    std::string id = "p";
    id += std::to_string(peer);
    _core->forget_player(id);
}

void TownSim::set_rules(const std::string& temper, bool fines) {
    // An unknown temper leaves the current one in place, but the fines setting is still applied.
    if (!_core->set_aggro(temper))
        log_warn("town", "no residents' temper '%s': it stays '%s'", temper.c_str(),
                 _core->aggro().c_str());
    _core->set_fines(fines);
}

int TownSim::active_ragdolls() const {
    int k = 0;
    for (const TownNpc* v : _npcs) k += v->rag_on ? 1 : 0;
    return k;
}

// Picks a random line for a kind of remark. The type's own lines and those of "all" share one pool
// with equal chances: 2 own and 3 common lines give the own ones 2 in 5. A rebenok with a text
// section never draws from "all" and falls back to its "cry" lines.
std::string TownSim::line(const std::string& kind, const std::string& type) {
    std::vector<const std::string*> pool;
    if (type == "rebenok" && _texts.lines.count(type)) {
        // The child speaks only its own lines, its cries for what it lacks.
        const std::vector<std::string>* l = _texts.list(type, kind);
        if (!l) l = _texts.list(type, "cry");
        if (l)
            for (const std::string& s : *l) pool.push_back(&s);
    } else {
        for (const std::string& who : {type, std::string("all")})
            if (const std::vector<std::string>* l = _texts.list(who, kind))
                for (const std::string& s : *l) pool.push_back(&s);
    }
    // Must come before the draw, whose upper bound would be -1 for an empty pool.
    if (pool.empty()) return {};
    return *pool[size_t(_rng.range_int(0, int(pool.size()) - 1))];
}

void TownSim::_play(const std::string& id, const glm::vec3& at, double vol) {
    if (id.empty() || !_svc.audio) return;
    SoundOptions o;
    o.pos = at;
    if (is_alias(id)) {
        _svc.audio->play(id, o);
        return;
    }
    // A sample is skipped when a manifest is present and does not list it; with an empty manifest
    // it is tried anyway.
    if (!_svc.audio->manifest().empty() && !_svc.audio->has(id)) return;
    o.vol = vol;
    _svc.audio->sample(id, o);
}

void TownSim::_bubble(int n, const std::string& text) {
    if (!_svc.bubble || n < 0 || size_t(n) >= _views.size()) return;
    // The bubble asks for its position later, when the view may be gone. The weak reference is
    // checked first, and view is touched only if the node still exists.
    engine::WeakRef<engine::Node> ref(_views[size_t(n)]);
    auto* view = dynamic_cast<Interactable*>(_views[size_t(n)]);
    std::string key = "town_";
    key += std::to_string(n);
    _svc.bubble(
        text,
        [ref, view]() -> std::optional<glm::vec3> {
            if (!ref.get()) return std::nullopt;
            return view->head_pos();
        },
        2.4, key);
}

// Shows one core event on this peer. The casts below give null for a missing or unsuitable view,
// so each branch tests the one it needs. A node that is not a TownNpc is the dog.
void TownSim::apply_event(const TownEvent& ev) {
    const std::string k = engine::js::str(ev, "k");
    const int n = int(engine::js::num(ev, "n", -1));
    engine::Node* node = n >= 0 && size_t(n) < _views.size() ? _views[size_t(n)] : nullptr;
    auto* npc = dynamic_cast<TownNpc*>(node);
    auto* view3 = dynamic_cast<engine::Node3D*>(node);
    auto* ia = dynamic_cast<Interactable*>(node);
    const std::string type = npc ? npc->type : (node ? std::string("dog") : std::string());
    ObjRef data = node ? ObjRef(node) : ObjRef();
    if (k == "say") {
        if (!node) return;
        const std::string text = line(engine::js::str(ev, "c"), type);
        if (!text.empty()) _bubble(n, text);
    } else if (k == "snd") {
        if (ia) _play(sound_of(engine::js::str(ev, "s")), ia->head_pos());
    } else if (k == "hit") {
        if (ia) _play("punch", ia->head_pos() - glm::vec3(0, 0.5f, 0));
        _game.emit_event("npc:hit", Var(data));
    } else if (k == "fall") {
        if (npc) npc->on_fall(ev);
        if (view3) _play("thud", view3->position());
        _game.emit_event("npc:fall", Var(data));
    } else if (k == "launch") {
        if (npc) {
            npc->on_launch(ev);
            _play("thud", npc->position());
        }
        // A launch is announced as "npc:fall" too, so listeners need not tell the two apart.
        _game.emit_event("npc:fall", Var(npc ? data : ObjRef()));
    } else if (k == "rpush") {
        if (npc) npc->rag_push(ev);
    } else if (k == "getup") {
        if (npc) npc->on_getup();
    } else if (k == "wall") {
        _play("thud", vec3_of(engine::js::get(ev, "p")));
    } else if (k == "die") {
        if (npc) npc->on_die();
        _game.stats.add("deaths");
        _game.emit_event("npc:die", Var(data));
    } else if (k == "gone") {
        if (!node) return;
        _game.toast(ui("gone", {{"name", _texts.name_of(type)}}), "");
        if (npc) npc->vanish();
        if (_dog && node == _dog) _dog->vanish();
    } else if (k == "police" || k == "fine") {
        _fine(ev, npc);
    } else if (k == "grab") {
        if (npc) npc->on_grab();
    } else if (k == "throw") {
        _game.stats.add("thrown");
    }
}

void TownSim::_fine(const TownEvent& ev, TownNpc* view) {
    // Only the fined player's peer shows and counts it.
    if (engine::js::str(ev, "to") != "me") return;
    const engine::json& murder = engine::js::get(ev, "murder");
    const engine::json& child = engine::js::get(ev, "child");
    // Murder takes precedence over a child, and both over the ordinary fine; a value that is not a
    // boolean counts as false.
    const char* key = murder.is_boolean() && murder.get<bool>() ? "murder"
                      : child.is_boolean() && child.get<bool>() ? "fineChild"
                                                                : "fineMe";
    // Fines are shown and counted in whole units, rounded to nearest: 49.6 becomes 50.
    const long long fine = (long long)std::llround(engine::js::num(ev, "fine", 0.0));
    const std::string name = view ? _texts.name_of(view->type) : std::string();
    _game.toast(ui(key, {{"name", name}, {"fine", fine}}), "bad");
    _game.stats.add("fines", fine);
    _game.stats.add("hooligan");
    _game.emit_event("town:fine", Var(engine::json(ev)));
    if (_svc.net) _svc.net->push_stats();
}

std::vector<PromptEntry> TownSim::prompts() const {
    if (_carrying < 0) return {};
    return {{"F", ui("pThrow")}, {"E", ui("pDrop")}};
}

// Handles the player's buttons while a resident is carried. True means the press is used up, even
// when nothing happens, as with "rmb"; false leaves it to the caller. _carrying is not cleared
// here, since the next update() reads it from the records.
bool TownSim::intercept(const std::string& kind) {
    if (_carrying < 0) return false;
    if (kind == "use" || kind == "lmb") {
        TownInput m;
        m.k = "drop";
        m.n = _carrying;
        send(m);
        return true;
    }
    if (kind == "rmb") return true;
    if (kind != "throw") return false;
    Player* p = _game.get<Player>(Slot::player);
    if (!p) return true;
    // Exactly 90 still allows a throw. Since each throw adds 10, one made at 85 leaves 95 and the
    // next is refused, with the resident still carried.
    if (p->fatigue > 90.0f) {
        _game.toast(ui("tooTired"), "bad");
        return true;
    }
    const glm::vec3 look = p->cam_dir();
    // Strength counts only between 0.5 and 1.6, so the throw itself gives 3.75 to 12 m/s, plus
    // half the player's own velocity.
    glm::vec3 v = look * 7.5f * std::clamp(p->strength(), 0.5f, 1.6f) + p->vel * 0.5f;
    // Even a throw aimed at the ground starts upward.
    v.y = std::max(v.y, 1.5f);
    p->fatigue = std::min(100.0f, p->fatigue + 10.0f);
    TownInput m;
    m.k = "throw";
    m.n = _carrying;
    // The resident is released 1.2 m above the player's position and 0.6 m along the look
    // direction.
    m.p = glm::dvec3(p->pos + glm::vec3(0, 1.2f, 0) + look * 0.6f);
    m.v = glm::dvec3(v);
    send(m);
    return true;
}

void TownSim::attach(engine::App& app) {
    // The registered command may outlive this node, so it holds a weak reference and returns false
    // once the sim is gone.
    engine::WeakRef<TownSim> self(this);
    // {"cmd": "town_input", "m": {"k": "hit", "n": 0, ...}}: an action of the local player.
    app.register_command("town_input", [self](const engine::json& r) {
        TownSim* t = self.get();
        if (!t) return false;
        const engine::json& m = engine::js::get(r, "m");
        if (!m.is_object()) {
            log_warn("town", "town_input: \"m\" is not an object; skipped");
            return true;
        }
        t->send(TownInput::from_json(m));
        return true;
    });
    app.dump().add_section(
        "town", [this] { return dump(); }, this);
}

engine::json TownSim::dump() const {
    engine::json j = _core->dump();
    if (j.contains("npcs") && j["npcs"].is_array())
        for (size_t i = 0; i < j["npcs"].size() && i < _npcs.size(); ++i)
            j["npcs"][i].update(_npcs[i]->dump());
    if (_dog && j.contains("dog") && j["dog"].is_object()) j["dog"].update(_dog->dump());
    j["carrying"] = _carrying;
    engine::json events = engine::json::array();
    for (const TownEvent& ev : _log) events.push_back(ev);
    j["events"] = std::move(events);
    return j;
}

}  // namespace game
