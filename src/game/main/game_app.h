#pragma once
#include <functional>
#include <memory>

#include "engine/core/app.h"
#include "engine/ui/ui_system.h"
#include "game/core/services.h"
#include "game/main/main_scene.h"

namespace game {

class Audio;
class ItemDefsStore;
class MatsStore;
class TexStore;
class TruckStore;
class TownMap;
class UITheme;
class PrologueStore;
class Game;
class Gfx;
class I18n;
class Inp;
class Net;
class Settings;
struct DeviceFacts;

// The game program: the engine App with the game's global services on top.
// main() makes one; tests may make several.
class Main;

class GameApp final : public SceneHost {
public:
    // Makes the network gateway; none: the offline gateway. The program passes the session.
    using NetFactory = std::function<std::unique_ptr<Net>(engine::App&, Game&, Settings&)>;

    explicit GameApp(engine::Args args, NetFactory make_net = nullptr);
    ~GameApp();

    // Builds the services and the first scene; false on a fatal start-up error.
    bool init();
    int run();

    engine::App& app() { return _app; }
    // The global services: null until init() succeeded.
    Settings* settings() { return _settings.get(); }
    I18n* i18n() { return _i18n.get(); }
    Game* game() { return _game.get(); }
    Net* net() { return _net.get(); }
    Inp* inp() { return _inp.get(); }
    Audio* audio() { return _audio.get(); }
    Services& services() { return *_services; }  // valid after init()
    Main* main_scene() { return _main.get(); }

    // Frees the main scene at the end of this frame and builds a new one.
    void reload_main() override;

private:
    void _make_services();
    DeviceFacts _device_facts();
    bool _check_required_files();
    void _make_main();
    bool _make_render_test();
    bool _make_props_scene();
    void _add_dump_sections();

    engine::App _app;
    NetFactory _make_net;
    // In order of dependence; destroyed in reverse.
    std::unique_ptr<Settings> _settings;
    std::unique_ptr<Gfx> _gfx;
    std::unique_ptr<I18n> _i18n;
    std::unique_ptr<Game> _game;
    std::unique_ptr<Net> _net;
    std::unique_ptr<Inp> _inp;
    std::unique_ptr<Audio> _audio;
    std::unique_ptr<ItemDefsStore> _defs;
    std::unique_ptr<MatsStore> _mats;
    std::unique_ptr<TexStore> _tex;
    std::unique_ptr<TruckStore> _truck;
    std::unique_ptr<TownMap> _town_map;
    std::unique_ptr<engine::ui::UiSystem> _ui;
    std::unique_ptr<UITheme> _theme;
    engine::Signal<const engine::InputEvent&> _game_input;
    std::unique_ptr<PrologueStore> _prologue;
    std::unique_ptr<Services> _services;
    engine::WeakRef<Main> _main;
    bool _reload_pending = false;
    bool _test_scene = false;
};

}  // namespace game
