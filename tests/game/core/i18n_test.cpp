/*
 * Tests the text lookup on small tables first and on the game's real tables after that. The Texts
 * fixture writes JSON tables into a temporary folder, and each test builds an I18n over them to
 * check censoring, variables, language fallback, overrides and reaction lines. The TextTables
 * tests read the project's own data: they collect the keys used in the game sources, compare some
 * texts with the house layout and with each other, and make sure that each reaction kind has a
 * line.
 */
#include "game/core/i18n.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/ui/utf8.h"
#include "game/core/layout.h"
#include "game/temp_dir.h"
#include "support/literal_calls.h"

namespace {

using engine::json;
using game::I18n;

class Texts : public ::testing::Test {
protected:
    TempDir dir;
    // A fixed seed makes the random picks from lists the same on every run.
    engine::Rng rng{1};

    void table(const std::string& code, const std::string& text) {
        auto p = dir.path() / "data" / "i18n" / (code + ".json");
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // anyone reads it. Opening truncates, so a second call with the same code replaces the
        // table.
        std::ofstream(p) << text;
    }
    engine::Files files() { return engine::Files(dir.path(), dir.path() / "user"); }

    void SetUp() override {
        // The J delimiter is needed because the text contains a bracket followed by a quote, which
        // would end a plain raw string early.
        table("ru", R"J({
            "prompt": {"take": "Взять {name} ({kg} кг)", "hello": "Привет, {nick}!"},
            "swear": "Ну {!ё}, {!ад} и {!падла}, {!чёрт}!",
            "mixed": "{!блин}, {who}",
            "list": ["один", "два", "три"],
            "empty": [],
            "num": 42,
            "frac": 2.5,
            "onlyRu": "Только по-русски"
        })J");
        // The gaps are deliberate. English lacks most keys, so lookups have to fall back to
        // Russian; the mature reactions lack "light" and the clean ones lack "bump".
        table("en", R"J({"prompt": {"take": "Take {name}"}, "swear": "{!damn} it"})J");
        table("npc_reactions_mature", R"J({"ru": {"punch": ["Ах ты гад!"], "bump": "Ой"}})J");
        table("npc_reactions_clean", R"J({"ru": {"punch": ["Эй!"], "light": ["Ай"]}})J");
    }
};

TEST_F(Texts, censoring_counts_characters_not_bytes) {
    // Cyrillic letters take two bytes each in UTF-8. A four-letter word gets three asterisks;
    // counting its eight bytes would give seven.
    EXPECT_EQ(I18n::censor("сука"), "с***");
    EXPECT_EQ(I18n::censor("блин"), "б***");
    EXPECT_EQ(I18n::censor("чёрт"), "ч***");
    EXPECT_EQ(I18n::censor("сволочь"), "с******");
    EXPECT_EQ(I18n::censor("гадко"), "г****");  // five letters: first and four asterisks
    EXPECT_EQ(I18n::censor("ад"), "а**");       // two letters: at least two asterisks
    EXPECT_EQ(I18n::censor("ё"), "ё");          // one letter stays
    EXPECT_EQ(I18n::censor("ab"), "a**");
}

TEST_F(Texts, profanity_tokens_show_or_censor_by_the_switch_and_language) {
    auto f = files();
    I18n on(f, true, rng);
    EXPECT_EQ(on.ts("swear"), "Ну ё, ад и падла, чёрт!");
    I18n off(f, false, rng);
    // One letter stays, two get two asterisks, five get four.
    EXPECT_EQ(off.ts("swear"), "Ну ё, а** и п****, ч***!");
    // The switch is still on for this object, so the censored result comes from the language
    // alone.
    on.set_lang("en");
    EXPECT_EQ(on.ts("swear"), "d*** it");  // English always censors
}

TEST_F(Texts, variables_fill_by_name_and_missing_ones_stay) {
    auto f = files();
    I18n t(f, true, rng);
    EXPECT_EQ(t.ts("prompt.take", {{"name", "Коробка"}, {"kg", 12}}), "Взять Коробка (12 кг)");
    EXPECT_EQ(t.ts("prompt.take", {{"name", "Ваза"}}), "Взять Ваза ({kg} кг)");
    EXPECT_EQ(t.ts("prompt.take"), "Взять {name} ({kg} кг)");
    // A whole number held as a double prints without its fraction, 2.0 as "2", while 1.5 keeps it.
    EXPECT_EQ(t.ts("prompt.take", {{"name", 1.5}, {"kg", 2.0}}), "Взять 1.5 (2 кг)");
}

TEST_F(Texts, inserted_values_are_never_scanned_again) {
    auto f = files();
    I18n t(f, false, rng);
    // The value carries both a profanity token and the variable's own name. A second pass would
    // censor the first and fill in the second, so text typed by a player has to go in as it is.
    EXPECT_EQ(t.ts("prompt.hello", {{"nick", "{!сука}{nick}"}}), "Привет, {!сука}{nick}!");
    EXPECT_EQ(t.ts("mixed", {{"who", "{!гад}"}}), "б***, {!гад}");
}

