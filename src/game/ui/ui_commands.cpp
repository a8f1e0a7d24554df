/*
 * Lets scripts act on the running game and adds the interface's state to the dump. Each handler
 * looks its target up through Game's slots when called and keeps no pointer between calls. It
 * returns false when the target is absent or the day is not running, and true once it has dealt
 * with the command, even if that meant only a warning. Layers without a slot, such as the chat,
 * are found by type through the menu's UI system.
 */
#include "game/ui/ui_commands.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/game/game_manager.h"
#include "game/player/inventory.h"
#include "game/ui/emote_wheel.h"
#include "game/ui/hud.h"
#include "game/ui/lobby_ui.h"
#include "game/ui/menu.h"
#include "game/ui/net_ui.h"

namespace game {

namespace {

// An empty name is not an ending; end_day tests for it first, because it asks for the count's own
// result.
bool is_ending(const std::string& e) {
    return e == "perfect" || e == "good" || e == "poor" || e == "fail" || e == "fire" ||
           e == "flood";
}

// The shown, enabled buttons captioned `text` on every layer, highest layer first.
std::vector<engine::ui::Button*> shown_buttons(engine::ui::UiSystem& ui, const std::string& text) {
    std::vector<engine::ui::Button*> out;
    // Walks depth first, a button before its children, which fixes what index `n` of ui_press
    // means within a layer. It is a std::function because it calls itself.
    std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
        for (auto& c : n.children()) {
            if (dynamic_cast<engine::ui::UiLayer*>(c.get())) continue;  // a layer of its own
            auto* ctl = dynamic_cast<engine::ui::Control*>(c.get());
            // A hidden control hides its whole subtree, so nothing below it is searched. Nodes
            // that are not controls are still walked through.
            if (ctl && !ctl->is_visible()) continue;
            if (auto* b = dynamic_cast<engine::ui::Button*>(c.get());
                b && b->text() == text && !b->is_disabled())
                out.push_back(b);
            walk(*c);
        }
    };
    auto layers = ui.layers_in_order();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if ((*it)->visible) walk(**it);
    return out;
}

// Returns the first layer of type T in layer order. The way there leads through the menu, so
// without one the result is null even if such a layer exists.
template <class T>
T* find_layer(Game& game) {
    auto* menu = game.get<Menu>(Slot::menu);
    engine::ui::UiSystem* ui = menu ? menu->ui_system() : nullptr;
    if (!ui) return nullptr;
    for (engine::ui::UiLayer* l : ui->layers_in_order())
        if (auto* t = dynamic_cast<T*>(l)) return t;
    return nullptr;
}

}  // namespace

void register_ui_commands(engine::App& app, Game& game) {
    // "chat" and "emotes" are in every dump, null when their layer is absent; "hud", "menu",
    // "lobby" and "tooltip" are left out when there is no HUD or menu to ask.
    app.dump().add_section("ui", [&game] {
        engine::json j = engine::json::object();
        if (auto* hud = game.get<HUD>(Slot::hud)) j["hud"] = hud->dump();
        if (auto* menu = game.get<Menu>(Slot::menu)) {
            j["menu"] = {{"visible", menu->visible},
                         {"receipt_seq", menu->receipt_seq()},
                         {"reveal_running", menu->reveal_running()}};
            // Merged into the same object, so a key of the same name replaces one set above.
            j["menu"].update(menu->mp_dump());
            LobbyUI* lobby = menu->lobby();
            j["lobby"] = lobby ? lobby->dump() : engine::json();
            engine::ui::UiSystem* ui = menu->ui_system();
            j["tooltip"] = ui ? ui->tooltip() : std::string();
        }
        auto* chat = find_layer<NetUI>(game);
        j["chat"] = chat ? chat->dump() : engine::json();
        auto* wheel = find_layer<EmoteWheel>(game);
        j["emotes"] = wheel ? wheel->dump() : engine::json();
        return j;
    });
    // {"cmd": "ui_press", "text": caption, "n": 0}: the nth shown, enabled button with that
    // caption on any layer, highest layer first.
    app.register_command("ui_press", [&game](const engine::json& r) {
        auto* menu = game.get<Menu>(Slot::menu);
        engine::ui::UiSystem* ui = menu ? menu->ui_system() : nullptr;
        if (!ui) return false;
        const std::string text = engine::js::str(r, "text");
        const long long n = engine::js::integer(r, "n", 0);
        auto found = shown_buttons(*ui, text);
        // The check runs on the signed value: a negative `n` cast to size_t would turn into a huge
        // index.
        if (n < 0 || n >= (long long)found.size()) {
            log_warn("script", "ui_press: no shown button '%.60s' #%lld", text.c_str(), n);
            return true;
        }
        ui->layout();
        // Emits the signal directly, without a pointer event, so a button covered by another
        // control can be pressed too.
        found[size_t(n)]->pressed.emit();
        return true;
    });
    app.register_command("end_day", [&game](const engine::json& r) {
        auto* day = game.get<GameManager>(Slot::game);
        // Only a day that has started and not yet ended can be finished, so repeating the command
        // does not finish it twice.
        if (!day || !day->started() || day->ended()) return false;
        std::string ending = engine::js::str(r, "ending");
        if (!ending.empty() && !is_ending(ending)) {
            log_warn("script", "end_day: unknown ending '%s', using the count's own",
                     ending.c_str());
            // A misspelled ending still ends the day, just as if none had been given.
            ending.clear();
        }
        day->finish(day->evaluate(ending));
        return true;
    });
    // {"cmd": "call_client"}: the done button's second press.
    app.register_command("call_client", [&game](const engine::json&) {
        auto* day = game.get<GameManager>(Slot::game);
        if (!day || !day->started() || day->ended()) return false;
        day->start_customer(false);
        return true;
    });
    app.register_command("pocket", [&game](const engine::json& r) {
        auto* inv = game.get<Inventory>(Slot::inventory);
        if (!inv) return false;
        auto item = std::make_shared<ItemRecord>();
        item->def_id = engine::js::str(r, "item");
        // A state that is not an object is ignored and the record keeps its default one.
        if (const engine::json& st = engine::js::get(r, "state"); st.is_object()) item->state = st;
        if (item->def_id.empty()) {
            log_warn("script", "pocket: no \"item\"");
            return true;
        }
        // Full pockets only give a warning; the command still counts as handled.
        if (!inv->add(item)) log_warn("script", "pocket: no room for '%s'", item->def_id.c_str());
        return true;
    });
    app.register_command("toast", [&game](const engine::json& r) {
        auto* hud = game.get<HUD>(Slot::hud);
        if (!hud) return false;
        hud->toast(engine::js::str(r, "text"), engine::js::str(r, "kind"));
        return true;
    });
    app.register_command("say", [&game](const engine::json& r) {
        auto* hud = game.get<HUD>(Slot::hud);
        if (!hud) return false;
        hud->say(engine::js::str(r, "text"), engine::js::str(r, "speaker"));
        return true;
    });
    app.register_command("hint", [&game](const engine::json& r) {
        auto* hud = game.get<HUD>(Slot::hud);
        if (!hud) return false;
        // Without "dur" in the command the hint gets 6.0.
        hud->hint(engine::js::str(r, "text"), engine::js::num(r, "dur", 6.0));
        return true;
    });
}

}  // namespace game
