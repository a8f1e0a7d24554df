/*
 * Checks the tolerant JSON getters, the parser's depth limit, the rule for relative paths, and
 * file writes that go through a temporary file and a rename. The JSON and path tests work on
 * literals alone. The file tests work in a temporary folder named after the process id, so that
 * test processes running side by side do not share one.
 */
#include "engine/io/json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.h"

using namespace engine;

TEST(Json, getters_never_throw_on_wrong_types) {
    json j =
        parse_json(R"({"n": "x", "s": 5, "b": 1, "o": [], "a": {}, "i": 2.9, "ok": 3})").value();
    // The first five lookups each find a value of the wrong type: num, str and boolean fall back
    // to the given default, obj and arr to a container of the right kind.
    EXPECT_EQ(js::num(j, "n", 7), 7);
    EXPECT_EQ(js::str(j, "s", "d"), "d");
    EXPECT_EQ(js::boolean(j, "b", true), true);
    EXPECT_TRUE(js::obj(j, "o").is_object());
    EXPECT_TRUE(js::arr(j, "a").is_array());
    // 2.9 is cut to 2, not rounded to 3.
    EXPECT_EQ(js::integer(j, "i"), 2);
    EXPECT_EQ(js::num(j, "ok"), 3);
    EXPECT_EQ(js::num(json(5), "x", 1), 1);  // not an object
    EXPECT_FALSE(parse_json("{bad").has_value());
}

TEST(Files, safe_relative_paths) {
    // Refused are absolute paths, the empty path, empty segments, backslashes, drive letters and
    // climbing with "..".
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
    // Neither dir nor sub exists yet, so the write has to create the missing folders first.
    EXPECT_TRUE(f.write_user_file("sub/settings.json", "{\"a\":1}"));
    EXPECT_EQ(f.read_user_file("sub/settings.json").value(), "{\"a\":1}");
    EXPECT_FALSE(f.read_user_file("../outside").has_value());
    EXPECT_FALSE(f.read_game_file("missing.json").has_value());
    std::filesystem::remove_all(dir);
}

TEST(Json, text_nested_deeper_than_the_limit_is_malformed) {
    // Repeats open and then close depth times: nested(2, "[", "]") gives [[]].
    auto nested = [](int depth, const char* open, const char* close) {
        std::string t;
        for (int i = 0; i < depth; ++i) t += open;
        for (int i = 0; i < depth; ++i) t += close;
        return t;
    };
    // The first two rows fix the limit exactly: MAX_JSON_DEPTH levels parse and one more does not.
    // Brackets within a string do not count, even after an escaped quote.
    struct Case {
        std::string what, text;
        bool parses;
    } cases[] = {
        {"arrays at the limit", nested(MAX_JSON_DEPTH, "[", "]"), true},
        {"arrays one past it", nested(MAX_JSON_DEPTH + 1, "[", "]"), false},
        {"a settings file 100 000 deep", nested(100000, "{\"a\":", "}"), false},
        {"a text table 60 000 deep", "{\"k\":" + nested(60000, "{\"a\":", "}") + "}", false},
        {"brackets inside strings", "[\"" + nested(1000, "[", "]") + "\\\"[[[\"]", true},
        {"unbalanced closers", "]]]]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_json(c.text).has_value(), c.parses) << c.what;
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("valmora_atomic_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Gives "?" for an unreadable file, so a comparison fails instead of throwing.
    std::string read(const std::filesystem::path& p) { return read_text_file(p).value_or("?"); }
    std::filesystem::path dir;
};

TEST_F(AtomicWrite, a_planted_temporary_link_is_never_written_through) {
    const auto target = dir / "elsewhere.txt", file = dir / "settings.json";
    ASSERT_TRUE(write_text_file_atomic(target, "precious"));
    // The link sits at the name the write uses for its temporary file. Opening that name and
    // following the link would overwrite target.
    std::filesystem::create_symlink(target, dir / "settings.json.tmp");
    ASSERT_TRUE(write_text_file_atomic(file, "{}"));
    EXPECT_EQ(read(target), "precious");
    EXPECT_EQ(read(file), "{}");
    // symlink_status looks at the link itself and does not follow it, so a link left behind would
    // be seen.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(dir / "settings.json.tmp")));
}

TEST_F(AtomicWrite, a_failed_write_says_why_and_leaves_the_file) {
    const auto file = dir / "settings.json";
    ASSERT_TRUE(write_text_file_atomic(file, "old"));
    // A folder under the target's own name lets the temporary be written but blocks the rename.
    std::filesystem::create_directories(dir / "blocked" / "settings.json");
    std::string why;
    // The target is a folder: the rename fails and the old contents elsewhere stay.
    EXPECT_FALSE(write_text_file_atomic(dir / "blocked" / "settings.json", "new", &why));
    EXPECT_NE(why.find("rename"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(dir / "blocked" / "settings.json.tmp"));
    EXPECT_EQ(read(file), "old");
}

TEST_F(AtomicWrite, moving_aside_numbers_the_copies_and_never_replaces_one) {
    const auto file = dir / "settings.json";
    std::vector<std::string> names;
    for (const char* text : {"first", "second", "third"}) {
        ASSERT_TRUE(write_text_file_atomic(file, text));
        names.push_back(move_aside(file, ".bad").filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json.bad", "settings.json.bad.1",
                                               "settings.json.bad.2"}));
    EXPECT_EQ(read(dir / "settings.json.bad"), "first");
    EXPECT_EQ(read(dir / "settings.json.bad.2"), "third");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(move_aside(file, ".bad").empty());  // nothing to move
}
