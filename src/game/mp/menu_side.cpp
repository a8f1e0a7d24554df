// The session as the network screens and the in-game overlays read it.
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/core/game.h"
#include "game/core/services.h"
#include "game/mp/session.h"
#include "game/player/emotes.h"
#include "game/player/hobo_body.h"
#include "game/player/player.h"
#include "game/ui/emote_wheel.h"
#include "game/ui/net_ui.h"

namespace game {

using engine::json;

// Picks which of the two filters to change: `started` true sets hide_started, false sets
// hide_full.
void Session::set_hide_filter(bool started, bool on) {
    (started ? hide_started : hide_full) = on;
}

// While hosting, the transport's actual port wins; a zero from it falls back to the configured
// one.
int Session::session_port() const {
    return _is_host && _transport->port() ? int(_transport->port()) : port;
}

// Copies the rows, so the screens never hold references into the live table.
std::vector<LobbyPlayer> Session::lobby_players() const {
    std::vector<LobbyPlayer> out;
    for (auto& [id, p] : _players) out.push_back({id, p.nick, p.col, p.ready, p.ping});
    return out;
}

std::vector<json> Session::chat_lines() const {
    return {_chat.begin(), _chat.end()};
}

// Called from _begin_play. Does nothing without a scene, its services or the main node, nor on a
// dedicated server. The main node takes ownership of both overlays.
void Session::make_overlays() {
    Services* s = _scene ? _scene->services() : nullptr;
    auto* main = _game.get<engine::Node>(Slot::main);
    if (!s || !main || _dedicated) return;
    engine::App* app = &s->app;
    OverlayDeps d{s->ui,  s->theme, _game,
                  s->inp, *this,    [app](bool on) { app->set_mouse_captured(on); }};
    main->add_child(std::make_unique<NetUI>(d));
    main->add_child(std::make_unique<EmoteWheel>(d));
}

}  // namespace game
