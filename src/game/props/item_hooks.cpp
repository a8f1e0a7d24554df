#include "game/props/item_hooks.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <glm/gtc/constants.hpp>

#include "engine/assets/model_node.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "game/audio/sound_handle.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/layout.h"
#include "game/core/mats.h"
#include "game/core/sinks.h"
#include "game/core/tex.h"
#include "game/core/u.h"
#include "game/net/net.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/props/item_looks.h"
#include "game/props/prop.h"
#include "game/world/lamp_pool.h"

namespace game {

using engine::json;
using engine::assets::ModelNode;
namespace js = engine::js;

namespace {

using Screen = std::shared_ptr<Tex::Screen>;

json at(const glm::vec3& p) {
    return json::array({p.x, p.y, p.z});
}

template <class T>
T* ext_of(Prop& p, const char* key) {
    auto it = p.ext.find(key);
    if (it == p.ext.end()) return nullptr;
    return std::any_cast<T>(&it->second);
}

void sound(const Prop& p, const std::string& name, json opts = json::object()) {
    if (p.env().sound) p.env().sound->play(name, opts);
}

FX* fx(const Prop& p) {
    return p.env().fx;
}

std::string mass_text(const ItemDef& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(d.mass));
    return buf;
}

// The record in the active pocket when it is a roller, else null.
ItemRecord* active_roller(const Prop& p) {
    auto* inv = p.env().game.get<Inventory>(Slot::inventory);
    if (!inv) return nullptr;
    ItemRecordRef item = inv->active_item();
    return item && item->def_id == "roller" ? item.get() : nullptr;
}

bool on(const Prop& p) {
    return js::boolean(p.state, "on", false);
}
bool mounted(const Prop& p) {
    return js::boolean(p.state, "mounted", false);
}

// A key of the state with the type of its initial value (numbers of any kind count as
// numbers; a null initial value also takes a text, as the roller's colour).
bool same_type(const json& have, const json& initial) {
    if (initial.is_null()) return have.is_null() || have.is_string();
    if (initial.is_number()) return have.is_number();
    return have.type() == initial.type();
}

}  // namespace

const ItemHooks::BoxRoom* ItemHooks::box_room(std::string_view id) {
    for (const BoxRoom& b : BOX_ROOMS)
        if (b.id == id) return &b;
    return nullptr;
}

json ItemHooks::init_state(const ItemDef& def) {
    const std::string& id = def.id;
    if (id == "lamp" || id == "radio") return {{"on", false}};
    if (id == "tv") return {{"on", false}, {"mounted", false}};
    if (id == "roller") return {{"color", nullptr}, {"amount", 0}};
    if (id == "extinguisher") return {{"charge", 1.0}};
    if (id == "beer") return {{"opened", false}, {"sips", 0}};
    if (id == "bucket") return {{"full", true}};
    if (id == "painting_bears" || id == "painting_herring") return {{"hook", -1}};
    if (box_room(id)) return {{"damaged", false}};
    return json::object();
}

json ItemHooks::clean_state(const ItemDef& def, const json& state) {
    json out = state.is_object() ? state : json::object();
    if (!state.is_object() && !state.is_null())
        log_warn("items", "'%s': a state that is no record; starting over", def.id.c_str());
    const json initial = init_state(def);
    for (auto it = initial.begin(); it != initial.end(); ++it) {
        auto have = out.find(it.key());
        if (have == out.end()) {
            out[it.key()] = it.value();
        } else if (!same_type(*have, it.value())) {
            log_warn("items", "'%s': state key '%s' of the wrong type; using its initial value",
                     def.id.c_str(), it.key().c_str());
            *have = it.value();
        }
    }
    // Keys that start absent but have a type when present.
    auto drop_unless = [&](const char* key, bool ok) {
        auto f = out.find(key);
        if (f != out.end() && !ok) {
            log_warn("items", "'%s': state key '%s' of the wrong type; dropped", def.id.c_str(),
                     key);
            out.erase(f);
        }
    };
    if (def.id == "sofa") drop_unless("tear", js::get(out, "tear").is_number());
    if (def.id == "bucket_ok" || def.id == "bucket_wrong")
        drop_unless("color", js::get(out, "color").is_string());
    return out;
}

