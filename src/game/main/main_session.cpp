/*
 * Passes the network session's requests on to Main, the menu, the game hub and the audio. The menu
 * and the player are looked up afresh on each call, so a request that needs one of them does
 * nothing, or returns nullopt, while it is absent.
 */
#include "game/main/main_session.h"

#include "engine/core/app.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/services.h"
#include "game/main/main_scene.h"
#include "game/net/net.h"
#include "game/player/player.h"
#include "game/ui/menu.h"

namespace game {

void MainSessionScene::start_net_game() {
    _main.start_game(true);
}

void MainSessionScene::reload() {
    _main.restart();
}

void MainSessionScene::show_mp(const std::string& /*status*/) {
    // The board shows the stored error itself, on its status line's next redraw.
    if (auto* menu = _s.game.get<Menu>(Slot::menu)) menu->show_mp();
}

void MainSessionScene::show_password() {
    if (auto* menu = _s.game.get<Menu>(Slot::menu)) menu->show_password(engine::json::object());
}

void MainSessionScene::show_lobby() {
    auto* menu = _s.game.get<Menu>(Slot::menu);
    // Once play has begun the lobby stays closed, so a late request cannot cover a running game.
    if (!menu || _main.started) return;
    menu->show_lobby();
}

void MainSessionScene::toast(const std::string& text, const std::string& kind) {
    _s.game.toast(text, kind);
}

void MainSessionScene::play_ui(const std::string& sound) {
    _s.audio.play(sound, engine::json::object());
}

std::optional<glm::vec3> MainSessionScene::player_pos() const {
    if (Player* p = _main.player()) return p->pos;
    return std::nullopt;
}

void MainSessionScene::teleport_player(const glm::vec3& pos) {
    if (Player* p = _main.player()) p->teleport(pos);
}

PropEnv* MainSessionScene::prop_env() {
    return _main.prop_env();
}

Services* MainSessionScene::services() {
    return &_s;
}

void MainSessionScene::move_player(const glm::vec3& offset) {
    // A zero offset causes no teleport at all. Otherwise the offset is added to the present place:
    // (1, 0, 2) moved by (0, 3, 0) becomes (1, 3, 2).
    if (Player* p = _main.player(); p && offset != glm::vec3(0.0f)) p->teleport(p->pos + offset);
}

AvatarWorld MainSessionScene::avatar_world() {
    // The fields point into the services and are not copies of them, so the result must not
    // outlive the services.
    AvatarWorld w;
    w.parent = _s.game.get<engine::Node3D>(Slot::world_root);
    w.space = _main.physics_space();
    w.files = &_s.app.files();
    w.defs = &_s.defs;
    w.render = &_s.app.render_world();
    return w;
}

void MainSessionScene::end_day(const engine::json& report) {
    _main.end_report(report);
}

}  // namespace game
