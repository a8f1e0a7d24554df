// The multiplayer screens of the menu: the rooms board with quick play, room creation and
// direct connection, the password prompt, and the lobby and players panel in the card.
#include <cmath>
#include <cstdio>

#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/text_field.h"
#include "game/core/fmt.h"
#include "game/core/sinks.h"
#include "game/ui/lobby_ui.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using engine::json;
using namespace engine::ui;
namespace js = engine::js;

namespace {

// Strips spaces, tabs and newlines from both ends: " ab c " gives "ab c". Text made only of these
// characters has no first kept character, so it gives an empty string before the length is worked
// out from npos.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The value is read as a double and checked before the cast, because converting a number outside
// int's range is undefined. 3.7 becomes 3 and -5 stays -5, while 1e9, a string or a missing key
// gives `def`. Negative values pass, so callers must not count on a positive result.
int int_of(const json& room, const char* key, int def) {
    const json& v = js::get(room, key);
    if (!v.is_number()) return def;
    const double d = v.get<double>();
    return std::isfinite(d) && std::abs(d) < 1e9 ? int(d) : def;
}

// Only a JSON true counts: the number 1 or the string "true" reads as false.
bool bool_of(const json& room, const char* key) {
    const json& v = js::get(room, key);
    return v.is_boolean() && v.get<bool>();
}

std::string text_of(const json& room, const char* key, const std::string& def) {
    const json& v = js::get(room, key);
    return v.is_string() ? v.get<std::string>() : def;
}

glm::vec4 lighten(glm::vec4 c, float f) {
    return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}

// Channels are clamped before scaling so that each fits two hex digits; 0.5 gives 127.5, rounded
// to 128, or "80". Alpha is dropped.
std::string hex_of(glm::vec4 c) {
    auto b = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    return fmt("#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
}

}  // namespace

// Each field falls back on its own, so one bad value does not lose the room: {"name": "A",
// "players": "3"} reads as room A with 0 players of 4. `record` keeps the entry untouched, because
// joining hands that back to the network service rather than the fields parsed here.
std::optional<BoardRoom> BoardRoom::read(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    BoardRoom r;
    r.name = text_of(entry, "name", r.name);
    r.port = int_of(entry, "port", 0);
    r.players = int_of(entry, "players", 0);
    r.max_players = int_of(entry, "max_players", 4);
    r.started = bool_of(entry, "started");
    r.locked = bool_of(entry, "locked");
    r.desc = text_of(entry, "desc", "");
    r.record = entry;
    return r;
}

// Takes the list's own order and ignores the board's hide filters. With rooms at 4/4, locked at
// 1/4 and open at 2/4, the third is picked. The result is a copy, so it outlives changes to the
// list.
std::optional<BoardRoom> quick_play_pick(const json& rooms) {
    if (!rooms.is_array()) return std::nullopt;
    for (const json& e : rooms)
        if (auto r = BoardRoom::read(e); r && !r->locked && !r->full() && !r->started) return r;
    return std::nullopt;
}

int port_field(const std::string& text, int fallback) {
    const std::string t = trim(text);
    // The length is checked after trimming and before any arithmetic: five digits reach 99999 at
    // most, so `v` cannot overflow.
    if (t.empty() || t.size() > 5) return fallback;
    int v = 0;
    for (char c : t) {
        // Digits only, so "+80" and "80a" give the fallback. "00080" is accepted as 80, while "0"
        // and "65536" pass this loop and fail the range check below.
        if (c < '0' || c > '9') return fallback;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535 ? v : fallback;
}

// Appends to `_box`, so a screen must be set up with `_clear` first and the rows appear in call
// order. The returned pointer belongs to the row; handlers that run later keep it as a weak
// reference.
TextField* Menu::_edit_row(const std::string& label, const std::string& placeholder,
                           const std::string& text, size_t max_chars) {
    auto* row = _box->make_child<HBox>("Row");
    row->separation = 10;
    auto* l = row->make_child<Label>(label);
    l->font_size = 17;
    // The shared minimum width lines up the fields of successive rows.
    l->set_custom_minimum_size({150, 0});
    l->v_align = VAlign::center;
    auto* f = row->make_child<TextField>(text);
    f->placeholder = placeholder;
    f->set_max_length(max_chars);
    f->set_text(text);
    f->font_size = 18;
    f->focus_mode = FocusMode::all;
    f->set_custom_minimum_size({0, 40});
    f->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    return f;
}

// Hands the typed nick to the network service. It has to run before the board is replaced or a
// join starts, since the text lives only in the field; once the field is gone this does nothing.
void Menu::_take_nick() {
    if (auto* f = dynamic_cast<TextField*>(_nick_field.get())) _net->set_nick(f->text());
}

// Writes to the board's status line if it still exists, so callers may use it after a network call
// that could have changed the screen.
void Menu::_set_status(const std::string& text, glm::vec4 colour) {
    if (auto* l = dynamic_cast<Label*>(_status.get())) {
        l->set_text(text);
        l->font_color = colour;
    }
}

// Builds the board from top to bottom, storing weak references to the nick field, status line and
// rooms box on the way. `_render_rooms` needs the last two, so it runs only once they are set.
void Menu::show_mp() {
    _clear();
    _screen_name = "mp";
    visible = true;
    _notices.clear();
    if (_host) _host->show_mouse();
    _label("🌐 Комнаты", 44);
    _button(
        "Быстрая игра",
        [this] {
            _take_nick();
            _quick_play();
        },
        "bolt", true);
    auto* nick = _edit_row("Ник", "Ваш ник", _net->nick_text(), 16);
    _nick_field = engine::WeakRef<Control>(nick);

    auto* board = _box->make_child<Card>(_theme, "cork", false, 16, 12);
    board->set_custom_minimum_size({820, 0});
    auto* col = board->make_child<VBox>("Board");
    col->separation = 8;
    auto* top = col->make_child<HBox>("Top");
    top->separation = 12;
    auto* status = top->make_child<Label>("");
    status->font_size = 15;
    status->font_color = glm::vec4(1);
    status->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    status->v_align = VAlign::center;
    _status = engine::WeakRef<Control>(status);
    // `started` selects both the caption and the filter: false is the "hide full" box, true the
    // "hide started" one.
    for (bool started : {false, true}) {
        auto* cb = top->make_child<CheckBox>(started ? "Скрыть начатые" : "Скрыть полные");
        cb->toggle_mode = true;
        // The stored state is applied before the handler is connected, so opening the board
        // neither saves the configuration nor redraws the rooms.
        cb->set_pressed(_net->hide_filter(started));
        cb->font_size = 15;
        cb->overrides()->set_color("CheckBox", "font_color", glm::vec4(1));
        cb->toggled.connect(cb, [this, started](bool on) {
            _net->set_hide_filter(started, on);
            _net->save_cfg();
            _render_rooms();
        });
    }
    auto* pane = col->make_child<ScrollPane>("RoomsPane");
    pane->horizontal = false;
    // The list takes 36% of the screen height within limits: 720 gives about 259, 1080 would give
    // 389 and is held to 330, and 400 would give 144 and is raised to 150.
    const float h = std::clamp(_screen_size().y * 0.36f, 150.f, 330.f);
    pane->set_custom_minimum_size({0, h});
    auto* margin = pane->make_child<MarginContainer>("RoomsMargin");
    for (const char* side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
        margin->overrides()->set_constant("MarginContainer", side, 10);
    auto* rooms = margin->make_child<FlowContainer>("Rooms");
    rooms->h_separation = 14;
    rooms->v_separation = 14;
    _rooms_box = engine::WeakRef<Control>(rooms);

    auto* buttons = _box->make_child<HBox>("Actions");
    buttons->separation = 8;
    VBox* saved = _box;
    auto add = [&](const std::string& text, const char* icon, std::function<void()> fn) {
        auto* b = buttons->make_child<Button>(text);
        b->font_size = 17;
        b->set_custom_minimum_size({0, 44});
        b->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        _theme.style_button(*b, false, icon);
        // The handler owns `fn` by move because it outlives both `add` and this call; the outer
        // lambda's references to locals must not leak into it.
        b->pressed.connect(this, [this, fn = std::move(fn)] {
            _play("uiClick");
            fn();
        });
    };
    add("Создать комнату", "plus", [this] {
        _take_nick();
        _show_create_room();
    });
    add("Обновить", "refresh", [this] { _net->fetch_rooms(); });
    add("Прямое подключение", "globe", [this] {
        _take_nick();
        _show_direct_mp();
    });
    add("Назад", "back", [this] { show_main(); });
    _box = saved;

    // The menu outlives its screens and `show_mp` runs on every return to the board, so the
    // signals are connected once. A second connection would redraw the board twice per change. The
    // handlers therefore also run while the board is gone and check for that themselves.
    if (!_board_followed) {
        _board_followed = true;
        _net->rooms_changed.connect(this, [this] { _render_rooms(); });
        _net->status_changed.connect(this, [this](const std::string& t) { _on_net_status(t); });
    }
    // The list already at hand is drawn at once, then a new one is requested. The signals are
    // connected by now, so even an answer that arrives during the call is shown.
    _render_rooms();
    _net->fetch_rooms();
}

// Rebuilds the cards from the service's current list; filter changes and directory updates both
// end here. Old cards are detached into `_graveyard` instead of being destroyed on the spot, so a
// card whose button handler is still running stays alive if that handler leads to a redraw.
void Menu::_render_rooms() {
    auto* rooms = _rooms_box.get();
    if (!rooms) return;
    const json& list = _net->rooms();
    const std::string& err = _net->room_error();
    // An error replaces only the status line; whatever rooms the service still lists are drawn
    // below it.
    if (!err.empty()) {
        _set_status(err, UITheme::RED);
    } else {
        // The count is taken before the filters: five listed rooms with two hidden still show 5.
        const int n = list.is_array() ? int(list.size()) : 0;
        std::string line = fmt("Найдено комнат: %d", n);
        if (_net->dir_ping_ms() > 0)
            line += fmt("  ·  пинг до сервера ~%d мс", _net->dir_ping_ms());
        _set_status(line, glm::vec4(1));
    }
    while (rooms->child_count() > 0) _graveyard.push_back(rooms->detach_child(rooms->child(0)));
    _notices.clear();
    const bool hide_full = _net->hide_filter(false), hide_started = _net->hide_filter(true);
    // Tells an empty board from one whose rooms are all filtered out, which get different messages
    // below.
    bool any_entry = false;
    if (list.is_array())
        for (const json& e : list) {
            auto r = BoardRoom::read(e);
            if (!r) continue;
            any_entry = true;
            // A room that is both full and started is hidden by either filter.
            if ((hide_full && r->full()) || (hide_started && r->started)) continue;
            _notice(*rooms, *r);
        }
    if (_notices.empty()) {
        auto* l = rooms->make_child<Label>(any_entry ? "Под фильтр ничего не подходит."
                                                     : "На доске пусто — создайте первую комнату.");
        _theme.heading(*l, 24, glm::vec4(1, 1, 1, 0.85f));
        l->h_align = HAlign::center;
        l->set_custom_minimum_size({780, 0});
        _notices.clear();
    }
}

// Adds one card and one matching `_notices` entry; `_render_rooms` relies on that entry to know
// that something was drawn.
void Menu::_notice(Control& into, const BoardRoom& room) {
    auto* card = into.make_child<Card>(_theme, "paper", false, 14, 14);
    card->pin = true;
    card->set_custom_minimum_size({250, 0});
    card->pivot_follows_center = true;
    // The tilt is drawn anew each time a card is built, so a redraw changes it. It comes from the
    // menu's own generator, which keeps the game's draws unaffected.
    card->set_rotation_degrees(float(_rng.range(-1.8, 1.8)));
    auto* col = card->make_child<VBox>("Notice");
    col->separation = 4;
    auto* title = col->make_child<HBox>("Title");
    title->separation = 6;
    if (room.locked) title->add_child(_theme.icon_rect("lock", 18));
    auto* name = title->make_child<Label>(room.name);
    _theme.heading(*name, 26);
    name->ellipsis = true;
    name->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    name->set_custom_minimum_size({1, 0});
    const std::string line = fmt("Игроков: %d/%d · %s", room.players, room.max_players,
                                 room.started ? "играют" : "ждут");
    auto* players = col->make_child<Label>(line);
    players->font_size = 14;
    players->font_color = room.started ? UITheme::WARN : UITheme::GREEN;
    if (!room.desc.empty()) {
        auto* d = col->make_child<Label>(room.desc);
        d->font_size = 12;
        d->autowrap = true;
        d->font_color = UITheme::INK_SOFT;
    }
    const bool full = room.full();
    auto* b = col->make_child<Button>(full ? "Комната заполнена" : "Войти");
    b->font_size = 17;
    b->set_custom_minimum_size({0, 36});
    _theme.style_button(*b, false, full ? std::string() : "play");
    // Only a full room blocks the button; a started or locked one can still be tried.
    b->set_disabled(full);
    // `room` is captured by value: the reference points at a loop variable of `_render_rooms` that
    // is gone by the time of a click.
    b->pressed.connect(this, [this, room] {
        _play("uiClick");
        _take_nick();
        // Drops a password left from an earlier attempt. An open room is then joined without one,
        // and a locked room gets its own from the prompt.
        _net->set_join_password("");
        if (room.locked)
            show_password(room.record);
        else
            _net->join_room(room.record);
    });
    _notices.push_back({room.name, line, b->text(), !full});
}

// Joins the first suitable room or creates one with a random number in its name. The chosen room
// is a copy, so its name is still valid for the status text even if joining changes the list.
void Menu::_quick_play() {
    _net->set_join_password("");
    if (auto r = quick_play_pick(_net->rooms())) {
        _net->join_room(r->record);
        _set_status(fmt("Заходим в «%s»…", r->name.c_str()), lighten(UITheme::WARN, 0.5f));
        return;
    }
    _net->create_room(fmt("Быстрая %d", _rng.range_int(100, 999)));
    _set_status("Свободных комнат нет — создаём новую…", lighten(UITheme::WARN, 0.5f));
}

void Menu::_on_net_status(const std::string& text) {
    auto* l = _status.get();
    // The connection lasts as long as the menu, so messages also arrive while another screen is up
    // or the menu is hidden; those are not shown here.
    if (!l || !l->is_visible_in_tree() || !visible) return;
    const std::string dots = "…";
    // Progress messages are told from failures by their last character: text ending in "…" is
    // shown in the warning colour, other text in red. It must be that single character; three full
    // stops would count as a failure.
    const bool waiting = text.size() >= dots.size() &&
                         text.compare(text.size() - dots.size(), dots.size(), dots) == 0;
    _set_status(text, waiting ? lighten(UITheme::WARN, 0.5f) : lighten(UITheme::RED, 0.35f));
}

void Menu::_show_create_room() {
    _clear();
    _screen_name = "create_room";
    visible = true;
    _label("Создать комнату", 40);
    auto* name = _edit_row("Название", "Например: Валмора друзей",
                           fmt("Комната %d", _rng.range_int(100, 999)), 24);
    auto* status = _label("", 15);
    status->font_color = UITheme::RED;
    // The button handler runs later, so it keeps weak references and looks both controls up on
    // each click.
    engine::WeakRef<TextField> field(name);
    engine::WeakRef<Label> line(status);
    _button(
        "Создать и войти",
        [this, field, line] {
            TextField* f = field.get();
            Label* l = line.get();
            if (!f || !l) return;
            const std::string title = trim(f->text());
            // A title of blanks counts as empty: the message appears and no request is sent,
            // leaving the field open for correction.
            if (title.empty()) {
                l->set_text("Введите название");
                l->font_color = UITheme::RED;
                return;
            }
            _net->create_room(f->text());
            l->set_text("Запускаем комнату…");
            l->font_color = UITheme::WARN;
        },
        "plus", true);
    _button(
        "Назад", [this] { show_mp(); }, "back");
}

void Menu::_show_direct_mp() {
    _clear();
    _screen_name = "direct";
    visible = true;
    if (_host) _host->show_mouse();
    _label("Прямое подключение", 44);
    _label("До 4 игроков. В сетевой игре цех, погрузка и поездка общие.", 14);
    auto* nick = _edit_row("Ник", "Ник", _net->nick_text(), 16);
    auto* ip =
        _edit_row("Адрес хоста", "IP хоста, например 192.168.1.20", _net->last_address(), 64);
    auto* port = _edit_row("Порт (UDP)", "Порт", std::to_string(_net->last_port()), 5);
    // Shows why the previous attempt failed, if it did. Taking the error also clears it, so
    // reopening the screen does not repeat it.
    auto* status = _label(_net->take_last_error(), 15);
    status->font_color = UITheme::RED;
    engine::WeakRef<TextField> wn(nick), wi(ip), wp(port);
    engine::WeakRef<Label> wl(status);
    _button(
        "Создать игру (я — хост)",
        [this, wn, wp, wl] {
            if (auto* n = wn.get()) _net->set_nick(n->text());
            auto* p = wp.get();
            // An empty or invalid port, such as "abc" or "70000", silently becomes 24565.
            const int at = port_field(p ? p->text() : std::string(), MenuNet::DEFAULT_PORT);
            // Hosting is settled at once: 0 opens the lobby, which replaces this screen, and
            // anything else leaves it up with the service's error.
            if (_net->host_game(at, false) == 0) return show_lobby();
            if (auto* l = wl.get()) {
                l->set_text(_net->take_last_error());
                l->font_color = UITheme::RED;
            }
        },
        "plus", true);
    _button(
        "Подключиться",
        [this, wn, wi, wp, wl] {
            if (auto* n = wn.get()) _net->set_nick(n->text());
            auto* i = wi.get();
            auto* l = wl.get();
            if (!i || !l) return;
            const std::string addr = trim(i->text());
            if (addr.empty()) {
                l->set_text("Введите IP хоста");
                l->font_color = UITheme::RED;
                return;
            }
            auto* p = wp.get();
            const int at = port_field(p ? p->text() : std::string(), MenuNet::DEFAULT_PORT);
            // Unlike hosting, 0 here means only that dialling has begun, so the lobby is not
            // opened from this handler.
            if (_net->join_game(addr, at) != 0) {
                // The label is looked up again because the join call may have replaced the screen;
                // the pointer from before the call cannot be relied on.
                if ((l = wl.get())) {
                    l->set_text(_net->take_last_error());
                    l->font_color = UITheme::RED;
                }
                return;
            }
            if ((l = wl.get())) {
                l->set_text(fmt("Подключение к %s…", addr.c_str()));
                l->font_color = UITheme::WARN;
            }
        },
        "play");
    _button(
        "Назад к комнатам", [this] { show_mp(); }, "back");
    _label(fmt("Публичный сервер: %s:%d UDP.", _net->public_server_text().c_str(),
               MenuNet::DEFAULT_PORT),
           12)
        ->font_color = UITheme::INK_SOFT;
}

void Menu::show_password(const json& room) {
    _clear();
    _screen_name = "password";
    visible = true;
    if (_host) _host->show_mouse();
    _label("🔒 Комната с паролем", 40);
    if (std::string err = _net->take_last_error(); !err.empty())
        _label(err, 16)->font_color = UITheme::RED;
    auto* field = _edit_row("Пароль", "Пароль или код комнаты", "", 16);
    field->secret = true;
    field->grab_focus();
    engine::WeakRef<TextField> wf(field);
    // Copied because the handlers outlive the parameter. Anything that is not an object becomes an
    // empty record, which `enter` takes as a request to dial the last address again.
    const json record = room.is_object() ? room : json::object();
    // Shared by the field's submit signal and the button, so both follow the same path.
    auto enter = [this, wf, record] {
        TextField* f = wf.get();
        if (!f) return;
        // The join calls take no password argument, so it must be stored before either of them.
        _net->set_join_password(trim(f->text()));
        if (record.empty())
            _net->join_game(_net->last_address(), _net->last_port());
        else
            _net->join_room(record);
        if (!wf.get()) return;  // the call opened another screen
        auto* l = _label("Подключение…", 15);
        l->font_color = UITheme::WARN;
    };
    field->text_submitted.connect(field, [enter](const std::string&) { enter(); });
    _button("Войти", enter, "play", true);
    _button(
        "Назад к комнатам",
        [this] {
            // Leaving the prompt forgets the password, so it does not carry over to the next room.
            _net->set_join_password("");
            show_mp();
        },
        "back");
}

// Common part of the lobby and players screens. `back` is moved on to the `LobbyUI`; the lobby
// passes null, so it has no back action from the menu.
void Menu::_add_lobby(const std::string& mode, std::function<void()> back) {
    _clear();
    visible = true;
    if (_host) _host->show_mouse();
    _card->kind = "kraft";
    auto lobby = std::make_unique<LobbyUI>(*this, mode, std::move(back));
    // The weak reference is taken before the move below, which leaves `lobby` empty and gives
    // ownership to `_box`.
    _lobby = engine::WeakRef<Control>(lobby.get());
    _box->add_child(std::move(lobby));
}

void Menu::show_lobby() {
    _add_lobby("lobby", nullptr);
    _screen_name = "lobby";
}

void Menu::show_players(std::function<void()> back) {
    _add_lobby("players", std::move(back));
    _screen_name = "players";
}

// Null once the control is gone, so callers must check it each time rather than keep the pointer.
LobbyUI* Menu::lobby() const {
    return dynamic_cast<LobbyUI*>(_lobby.get());
}

json Menu::mp_dump() const {
    json out = {{"screen", _screen_name}, {"status", nullptr}, {"notices", json::array()}};
    // The screen name is checked as well as the reference, since a reference alone does not show
    // that the board is the current screen. On other screens "status" stays null and "notices"
    // empty. A label without its own colour is reported as "#ffffff".
    if (auto* l = dynamic_cast<Label*>(_status.get()); l && _screen_name == "mp")
        out["status"] = {{"text", l->text()},
                         {"color", hex_of(l->font_color.value_or(glm::vec4(1)))}};
    if (_rooms_box.get() && _screen_name == "mp")
        for (const NoticeView& n : _notices)
            out["notices"].push_back({{"name", n.name},
                                      {"players", n.line},
                                      {"button", n.button},
                                      {"enabled", n.enabled}});
    return out;
}

}  // namespace game