std::string ItemHooks::t(const Prop& p, const std::string& key, const json& vars) {
    return p.env().game.t(key, vars);
}

std::string ItemHooks::item_name(const Prop& p) {
    return item_name(p.env().game, ItemView{p.def(), p.state});
}

std::string ItemHooks::item_name(const Game& game, const ItemView& item) {
    const ItemDef& d = item.def;
    const std::string& id = d.id;
    if (d.name_key) return game.t(*d.name_key);
    if (const BoxRoom* b = box_room(id)) {
        std::string label = ItemLooks::upper(game.t("rooms." + std::string(b->room)));
        std::string name = game.t("items.box", {{"label", label}});
        if (b->books) name += " (" + game.t("items.books") + ")";
        return name;
    }
    if (id == "bucket_ok" || id == "bucket_wrong")
        return game.t("items.bucket",
                      {{"color", game.t("colors." + js::str(item.state, "color"))}});
    if (id == "beer")
        return game.t(js::num(item.state, "sips", 0) >= BEER_SIPS ? "items.beerEmpty"
                                                                  : "items.beer");
    const bool ru = !game.i18n() || game.i18n()->lang() == "ru";
    if (id == "bucket") {
        bool full = js::boolean(item.state, "full", true);
        if (ru) return full ? "Ведро с водой" : "Пустое ведро";
        return full ? "Bucket of water" : "Empty bucket";
    }
    if (id == "nailbox") return ru ? "Ящик с гвоздями" : "Box of nails";
    if (id == "apple") return ru ? "Яблоко" : "Apple";
    if (id == "mug") return ru ? "Чашка" : "Mug";
    return game.t("items." + id);
}

// Set-up.

void ItemHooks::on_spawn(Prop& p) {
    const std::string& id = p.def().id;
    if (id == "lamp")
        _spawn_lamp(p);
    else if (id == "tv")
        _spawn_tv(p);
    else if (id == "bucket")
        _spawn_bucket(p);
    else if (id == "bucket_ok" || id == "bucket_wrong")
        ItemLooks::bucket_label(p);
    else if (id == "roller")
        ItemLooks::roller_color(p);
    else if (id == "sofa" && js::num(p.state, "tear", 0) >= 1)
        ItemLooks::tear_mat(p, int(js::num(p.state, "tear", 0)));
}

void ItemHooks::_spawn_lamp(Prop& p) {
    ModelNode* bulb = p.mesh_by_mat("bulbOff");
    if (bulb) {
        bulb->set_meta("keepMat", true);
        p.ext[EXT_BULB] = bulb;
    }
    auto* pool = p.env().game.get<LampPool>(Slot::lamps);
    if (!pool) return;
    LampOptions o;
    o.pos = p.pos();
    o.intensity = 7.0;
    o.range = 7.0;
    o.on = on(p);
    if (bulb) o.bulbs.push_back(bulb);
    o.on_mat = Mats::get_mat(p.env().mats, "bulbOn");
    o.off_mat = Mats::get_mat(p.env().mats, "bulbOff");
    p.ext[EXT_LAMP] = pool->add_lamp(o, &p.env().rng);
}

void ItemHooks::_spawn_tv(Prop& p) {
    auto screen = std::make_shared<Tex::Screen>(uint64_t(p.env().prop_uid) * 7919u + 1u);
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = "tvScreen";
    mat->albedo_texture = screen->tex;
    mat->roughness = 0.12f;
    mat->metallic = 0.2f;
    p.ext[EXT_SCREEN] = screen;
    p.ext[EXT_SCREEN_MAT] = engine::render::MaterialRef(mat);
    p.ext[EXT_ACC] = 0.0;
    for (ModelNode* m : ItemLooks::meshes_sized(p, 1.12f, 0.03f, 0.64f, 0.03f, 0.01f)) {
        for (size_t i = 0; i < m->surface_count(); ++i) m->set_surface_material(i, mat);
        m->set_meta("keepMat", true);
    }
    float energy = 0.0f;
    if (on(p)) energy = p.broken ? TV_ENERGY_BROKEN : TV_ENERGY_ON;
    _set_screen(p, energy);
}

