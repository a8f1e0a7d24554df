#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.h"

using namespace engine;

TEST(Json, getters_never_throw_on_wrong_types) {
    json j =
        parse_json(R"({"n": "x", "s": 5, "b": 1, "o": [], "a": {}, "i": 2.9, "ok": 3})").value();
    EXPECT_EQ(js::num(j, "n", 7), 7);
    EXPECT_EQ(js::str(j, "s", "d"), "d");
    EXPECT_EQ(js::boolean(j, "b", true), true);
    EXPECT_TRUE(js::obj(j, "o").is_object());
    EXPECT_TRUE(js::arr(j, "a").is_array());
    EXPECT_EQ(js::integer(j, "i"), 2);
    EXPECT_EQ(js::num(j, "ok"), 3);
    EXPECT_EQ(js::num(json(5), "x", 1), 1);  // not an object
    EXPECT_FALSE(parse_json("{bad").has_value());
}

TEST(Files, safe_relative_paths) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"data/fixtures.json", true}, {"a/b/c.ogg", true}, {"../x", false}, {"a/../../x", false},
        {"/etc/passwd", false},       {"", false},         {"a//b", false}, {"c:\\x", false},
        {"a\\..\\b", false},
    };
    for (auto& c : cases) EXPECT_EQ(is_safe_relative_path(c.path), c.safe) << c.path;
}

TEST(Files, atomic_write_and_read_back) {
    auto dir =
        std::filesystem::temp_directory_path() / ("valmora_files_" + std::to_string(getpid()));
    Files f(dir / "game", dir / "user");
    EXPECT_TRUE(f.write_user_file("sub/settings.json", "{\"a\":1}"));
    EXPECT_EQ(f.read_user_file("sub/settings.json").value(), "{\"a\":1}");
    EXPECT_FALSE(f.read_user_file("../outside").has_value());
    EXPECT_FALSE(f.read_game_file("missing.json").has_value());
    std::filesystem::remove_all(dir);
}
