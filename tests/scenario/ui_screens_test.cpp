// The interface's screens in the real game, rendered offscreen from input scripts
// (tests/scenario/scripts/ui_*.json) and compared with reference images kept at half size
// (tests/golden/ui_*.png). VALMORA_UPDATE_GOLDEN=1 rewrites the references;
// VALMORA_UI_SHOTS=<folder> also keeps the full-size shots there for looking at.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/render/image.h"
#include "support/image_compare.h"
#include "support/program.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;
using engine::render::Image;

namespace {

// Plays scripted sessions in a separate process of the game and judges what they leave in a fresh
// folder: exit code, log, JSON dumps and pictures. A Frame sets the size and the kind of display,
// run_script starts the game with it and fills a GameRun, and expect_shot holds a picture of that
// run against its reference. The offscreen tests first skip if nothing could be rendered, then
// check the exit code, the dumps and last the pictures. The multiplayer tests also need a second
// party, either an HTTP server inside the test or another copy of the game. A folder is deleted
// only when its test had no failure.
struct Frame {
    int w = 1280, h = 720;
    std::string suffix;   // added to the reference names of other sizes
    bool window = false;  // a real window on a virtual X display, on the real clock
};

// gtest prints a parameter with this (ctest names the cases with it).
void PrintTo(const Frame& f, std::ostream* os) {
    *os << f.w << "x" << f.h << (f.window ? " window" : "");
}

// A plain record of a finished run. It does not own the folder: the files stay on disk until a
// test removes them. The defaults, -1 and an empty log, are what a caller sees if the game was not
// started.
struct GameRun {
    fs::path dir;
    int exit_code = -1;
    std::string log;
    // Callers test the optional before using it, because a step that did not run leaves no file to
    // load.
    std::optional<json> dump(const std::string& name) const {
        return engine::load_json_file(dir / name);
    }
};

// Runs a script of tests/scenario/scripts offscreen: its files go into a fresh folder, its
// pointer positions are scaled from 1280x720 to the frame; `edit` may change each step.
GameRun run_script(const std::string& name, const Frame& frame, const std::string& extra = {},
                   const std::function<void(json&)>& edit = {}) {
    GameRun r;
    r.dir = test_support::temp_dir("ui_" + name);
    auto src = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) / "tests/scenario/scripts" /
                                      (name + ".json"));
    // A missing script returns with exit code -1 and no log. offscreen_missing is then false, so
    // the test fails on the exit code and is not skipped.
    if (!src) return r;
    json steps = json::array();
    const double sx = frame.w / 1280.0, sy = frame.h / 720.0;
    // The loop takes each step by value, so the changes below do not touch the loaded script.
    for (json step : js::arr(*src, "steps")) {
        step.erase("why");
        if (step.contains("file")) step["file"] = (r.dir / js::str(step, "file")).string();
        // Only a pair is a pointer position; an "at" of three numbers, a point in the world,
        // passes unscaled. At 1920x1080 both factors are 1.5, so [640, 360] becomes [960, 540].
        if (const json& at = js::arr(step, "at"); at.size() == 2)
            step["at"] = {js::as_num(at[0]) * sx, js::as_num(at[1]) * sy};
        // The edit comes last, so it sees the final file paths and positions and its own changes
        // are not overwritten.
        if (edit) edit(step);
        steps.push_back(step);
    }
    engine::write_text_file_atomic(r.dir / "script.json", engine::dump_json(steps, 1));
    std::ostringstream cmd;
    // LP_NUM_THREADS limits Mesa's software renderer to four threads, and SDL's dummy driver lets
    // the game run without a sound device. Both stand before xvfb-run, which hands them down to
    // the game.
    cmd << "LP_NUM_THREADS=4 SDL_AUDIODRIVER=dummy ";
    // The -a lets xvfb-run pick a free display number, so a server already running does not get in
    // the way.
    if (frame.window) cmd << "xvfb-run -a -s '-screen 0 " << frame.w << "x" << frame.h << "x24' ";
    // The reference pictures are drawn at "medium", whatever the machine's adapter picks.
    cmd << VALMORA_BIN << (frame.window ? "" : " --offscreen --draw-shots-only")
        << " --quality=medium --device=8,24 --noprologue" << extra
        << (js::boolean(*src, "autostart") ? " --autostart" : "") << " --size=" << frame.w << "x"
        << frame.h << " --quit-after=" << js::num(*src, "quit_after", 5.0) << " --seed=1"
        << " --input-script=" << (r.dir / "script.json").string()
        << " --user-dir=" << (r.dir / "user").string() << " > " << (r.dir / "log.txt").string()
        << " 2>&1";
    int rc = std::system(cmd.str().c_str());
    r.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    // Both stdout and stderr were sent to this log, and the skip decisions below depend on the
    // messages in it.
    std::ifstream in(r.dir / "log.txt");
    r.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// Compares a shot of the run with its reference. A frame larger than 1280x720 is brought to