TEST_F(Texts, missing_keys_show_themselves_and_ru_backs_up_en) {
    auto f = files();
    I18n t(f, true, rng);
    EXPECT_EQ(t.ts("prompt.nothing"), "prompt.nothing");
    // The path continues past "prompt.take", which is a string and not an object. The lookup must
    // treat that as a missing key.
    EXPECT_EQ(t.ts("prompt.take.deeper"), "prompt.take.deeper");
    EXPECT_FALSE(t.has("prompt.nothing"));
    t.set_lang("en");
    EXPECT_EQ(t.ts("prompt.take", {{"name", "box"}}), "Take box");
    EXPECT_EQ(t.ts("onlyRu"), "Только по-русски");
    EXPECT_TRUE(t.has("onlyRu"));
    // An unknown language code selects "ru" and does not keep the "en" set before.
    t.set_lang("de");
    EXPECT_EQ(t.lang(), "ru");
}

TEST_F(Texts, lists_numbers_and_overrides) {
    auto f = files();
    I18n t(f, true, rng);
    std::set<std::string> seen;
    // ts() on a list returns one random entry. With an even draw, the chance that 60 draws miss a
    // given one of three is (2/3)^60, far below one in a billion.
    for (int i = 0; i < 60; ++i) seen.insert(t.ts("list"));
    EXPECT_EQ(seen, (std::set<std::string>{"один", "два", "три"}));
    EXPECT_EQ(t.ts("empty"), "");
    EXPECT_EQ(t.ts("num"), "42");
    EXPECT_EQ(t.ts("frac"), "2.5");
    EXPECT_EQ(t.t("num"), json(42));
    EXPECT_EQ(t.t_list("list").size(), 3u);
    EXPECT_EQ(t.t_list("onlyRu"), std::vector<std::string>{"Только по-русски"});
    EXPECT_TRUE(t.t_list("nope").empty());
    t.set_override("onlyRu", "Замена {x}");
    EXPECT_EQ(t.ts("onlyRu", {{"x", 1}}), "Замена 1");
    // An override changes what ts() returns but not t_list(), which still reads the table. Calling
    // set_override() with the key alone removes it.
    EXPECT_EQ(t.t_list("onlyRu"), std::vector<std::string>{"Только по-русски"});
    t.set_override("onlyRu");
    EXPECT_EQ(t.ts("onlyRu"), "Только по-русски");
}

TEST_F(Texts, reaction_lines_follow_the_switch_with_fallbacks) {
    auto f = files();
    I18n t(f, true, rng);
    EXPECT_EQ(t.npc_line("punch"), "Ах ты гад!");
    EXPECT_EQ(t.npc_line("bump"), "Ой");
    EXPECT_EQ(t.npc_line("light"), "Ай");  // from the clean set
    // No set has this kind, so the result is an empty string and not the key, unlike ts().
    EXPECT_EQ(t.npc_line("heavy"), "");
    t.set_profanity(false);
    EXPECT_EQ(t.npc_line("punch"), "Эй!");
    // Neither reaction table has an English section, so the Russian lines are used.
    t.set_lang("en");
    EXPECT_EQ(t.npc_line("punch"), "Эй!");
}

TEST_F(Texts, missing_and_malformed_tables_are_empty) {
    // SetUp has already written good tables; this replaces one with broken JSON and the next line
    // deletes another. The reaction tables must still load.
    table("ru", "{ broken");
    std::filesystem::remove(dir.path() / "data" / "i18n" / "en.json");
    auto f = files();
    I18n t(f, true, rng);
    EXPECT_EQ(t.ts("prompt.take"), "prompt.take");
    EXPECT_EQ(t.npc_line("punch"), "Ах ты гад!");
}

// Every key that the game's sources look up, in "ru" of the real tables.
TEST(TextTables, every_key_used_by_the_code_exists_in_ru) {
    std::filesystem::path src = std::filesystem::path(VALMORA_SOURCE_DIR);
    engine::Files f(src, src / "no_user");
    engine::Rng rng(1);
    I18n t(f, true, rng);
    // Stops here if the real tables did not load, since otherwise every key in the sources would
    // be listed as missing.
    ASSERT_TRUE(t.has("keys.lmb"));
    // A dotted key ("hud.customer"): a letter first, then words joined by single dots.
    auto dotted_key = [](const test_support::LiteralCall& c) {
        const std::string& k = c.literal;
        // The cast matters: std::isalpha is undefined for negative values, which bytes of
        // non-ASCII text can be where char is signed.
        if (k.empty() || !std::isalpha(static_cast<unsigned char>(k[0]))) return false;
        bool dot = false, empty_part = false;
        for (size_t i = 0; i < k.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(k[i]);
            if (ch == '.') {
                // A dot at the end or before another dot leaves an empty word, so "hud." and
                // "hud..x" are refused. A leading dot has already failed the first-letter test.
                empty_part = empty_part || i + 1 == k.size() || k[i + 1] == '.';
                dot = true;
            } else if (!std::isalnum(ch) && ch != '_') {
                return false;
            }
        }
        return dot && !empty_part;
    };
    std::vector<std::string> missing;
    int found = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(src / "src" / "game")) {
        auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (const auto& c :
             test_support::literal_calls(text, {"t", "ts", "t_list", "has"}, false, dotted_key)) {
            const std::string& key = c.literal;
            if (key.ends_with(".json")) continue;  // a file name, not a text
            ++found;
            if (!t.has(key)) missing.push_back(key + " (" + e.path().filename().string() + ")J");
        }
    }
    // gtest evaluates the streamed part only on failure, so the list of missing keys is put
    // together only when needed.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s;
        for (auto& m : missing) s += m + "\n";
        return s;
    }();
    RecordProperty("keys_checked", found);
}