void ItemHooks::_spawn_bucket(Prop& p) {
    if (ModelNode* w = p.mesh_by_mat("water")) p.ext[EXT_WATER] = w;
    _show_water(p);
}

void ItemHooks::_show_water(Prop& p) {
    if (ModelNode** w = ext_of<ModelNode*>(p, EXT_WATER))
        (*w)->set_visible(js::boolean(p.state, "full", true));
}

// The TV's screen: its emission energy, kept for the state and the network. The material has
// no emission texture, so a glowing screen is drawn as its own picture without the room's
// shading, dimmer as the energy falls (a plain emission would wash the picture out white).
void ItemHooks::_set_screen(Prop& p, float energy) {
    p.ext[EXT_SCREEN_ENERGY] = energy;
    if (auto* mat = ext_of<engine::render::MaterialRef>(p, EXT_SCREEN_MAT); mat && *mat) {
        (*mat)->unshaded = energy > 0.0f;
        float k = energy > 0.0f ? std::min(1.0f, energy / TV_ENERGY_ON) : 1.0f;
        (*mat)->albedo = glm::vec4(k, k, k, 1.0f);
    }
}

void ItemHooks::_draw_screen(Prop& p, double dt, const std::string& mode) {
    if (Screen* s = ext_of<Screen>(p, EXT_SCREEN); s && *s) (*s)->draw(dt, mode);
}

// Steps.

void ItemHooks::update(Prop& p, double step) {
    const std::string& id = p.def().id;
    if (id == "lamp") {
        if (LampRef* lamp = ext_of<LampRef>(p, EXT_LAMP); lamp && *lamp) {
            ModelNode** bulb = ext_of<ModelNode*>(p, EXT_BULB);
            (*lamp)->pos = bulb ? (*bulb)->global_position() : p.pos();
        }
    } else if (id == "radio") {
        if (auto* music = ext_of<SoundHandleRef>(p, EXT_MUSIC); music && *music)
            (*music)->set_pos(p.pos());
    } else if (id == "fish") {
        if (fx(p) && p.env().rng.uniform() < step * 3.0) fx(p)->stink(p.pos());
    } else if (id == "tv") {
        _update_tv(p, step);
    }
}

void ItemHooks::_update_tv(Prop& p, double step) {
    double* acc = ext_of<double>(p, EXT_ACC);
    if (!acc) return;
    *acc += step;
    if (double* smoke = ext_of<double>(p, EXT_SMOKE); p.broken && smoke && *smoke > 0.0) {
        *smoke -= step;
        engine::Rng& rng = p.env().rng;
        glm::vec3 pos = p.pos();
        if (fx(p) && rng.uniform() < step * 6.0)
            fx(p)->smoke(pos + glm::vec3(0, 0.3f, 0), 1.0f, true);
        if (rng.uniform() < step * 2.0) {
            if (fx(p)) fx(p)->sparks(pos, 6);
            sound(p, "spark", {{"pos", at(pos)}, {"gap", 0.5}});
        }
    }
    if (*acc < TV_FRAME) return;
    if (on(p)) _draw_screen(p, *acc, p.broken ? "broken" : "on");
    *acc = 0.0;
}

// Prompts.

std::vector<PromptEntry> ItemHooks::get_prompt(Prop& p) {
    const ItemDef& d = p.def();
    const std::string& id = d.id;
    const std::string kg = t(p, "ui.kg");
    if (id == "lamp" || id == "radio") {
        return {P("E", t(p, "prompt.take") + ": " + item_name(p) + " · " + mass_text(d) + " " + kg),
                P("R", t(p, on(p) ? "prompt.turnOff" : "prompt.turnOn"))};
    }
    if (id == "tv") {
        if (mounted(p)) {
            if (p.broken) return {P("E", t(p, "prompt.tvBroken"))};
            return {P("E", t(p, on(p) ? "prompt.turnOff" : "prompt.turnOn"))};
        }
        std::string broken = p.broken ? " (" + t(p, "ui.broken") + ")" : std::string();
        return {P("E", t(p, "prompt.take") + ": " + item_name(p) + broken + " · " + mass_text(d) +
                           " " + kg)};
    }
    if (id == "bucket_ok" || id == "bucket_wrong") {
        if (active_roller(p))
            return {P(
                "E", t(p, "prompt.dip", {{"color", t(p, "colors." + js::str(p.state, "color"))}}))};
        return {
            P("E", t(p, "prompt.take") + ": " + item_name(p) + " · " + mass_text(d) + " " + kg)};
    }
    return {};
}

