/*
 * Shows the multiplayer chat log, its input field and the player list on a layer over the game.
 * Network signals feed it: a chat message goes through _on_msg into the log, where frame_update
 * ages and fades it, and a change of players redraws the list. Keys come in through key_hook,
 * which opens the field on T and closes it on Escape, while Enter sends the text through _submit.
 * An open field holds the shared typing flag, so it must be closed through close_chat, which gives
 * the flag back.
 */
#include "game/ui/net_ui.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/containers.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_field.h"
#include "game/core/game.h"
#include "game/core/inp.h"
#include "game/ui/hud.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using engine::json;
using namespace engine::ui;

namespace {

// Clamped first, because a channel above 1 could print three hex digits and spoil the tag.
// SYSTEM_COLOUR becomes "#bfccd9"; alpha is dropped.
std::string hex_of(glm::vec4 c) {
    auto b = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return buf;
}

constexpr glm::vec4 SYSTEM_COLOUR{0.75f, 0.8f, 0.85f, 1.0f};

bool menu_up(Game& game) {
    auto* menu = game.get<Menu>(Slot::menu);
    return menu && menu->visible;
}

bool inventory_open(Game& game) {
    auto* hud = game.get<HUD>(Slot::hud);
    return hud && hud->inv_open();
}

}  // namespace

NetUI::NetUI(const OverlayDeps& d) : UiLayer(d.ui, LAYER, "NetUI"), _d(d) {
    set_pause_mode(engine::PauseMode::always);
    auto* root = make_child<Control>("ChatRoot");
    root->set_anchor_preset(LayoutPreset::full_rect);
    root->mouse_filter = MouseFilter::ignore;
    _log = root->make_child<VBox>("ChatLog");
    _log->separation = 2;
    _log->mouse_filter = MouseFilter::ignore;
    // Top and bottom share one offset, so the log starts with no height and grows upwards from
    // there: new lines push the older ones up.
    _log->set_anchors(0, 1, 0, 1);
    // Above the HUD's bars in the bottom left corner.
    _log->set_offsets(16, -116, 456, -116);
    _log->grow_v = Grow::begin;
    _log->set_custom_minimum_size({440, 0});
    _field = root->make_child<TextField>("");
    _field->placeholder = "Сообщение… (Enter — отправить, Esc — отмена)";
    _field->set_max_length(200);
    _field->focus_mode = FocusMode::all;
    _field->set_anchors(0, 1, 0, 1);
    _field->set_offsets(16, -108, 456, -74);
    _field->hide();
    _field->text_submitted.connect(this, [this](const std::string&) { _submit(); });
    auto* panel = root->make_child<PanelContainer>("PlayersList");
    panel->style = UITheme::sb_flat({0.06f, 0.07f, 0.09f, 0.62f}, 8, 10, 6);
    panel->mouse_filter = MouseFilter::ignore;
    panel->set_anchors(1, 1, 1, 1);
    // A single point 16 from the bottom right corner, from which the panel grows left and up as
    // the list gets longer.
    panel->set_offsets(-16, -16, -16, -16);
    panel->grow_h = Grow::begin;
    panel->grow_v = Grow::begin;
    _list = panel->make_child<RichText>("");
    _list->font_size = 14;
    _list->default_color = glm::vec4(1);
    _list->autowrap = false;
    _list->set_custom_minimum_size({190, 0});
    _list->mouse_filter = MouseFilter::ignore;

    _d.net.chat_msg.connect(this, [this](const std::string& w, const std::string& t, glm::vec4 c) {
        _on_msg(w, t, c);
    });
    _d.net.players_changed.connect(this, [this] { _render_list(); });
    // The signal reports only later changes, so the players already present are drawn here.
    _render_list();
    char buf[128];
    std::snprintf(buf, sizeof buf, "Мультиплеер: T — чат, B — эмоции. Игроков: %d/%d",
                  int(_d.net.lobby_players().size()), _d.net.max_players());
    _on_msg("", buf, SYSTEM_COLOUR);
}

// Refuses outside play and network games, with the inventory open, or while something else already
// holds the typing flag. key_hook then lets the key pass on.
bool NetUI::open_chat() {
    if (_open || _d.game.state != GameState::playing || _d.inp.typing || !_d.net.in_game() ||
        inventory_open(_d.game))
        return false;
    _open = true;
    _field->show();
    _field->set_text("");
    _field->grab_focus();
    _d.inp.typing = true;
    _d.inp.clear();
    return true;
}

void NetUI::close_chat() {
    if (!_open) return;
    _open = false;
    _field->release_focus();
    _field->hide();
    // A menu may have come up while the field was open and still needs the flag, so it is not
    // simply set to false.
    _d.inp.typing = menu_up(_d.game);
    _d.inp.clear();
}