// Lower case of Latin and Russian letters, whatever the process locale.
char32_t lower(char32_t c) {
    // In both alphabets the small letter lies 0x20 above the capital: А is U+0410 and а is U+0430.
    // Ё, at U+0401, is outside that range and needs its own line.
    if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я')) return c + 0x20;
    if (c == U'Ё') return U'ё';
    return c;
}

// Works on code points, so positions found in the result count letters and not bytes.
std::u32string folded(const std::string& s) {
    std::u32string out = engine::ui::utf8_decode(s);
    for (char32_t& c : out) c = lower(c);
    return out;
}

// Texts a player checks against what is in front of him and against each other: where the
// lift is, how an item or a room is called wherever it appears.
TEST(TextTables, texts_agree_with_the_house_and_with_each_other) {
    engine::Files f(std::filesystem::path(VALMORA_SOURCE_DIR), "/nonexistent");
    engine::Rng rng(1);
    I18n ru(f, true, rng);
    // A player coming in from the yard walks toward -z, his right hand toward +x.
    const auto& lift = game::L::ELEV;
    const auto& well = game::L::STAIR.well;
    // Compares the middles of the lift and the stairwell along x. The smaller x is on the player's
    // left: middles of -2 and 1, for example, would put the lift on the left.
    const bool lift_left = (lift.x0 + lift.x1) / 2 < (well.x0 + well.x1) / 2;
    const std::string hint = ru.t("hints.elevator");
    EXPECT_NE(hint.find(lift_left ? "слева" : "справа"), std::string::npos) << hint;
    // Naming the correct side is not enough; a hint that mentions both sides would still mislead.
    EXPECT_EQ(hint.find(lift_left ? "справа" : "слева"), std::string::npos) << hint;

    // Every item name of the Russian tables begins with a capital letter, as prompts show it.
    const std::filesystem::path dir = std::filesystem::path(VALMORA_SOURCE_DIR) / "data/i18n";
    for (const char* name : {"ru", "ru_items"}) {
        auto j = engine::load_json_file(dir / (std::string(name) + ".json"));
        ASSERT_TRUE(j) << name;
        for (const auto& [key, text] : engine::js::obj(*j, "items").items()) {
            // Empty texts are skipped because the check below reads the first character.
            if (!text.is_string() || text.get<std::string>().empty()) continue;
            const std::u32string u = engine::ui::utf8_decode(text.get<std::string>());
            // A capital differs from its own lower case. A digit or a quotation mark does not, so
            // a name that starts with one fails as well.
            EXPECT_NE(u[0], lower(u[0])) << name << ": items." << key;
        }
    }

    // The wardrobe has one name, the room's, in the box names too.
    const std::u32string room = folded(ru.t("rooms.wardrobe"));
    for (const char* key : {"items.box_ward1", "items.box_ward2"}) {
        const std::u32string box = folded(ru.t(key));
        const size_t at = box.find(room);
        ASSERT_NE(at, std::u32string::npos) << key;
        const size_t end = at + room.size();
        // The room's name must end the text or be followed by a closing quote or a comma. A
        // longer, inflected form of the word would have another letter at `end`.
        EXPECT_TRUE(end == box.size() || box[end] == U'»' || box[end] == U',')
            << key << " names the wardrobe in another form";
    }
}

TEST(TextTables, both_languages_and_reaction_sets_parse_with_every_client_kind) {
    std::filesystem::path dir = std::filesystem::path(VALMORA_SOURCE_DIR) / "data" / "i18n";
    for (const char* name : {"ru", "en", "npc_reactions_mature", "npc_reactions_clean"}) {
        auto text = engine::read_text_file(dir / (std::string(name) + ".json"));
        ASSERT_TRUE(text) << name;
        auto j = engine::parse_json(*text);
        // Parsing is checked directly because I18n treats a malformed table as empty, and
        // fallbacks could then hide the error.
        ASSERT_TRUE(j && j->is_object()) << name;
    }
    engine::Files f(std::filesystem::path(VALMORA_SOURCE_DIR), "/nonexistent");
    engine::Rng rng(3);
    // Both switch positions are tried because each starts from a different reaction set; a kind
    // absent from the mature set may still be answered by the clean one.
    for (bool profanity : {true, false}) {
        I18n t(f, profanity, rng);
        for (const char* kind : {"punch", "heavy", "heavyCut", "repeated", "medium", "light",
                                 "getUp", "dustOff", "bump"})
            EXPECT_NE(t.npc_line(kind), "") << kind << " profanity " << profanity;
    }
}

}  // namespace