// Uses.

bool ItemHooks::interact(Prop& p, const std::string& kind) {
    const std::string& id = p.def().id;
    if (id == "lamp") {
        if (kind != "alt") return false;
        bool now = !on(p);
        p.state["on"] = now;
        if (LampRef* lamp = ext_of<LampRef>(p, EXT_LAMP); lamp && *lamp)
            if (auto* pool = p.env().game.get<LampPool>(Slot::lamps)) pool->set_lamp(*lamp, now);
        sound(p, "click", {{"pos", at(p.pos())}});
        return true;
    }
    if (id == "radio") return kind == "alt" && _switch_radio(p);
    if (id == "tv") return _use_tv(p, kind);
    if ((id == "bucket_ok" || id == "bucket_wrong") && kind == "use") return _dip(p);
    return false;
}

bool ItemHooks::_switch_radio(Prop& p) {
    bool now = !on(p);
    p.state["on"] = now;
    if (now) {
        SoundHandleRef music;
        if (p.env().loop) music = p.env().loop("radio", {{"pos", at(p.pos())}, {"vol", 0.5}});
        if (music) p.ext[EXT_MUSIC] = music;
        // There is no main music yet: its pause is a line of the debug log.
        log_debug("items", "main music paused for the radio %s", p.pid.c_str());
    } else {
        if (auto* music = ext_of<SoundHandleRef>(p, EXT_MUSIC); music && *music) (*music)->stop();
        p.ext.erase(EXT_MUSIC);
    }
    sound(p, "click", {{"pos", at(p.pos())}});
    return true;
}

bool ItemHooks::_use_tv(Prop& p, const std::string& kind) {
    if (!mounted(p)) return false;
    if (kind == "use" && !p.broken) {
        bool now = !on(p);
        p.state["on"] = now;
        _set_screen(p, now ? TV_ENERGY_ON : 0.0f);
        sound(p, now ? "tvOn" : "click", {{"pos", at(p.pos())}});
        if (!now) _draw_screen(p, 0.0, "off");
    }
    // A mounted TV is never picked up.
    return true;
}

bool ItemHooks::_dip(Prop& p) {
    ItemRecord* roller = active_roller(p);
    PropPlayer* pl = p.env().find_player();
    if (!roller || (pl && pl->held())) return false;
    const std::string color = js::str(p.state, "color");
    if (!roller->state.is_object()) roller->state = json::object();
    roller->state["color"] = color;
    roller->state["amount"] = 1.0;
    // The hand model shows the loaded sleeve: the pockets' change notice refreshes it.
    if (auto* inv = p.env().game.get<Inventory>(Slot::inventory)) inv->_changed();
    sound(p, "splash", {{"pos", at(p.pos())}, {"vol", 0.4}});
    p.env().game.toast(t(p, "notify.rollerLoaded", {{"color", t(p, "colors." + color)}}));
    p.env().game.emit_event("paint:dip", Var(color));
    return true;
}

// Impacts and damage.

void ItemHooks::on_impact(Prop& p, double dv) {
    const std::string& id = p.def().id;
    if (is_fragile_box(id)) {
        if (dv > BOX_DAMAGE_DV && !p.held && !js::boolean(p.state, "damaged", false))
            _damage_box(p);
    } else if (id == "teddy") {
        if (dv > TEDDY_SQUEAK_DV) sound(p, "squeak", {{"pos", at(p.pos())}, {"gap", 0.3}});
    } else if (id == "duck") {
        if (dv > DUCK_SQUEAK_DV) sound(p, "squeak", {{"pos", at(p.pos())}, {"gap", 0.2}});
    } else if (id == "bucket") {
        if (js::boolean(p.state, "full", true) && dv > BUCKET_SPILL_DV && !p.held) spill(p);
    }
}