// that size first by whole-pixel averaging of its own, so every reference is 640x360.
void expect_shot(const GameRun& r, const std::string& file, const Frame& frame) {
    auto img = engine::render::load_png(r.dir / file);
    // A fatal assertion in a helper leaves only the helper: the caller goes on to its next shot,
    // and HasFailure still reports the failure.
    ASSERT_TRUE(img.has_value()) << "no screenshot " << file << "\n" << r.log.substr(0, 4000);
    EXPECT_EQ(img->width, frame.w);
    EXPECT_EQ(img->height, frame.h);
    // The copy is made before the comparison, so a picture that fails is kept too. Errors go into
    // ec and are ignored, since keeping shots must not decide the result.
    if (const char* keep = std::getenv("VALMORA_UI_SHOTS")) {
        std::error_code ec;
        fs::create_directories(keep, ec);
        fs::copy_file(r.dir / file,
                      fs::path(keep) / (fs::path(file).stem().string() + frame.suffix + ".png"),
                      fs::copy_options::overwrite_existing, ec);
    }
    Image small = test_support::halve(*img);
    if (frame.w == 1920) {
        // 960x540 down to 640x360: each output pixel averages a 1.5 x 1.5 block, taken as the
        // nearest 2 x 2 of the half-size picture's grid.
        Image out = Image::filled(640, 360, {0, 0, 0, 255});
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x)
                for (int c = 0; c < 4; ++c) {
                    // Integer division walks the columns in threes: x = 0 reads 0 and 1, x = 1
                    // reads 1 and 2, x = 2 reads 3 and 4. The middle column of three is thus
                    // shared by two output pixels. The last x, 639, gives 958 and 959, the final
                    // columns of a 960 wide picture.
                    const int x0 = x * 3 / 2, y0 = y * 3 / 2;
                    const int x1 = std::min(x0 + 1, small.width - 1),
                              y1 = std::min(y0 + 1, small.height - 1);
                    int s = small.rgba[(size_t(y0) * small.width + x0) * 4 + c] +
                            small.rgba[(size_t(y0) * small.width + x1) * 4 + c] +
                            small.rgba[(size_t(y1) * small.width + x0) * 4 + c] +
                            small.rgba[(size_t(y1) * small.width + x1) * 4 + c];
                    // Adding 2 before dividing by 4 rounds to the nearest value: a sum of 42 gives
                    // 11, where plain division would give 10.
                    out.rgba[(size_t(y) * 640 + x) * 4 + c] = uint8_t((s + 2) / 4);
                }
        small = std::move(out);
    }
    // The reference takes its name from the shot and the frame's suffix: ui_settings.png with
    // "_1080" is compared with ui_settings_1080.png.
    const fs::path golden = fs::path(VALMORA_SOURCE_DIR) / "tests/golden" /
                            (fs::path(file).stem().string() + frame.suffix + ".png");
    // Runs on one machine give the same pixels (the clock is simulated and physics is
    // deterministic); the tolerance leaves room for another Mesa build's shading and for small
    // changes of the world behind the interface, and still fails on a lost card, stamp or panel.
    EXPECT_EQ(test_support::check_golden(small, golden, 1.5, 0.01), "") << file;
}

bool offscreen_missing(const GameRun& r) {
    // Both signs are needed. A game that crashed without falling back to headless is not excused
    // and fails on its exit code.
    return r.log.find("running headless") != std::string::npos &&
           r.log.find("screenshot written") == std::string::npos;
}