void NetUI::_submit() {
    _d.net.send_chat(_field->text());
    close_chat();
}

bool NetUI::key_hook(const engine::InputEvent& ev) {
    if (ev.type == engine::InputEvent::Type::text) {
        // The key press that opened the chat is followed by a text event with its letter, which
        // would land in the fresh field; exactly one such event is swallowed. The next key event
        // clears the mark, so a later letter is not lost if no text came.
        if (_eat_text) return _eat_text = false, true;
        return false;
    }
    _eat_text = false;
    if (!ev.down || ev.repeat) return false;
    if (_open) {
        if (ev.keycode == SDLK_ESCAPE) return close_chat(), true;
        // Keys go to the field: the scene's own (inventory, help, restart) never see them.
        if (ev.code == "Tab" || ev.code == "F1" || ev.code == "F5") return true;
        return false;
    }
    // Scripted presses do not set the mark, so text that follows them reaches the field.
    if (ev.code == "KeyT" && open_chat()) return _eat_text = !ev.from_script, true;
    return false;
}

void NetUI::_on_msg(const std::string& who, const std::string& text, glm::vec4 colour) {
    std::string markup;
    // An empty sender marks a system line, set in italics. Names and texts are escaped, so
    // brackets typed by a player show as brackets and do not act as markup.
    if (who.empty())
        markup = "[i][color=" + hex_of(colour) + "]" + escape_markup(text) + "[/color][/i]";
    else
        markup = "[b][color=" + hex_of(colour) + "]" + escape_markup(who) + ":[/color][/b] " +
                 escape_markup(text);
    auto* l = _log->make_child<RichText>(markup);
    l->font_size = 15;
    l->set_custom_minimum_size({440, 0});
    l->outline_size = 5;
    l->outline_color = {0, 0, 0, 0.9f};
    l->default_color = glm::vec4(1);
    l->mouse_filter = MouseFilter::ignore;
    _lines.push_back({who.empty() ? text : who + ": " + text, l, 0.0});
    // Beyond KEEP lines the oldest goes, label first; the label may already be gone, hence the
    // check.
    while (_lines.size() > KEEP) {
        Line& old = _lines.front();
        if (old.label) old.label->queue_free();
        _lines.pop_front();
    }
}

void NetUI::_render_list() {
    auto players = _d.net.lobby_players();
    const auto colours = _d.net.colors();
    char buf[160];
    std::snprintf(buf, sizeof buf, "Игроки %d/%d", int(players.size()), _d.net.max_players());
    std::string markup = std::string("[b]") + buf + "[/b]";
    _list_plain = {buf};
    for (const LobbyPlayer& p : players) {
        // A negative colour number counts as 0, and larger ones wrap around the palette.
        const glm::vec4 c =
            colours.empty() ? glm::vec4(1) : colours[size_t(std::max(p.col, 0)) % colours.size()];
        std::string tail;
        if (p.id == _d.net.owner_id()) tail += " 👑";
        if (p.id == _d.net.my_id()) tail += " (ты)";
        std::string ping;
        // A ping of zero or less is left out instead of being shown as 0.
        if (p.ping > 0) ping = " " + std::to_string(p.ping) + " мс";
        markup += "\n[color=" + hex_of(c) + "]●[/color] " + escape_markup(p.nick) + tail;
        if (!ping.empty()) markup += "[color=#ffffff80]" + ping + "[/color]";
        _list_plain.push_back("● " + p.nick + tail + ping);
    }
    _list->set_text(markup);
}

double NetUI::line_opacity(size_t i) const {
    if (i >= _lines.size()) return 0.0;
    if (_open) return 1.0;
    // Full until two seconds before FADE, then falling evenly: one second before the end gives
    // 0.5.
    return std::clamp((FADE - _lines[i].age) / 2.0, 0.0, 1.0);
}

void NetUI::frame_update(double dt) {
    // Written as a negation so that NaN is caught along with negative steps; one NaN would spoil a
    // line's age for good.
    if (!(dt >= 0.0)) dt = 0.0;
    for (size_t i = 0; i < _lines.size(); ++i) {
        // Lines age while the chat is open too, though they are shown in full; one past FADE
        // disappears again when the field closes.
        _lines[i].age += dt;
        if (_lines[i].label) _lines[i].label->modulate.a = float(line_opacity(i));
    }
}

json NetUI::dump() const {
    json lines = json::array();
    for (size_t i = 0; i < _lines.size(); ++i)
        lines.push_back({{"text", _lines[i].plain}, {"opacity", line_opacity(i)}});
    return {{"open", _open}, {"lines", lines}, {"players", _list_plain}};
}

}  // namespace game