void ItemHooks::_damage_box(Prop& p) {
    p.state["damaged"] = true;
    sound(p, "ceramic", {{"pos", at(p.pos())}});
    p.env().game.toast(t(p, "notify.boxDamaged"), "bad");
    p.env().game.stats.add("broken");
}

void ItemHooks::spill(Prop& p) {
    p.state["full"] = false;
    _show_water(p);
    glm::vec3 pos = p.pos();
    if (fx(p)) fx(p)->splash(pos, 14);
    sound(p, "splash", {{"pos", at(pos)}});
    auto room = L::room_at(pos.x, pos.y + 0.2f, pos.z);
    auto* water = p.env().game.get<RoomWater>(Slot::water);
    if (!room || !water) return;
    std::string key(*room);
    water->pour(key, SPILL_WATER, pos);
    p.env().net.bcast_water(key, SPILL_WATER, pos);
}

int ItemHooks::tear_stage(double hp) {
    if (hp < 4.0) return 3;
    if (hp < 10.0) return 2;
    if (hp < 16.0) return 1;
    return 0;
}

std::optional<bool> ItemHooks::on_damage(Prop& p, double amount, std::optional<glm::vec3>,
                                         const std::string& kind) {
    if (p.def().id != "sofa") return std::nullopt;
    if (kind == "impact" || kind == "fire") return false;
    p.hp -= amount;
    int stage = tear_stage(p.hp);
    if (stage > int(js::num(p.state, "tear", 0))) _tear(p, stage, 14);
    return false;
}

void ItemHooks::_tear(Prop& p, int stage, int stuffing) {
    p.state["tear"] = stage;
    ItemLooks::tear_mat(p, stage);
    sound(p, "rip", {{"pos", at(p.pos())}});
    if (fx(p)) fx(p)->stuffing(p.pos(), stuffing);
    if (stage < 3 || p.broken) return;
    Game& g = p.env().game;
    p.broken = true;
    g.stats.add("broken");
    g.emit_event("prop:broken", Var::ref(&p));
    g.toast(t(p, "notify.sofaDestroyed"), "bad");
}

void ItemHooks::on_break(Prop& p, std::optional<glm::vec3>, const std::string&) {
    const std::string& id = p.def().id;
    glm::vec3 pos = p.pos();
    if (id == "flower") {
        if (fx(p)) {
            fx(p)->debris(pos, 18, "#3b2a1c");
            fx(p)->debris(pos, 8, "#3f6f2e");
        }
    } else if (id == "microwave") {
        if (fx(p)) fx(p)->sparks(pos, 20);
        sound(p, "spark", {{"pos", at(pos)}});
    } else if (id == "guitar") {
        p.env().game.toast(t(p, "notify.guitar"), "bad");
    } else if (id == "beer") {
        if (fx(p)) fx(p)->splash(pos, 10);
    } else if (id == "tv") {
        _break_tv(p);
    }
}

void ItemHooks::_break_tv(Prop& p) {
    if (p.group) {
        // The crack overlay: a quad over the screen, facing out of it.
        auto mesh = std::make_shared<engine::render::MeshData>();
        mesh->name = "tvCracks";
        engine::render::MeshSurface s;
        const float w = 0.56f, h = 0.32f;
        s.positions = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
        s.normals.assign(4, glm::vec3(0, 0, 1));
        s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        s.indices = {0, 1, 2, 0, 2, 3};
        auto mat = std::make_shared<engine::render::MaterialDesc>();
        mat->name = "tvCracks";
        mat->albedo = glm::vec4(1.0f, 1.0f, 1.0f, 0.9f);
        mat->albedo_texture = Tex::cracks(p.env().tex);
        mat->transparency = engine::render::Transparency::alpha_blend;
        mat->unshaded = true;
        mat->cast_shadow = false;
        s.material = mat;
        mesh->surfaces.push_back(std::move(s));
        auto* overlay = p.group->make_child<ModelNode>("cracks", mesh);
        overlay->set_position({0.0f, 0.0f, 0.034f});
        overlay->set_meta("keepMat", true);
        overlay->set_cast_shadow(false);
    }
    p.ext[EXT_SMOKE] = TV_SMOKE_TIME;
    _draw_screen(p, 0.0, "broken");
    _set_screen(p, on(p) ? TV_ENERGY_BROKEN : 0.0f);
    glm::vec3 pos = p.pos();
    if (fx(p)) fx(p)->sparks(pos, 30);
    sound(p, "glass", {{"pos", at(pos)}, {"vol", 0.7}});
    sound(p, "spark", {{"pos", at(pos)}});
    p.env().game.toast(t(p, "notify.tvBroken"), "bad");
}