// The result is a reference into the dump, so the dump must outlive it; the tests keep their dumps
// in named variables for this.
const json& ui_of(const json& dump, const char* part) {
    return js::obj(js::obj(dump, "ui"), part);
}

class UiMenuScreens : public ::testing::TestWithParam<Frame> {};

TEST_P(UiMenuScreens, the_main_menu_and_the_settings_look_as_drawn) {
    const Frame frame = GetParam();
    GameRun r = run_script("ui_menu", frame);
    // This must come before the check of pictures, or a machine that cannot render would report
    // them as missing.
    if (offscreen_missing(r)) GTEST_SKIP() << "no offscreen rendering here";
    ASSERT_EQ(r.exit_code, 0) << r.log.substr(0, 4000);
    auto settings = r.dump("settings.json");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(js::str(*settings, "state"), "menu");
    EXPECT_TRUE(js::boolean(ui_of(*settings, "menu"), "visible"));
    for (const char* shot : {"ui_main_menu.png", "ui_settings.png", "ui_settings_sound.png"})
        expect_shot(r, shot, frame);
    // HasFailure also counts the failed checks inside expect_shot, so the log and the shots stay
    // on disk for whoever looks into them.
    if (!HasFailure()) fs::remove_all(r.dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UiMenuScreens,
                         ::testing::Values(Frame{1280, 720, ""}, Frame{1920, 1080, "_1080"}),
                         [](const auto& info) {
                             // gtest wants unique names of letters, digits and underscores, so the
                             // size is joined with an "x". Two frames of one size would clash
                             // here.
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

TEST(UiDayScreens, the_hud_pause_death_and_receipt_show_in_a_played_day) {
    const Frame frame;
    GameRun r = run_script("ui_day", frame);
    if (offscreen_missing(r)) GTEST_SKIP() << "no offscreen rendering here";
    ASSERT_EQ(r.exit_code, 0) << r.log.substr(0, 4000);
    auto carry = r.dump("carry.json"), paused = r.dump("paused.json"), dead = r.dump("dead.json"),
         ended = r.dump("ended.json");
    // The dumps are dereferenced freely from here on, so a missing one has to stop the test now.
    ASSERT_TRUE(carry && paused && dead && ended);

    const json& player = js::obj(*carry, "player");
    EXPECT_FALSE(js::str(player, "held").empty()) << "the box was not taken";
    const std::string held = js::str(player, "held");
    std::string room;
    // The held id is looked up among the props to learn the box's room. If no prop matches, the
    // room stays empty and the check below fails.
    for (const json& p : js::arr(*carry, "props"))
        if (js::str(p, "id") == held) room = js::str(p, "room");
    EXPECT_EQ(room, "hall") << "the box did not come along";
    const json& hud = ui_of(*carry, "hud");
    EXPECT_TRUE(js::boolean(hud, "task_card"));
    EXPECT_FALSE(js::arr(hud, "prompts").empty());
    EXPECT_FALSE(js::str(hud, "subtitle").empty()) << "the client's call shows as a subtitle";
    EXPECT_NE(js::str(hud, "caption").find("мятный · 46% · "), std::string::npos)
        << js::str(hud, "caption");

    EXPECT_EQ(js::str(*paused, "state"), "paused");
    EXPECT_TRUE(js::boolean(ui_of(*paused, "menu"), "visible"));

    // Death is no state of its own: the game is still "playing", and the player's flag and the
    // death screen tell it.
    EXPECT_EQ(js::str(*dead, "state"), "playing");
    EXPECT_TRUE(js::boolean(js::obj(*dead, "player"), "dead"));
    EXPECT_TRUE(js::boolean(ui_of(*dead, "hud"), "death"));

    EXPECT_EQ(js::str(*ended, "state"), "ending");
    const json& menu = ui_of(*ended, "menu");
    EXPECT_TRUE(js::boolean(menu, "visible"));
    EXPECT_EQ(js::integer(menu, "receipt_seq"), 1);
    EXPECT_FALSE(js::boolean(menu, "reveal_running")) << "the stamp had not come down";

    for (const char* shot : {"ui_hud_carry.png", "ui_pause.png", "ui_death.png", "ui_receipt.png"})
        expect_shot(r, shot, frame);
    if (!HasFailure()) fs::remove_all(r.dir);
}

bool has_xvfb() {
    return std::system("command -v xvfb-run > /dev/null 2>&1") == 0;
}

// What ./run.sh does on a desktop: a window, the real clock, the menu driven by clicks.
TEST(UiWindow, a_window_plays_from_the_menu_through_a_pause_to_the_receipt) {
    if (!has_xvfb()) GTEST_SKIP() << "no xvfb-run here";
    Frame frame;
    frame.window = true;
    GameRun r = run_script("ui_window", frame);
    // Unlike in the offscreen tests, the exit code is checked before the skip, so a game that fell
    // back to offscreen must still have ended cleanly.
    ASSERT_EQ(r.exit_code, 0) << r.log.substr(0, 4000);
    if (r.log.find("rendering offscreen") != std::string::npos ||
        r.log.find("trying offscreen") != std::string::npos)
        GTEST_SKIP() << "no window could be made";
    const std::vector<std::pair<const char*, const char*>> states = {{"menu.json", "menu"},
                                                                     {"playing.json", "playing"},
                                                                     {"paused.json", "paused"},
                                                                     {"resumed.json", "playing"},
                                                                     {"ended.json", "ending"}};
    for (const auto& [file, state] : states) {
        auto d = r.dump(file);
        ASSERT_TRUE(d.has_value()) << file;
        EXPECT_EQ(js::str(*d, "state"), state) << file;
    }
    // The temporary dump lives until js::boolean has read it; a reference kept beyond this
    // statement would dangle.
    EXPECT_TRUE(js::boolean(ui_of(*r.dump("ended.json"), "menu"), "visible"));
    // On the real clock the frames differ from run to run, so these shots are only loaded and
    // measured, not compared with references.
    for (const char* shot : {"ui_window_menu.png", "ui_window_play.png", "ui_window_pause.png",
                             "ui_window_receipt.png"}) {
        auto img = engine::render::load_png(r.dir / shot);
        ASSERT_TRUE(img.has_value()) << shot;
        EXPECT_EQ(img->width, 1280);
        if (const char* keep = std::getenv("VALMORA_UI_SHOTS")) {
            std::error_code ec;
            fs::create_directories(keep, ec);
            fs::copy_file(r.dir / shot, fs::path(keep) / shot, fs::copy_options::overwrite_existing,
                          ec);
        }
    }
    if (!HasFailure()) fs::remove_all(r.dir);
}

}  // namespace

// A room directory of fixed rooms on 127.0.0.1, answering after a short wait (so the board's
// ping part shows) until dropped.
class FixedDirectory {
public:
    explicit FixedDirectory(json rooms) {
        // The handler runs on the server's thread and holds its own copy of the rooms, since the
        // constructor's parameter is gone by then.
        _server.Get("/rooms", [rooms](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            res.set_content(engine::dump_json(json{{"rooms", rooms}}), "application/json");
        });
        // Binding happens here and not on the thread, so the port is known as soon as the
        // constructor returns.
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~FixedDirectory() {
        // Stopping makes listen_after_bind return, which lets the join finish. Destroying a thread
        // that is still joinable would end the whole program.
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }
    int port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
};

TEST(UiMpScreens, the_rooms_board_create_room_and_direct_connect_look_as_drawn) {
    const Frame frame{1280, 720, ""};
    auto room = [](const char* name, int players, int max, bool started, bool locked,
                   const char* desc) {
        return json{{"name", name},       {"port", 24600},      {"players", players},
                    {"max_players", max}, {"started", started}, {"locked", locked},
                    {"desc", desc}};
    };
    // Five entries, of which "not a room" is a bare string. The board must drop that one and keep
    // the full, locked and started rooms, which gives the four expected below.
    FixedDirectory dir(
        json::array({room("Валмора друзей", 1, 4, false, false, "Без мата, с прологом"),
                     room("Полная", 2, 2, false, false, ""), "not a room",
                     room("Секретная", 1, 4, false, true, "Только свои"),
                     room("[b]Начатая", 3, 4, true, false, "Идёт поездка")}));
    ASSERT_GT(dir.port, 0);
    // The extra text is appended straight after --noprologue, so it has to begin with a space.
    GameRun r =
        run_script("ui_mp", frame, " --public-server=127.0.0.1:" + std::to_string(dir.port));
    if (offscreen_missing(r)) GTEST_SKIP() << "no offscreen rendering here";
    ASSERT_EQ(r.exit_code, 0) << r.log.substr(0, 4000);
    auto board = r.dump("board.json");
    ASSERT_TRUE(board.has_value());
    const json& menu = ui_of(*board, "menu");
    EXPECT_EQ(js::str(menu, "screen"), "mp");
    EXPECT_EQ(js::arr(menu, "notices").size(), 4u);
    // Only the beginning is compared, because what follows the count may hold the measured ping,
    // which varies.
    EXPECT_EQ(js::str(js::obj(menu, "status"), "text").rfind("Найдено комнат: 4", 0), 0u);
    for (const char* shot : {"ui_mp_board.png", "ui_mp_create.png", "ui_mp_direct.png"})
        expect_shot(r, shot, frame);
    if (!HasFailure()) fs::remove_all(r.dir);
}

TEST(UiMpScreens, the_lobby_as_a_guest_looks_as_drawn) {
    const Frame frame{1280, 720, ""};
    // Another game, headless, hosts the room; its dump tells the port it took.
    const fs::path dir = test_support::temp_dir("ui_mp_host");
    const fs::path told = dir / "host.json";
    // Hosting on port 0 leaves the choice of port to the host, so a fixed port cannot be taken
    // already. The dump at 1.0 s reports it.
    engine::save_json_file(dir / "script.json",
                           json::array({{{"t", 0.2}, {"cmd", "net"}, {"nick", "Хозяин"}},
                                        {{"t", 0.3}, {"cmd", "net"}, {"host", 0}},
                                        {{"t", 1.0}, {"cmd", "dump"}, {"file", told.string()}}}));
    test_support::Program host(
        {VALMORA_BIN, "--headless", "--realtime", "--noprologue", "--seed=1", "--quit-after=90",
         "--input-script=" + (dir / "script.json").string(),
         "--user-dir=" + (dir / "user").string()},
        dir / "host.out");
    ASSERT_TRUE(host.started());
    int port = 0;
    // Up to 600 tries with pauses of 50 ms, about 30 s in all, for the host to start and write its
    // dump. The port stays 0 until then.
    for (int i = 0; i < 600 && port == 0; ++i) {
        if (auto d = engine::load_json_file(told))
            port = int(js::integer(js::obj(*d, "net"), "port"));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(port, 0) << "the host never told its port";
    // The port is known only now, so the address in the script's join step is replaced as the
    // steps are copied.
    GameRun r = run_script("ui_mp_lobby", frame, "", [port](json& step) {
        if (step.contains("join")) step["join"] = "127.0.0.1:" + std::to_string(port);
    });
    // The guest has finished by now. Stopping the host before the checks means that a skip or a
    // fatal assertion cannot pass this by.
    host.stop();
    if (offscreen_missing(r)) GTEST_SKIP() << "no offscreen rendering here";
    ASSERT_EQ(r.exit_code, 0) << r.log.substr(0, 4000);
    auto seen = r.dump("lobby.json");
    ASSERT_TRUE(seen.has_value());
    const json& lobby = ui_of(*seen, "lobby");
    EXPECT_EQ(js::str(lobby, "address"), "");  // only a host tells its addresses
    EXPECT_EQ(js::arr(lobby, "cards").size(), 2u);
    EXPECT_EQ(js::str(lobby, "status"), "Нажми «Я готов», когда будешь готов");
    EXPECT_TRUE(js::boolean(js::obj(lobby, "ready"), "shown"));
    EXPECT_FALSE(js::boolean(js::obj(lobby, "start"), "shown"));
    EXPECT_EQ(js::str(lobby, "pass_state"), " Без пароля");
    const auto& chat = js::arr(lobby, "chat");
    // The message must arrive letter for letter, with its "[b]" kept as plain text.
    EXPECT_NE(std::find(chat.begin(), chat.end(), json("Гость: Привет! Я с [b]дивана")),
              chat.end());
    EXPECT_EQ(js::str(js::obj(*seen, "ui"), "tooltip"), "Отправить");
    expect_shot(r, "ui_mp_lobby_guest.png", frame);
    if (!HasFailure()) {
        fs::remove_all(r.dir);
        fs::remove_all(dir);
    }
}