void ItemHooks::on_remove(Prop& p) {
    const std::string& id = p.def().id;
    if (id == "lamp") {
        if (LampRef* lamp = ext_of<LampRef>(p, EXT_LAMP); lamp && *lamp) {
            (*lamp)->on = false;
            (*lamp)->broken = true;
            if (auto* pool = p.env().game.get<LampPool>(Slot::lamps)) pool->refresh(*lamp);
        }
    } else if (id == "radio") {
        if (auto* music = ext_of<SoundHandleRef>(p, EXT_MUSIC); music && *music) (*music)->stop();
        p.ext.erase(EXT_MUSIC);
    }
}

bool ItemHooks::on_place(Prop& p) {
    if (p.def().id != "carpet") return false;
    PropEnv& env = p.env();
    if (!env.carpets) {
        log_warn("items", "no carpet keeper: the carpet is put down rolled up");
        return false;
    }
    glm::vec3 pos = p.pos();
    float floor = pos.y - 0.2f;
    engine::physics::RayQuery q;
    q.from = pos + glm::vec3(0.0f, 0.2f, 0.0f);
    q.to = q.from - glm::vec3(0.0f, 3.0f, 0.0f);
    q.mask = Phys::Q_WORLD;
    q.exclude = {p.body()};
    if (auto hit = env.physics.ray_cast(q)) floor = hit->point.y;
    float yaw = glm::half_pi<float>();
    if (PropPlayer* pl = env.find_player())
        if (auto* player = dynamic_cast<Player*>(&pl->player_object())) yaw += player->yaw;
    const bool charred = p.charred;
    const glm::vec3 point(pos.x, floor, pos.z);
    env.net.bcast_carpet(p.nid, point, yaw, charred);
    p.remove();
    env.carpets->lay_carpet(point, yaw, charred);
    if (env.sound)
        env.sound->play("impact", {{"pos", at(point)}, {"material", "fabric"}, {"strength", 4}});
    return true;
}

// The network.

void ItemHooks::net_refresh(Prop& p, const json& old) {
    const std::string& id = p.def().id;
    if (id == "lamp") {
        if (LampRef* lamp = ext_of<LampRef>(p, EXT_LAMP); lamp && *lamp)
            if (auto* pool = p.env().game.get<LampPool>(Slot::lamps)) pool->set_lamp(*lamp, on(p));
    } else if (id == "radio") {
        bool now = on(p);
        if (now != js::boolean(old, "on", false)) {
            p.state["on"] = !now;
            _switch_radio(p);
        }
    } else if (id == "tv") {
        if (!ext_of<Screen>(p, EXT_SCREEN)) return;
        float energy = 0.0f;
        if (on(p)) energy = p.broken ? TV_ENERGY_BROKEN : TV_ENERGY_ON;
        _set_screen(p, energy);
        if (!on(p) && js::boolean(old, "on", false)) _draw_screen(p, 0.0, "off");
    } else if (id == "bucket") {
        _show_water(p);
    } else if (id == "sofa") {
        int now = int(js::num(p.state, "tear", 0));
        if (now > int(js::num(old, "tear", 0))) {
            ItemLooks::tear_mat(p, now);
            if (fx(p)) fx(p)->stuffing(p.pos(), 8);
        }
    } else if (id == "roller") {
        if (js::get(p.state, "color") != js::get(old, "color")) ItemLooks::roller_color(p);
    }
}

void ItemHooks::recolor_bucket(Prop& p, const std::string& color) {
    if (js::str(p.state, "color") == color) return;
    p.state["color"] = color;
    if (p.group)
        for (size_t i = p.group->child_count(); i-- > 0;)
            if (auto* label = dynamic_cast<engine::render::Label3D*>(p.group->child(i)))
                label->queue_free();
    ItemLooks::bucket_label(p);
}

}  // namespace game
