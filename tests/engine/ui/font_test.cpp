/*
 * Checks that the fonts can draw the game's text, by collecting characters into a set and listing
 * those that no face in a font's chain covers. It also covers the fallbacks for missing files and
 * malformed text, and the growth of the glyph atlas. Tests create their own FontLibrary, so atlas
 * contents do not carry over between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/ui/font.h"
#include "engine/ui/utf8.h"

using namespace engine::ui;

namespace {

std::string game_font(const char* name) {
    return std::string(VALMORA_GAME_DIR) + "/assets/ui/fonts/" + name;
}

// Walks the JSON recursively and gathers characters from string values only; object keys are not
// drawn and are left out.
void collect_strings(const engine::json& j, std::set<char32_t>& out) {
    if (j.is_string()) {
        for (char32_t c : utf8_decode(j.get_ref<const std::string&>())) out.insert(c);
    } else if (j.is_object() || j.is_array()) {
        for (const auto& v : j) collect_strings(v, out);
    }
}

// Returns the uncovered characters as UTF-8 text, so that a failed comparison with "" prints
// exactly which ones are missing.
std::string missing_in(Font& f, const std::set<char32_t>& chars) {
    std::string missing;
    for (char32_t c : chars)
        if (!f.chain_has_char(c)) utf8_append(missing, c);
    return missing;
}

}  // namespace

TEST(Fonts, every_special_character_of_the_game_has_a_glyph_in_each_face) {
    FontLibrary lib;
    const std::u32string special =
        U"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"
        U"ЄІЇЎєіїў— «» № \u202F ₽ ✓ 🍺 ⏱ ∞ ■ ▏ ▸ ❔";
    std::set<char32_t> chars(special.begin(), special.end());
    std::vector<std::shared_ptr<Font>> faces = {lib.default_font(),
                                                lib.load_or_default(game_font("Caveat.ttf"), 700),
                                                lib.load_or_default(game_font("RubikDirt.ttf"))};
    for (auto& f : faces) EXPECT_EQ(missing_in(*f, chars), "") << f->name();
    // Colour emoji come from the colour atlas; text glyphs from the mask atlas.
    const Font::Glyph& beer = faces[0]->glyph(U'🍺', 32);
    // Asserted before the other slot fields are read, because a negative page means the glyph has
    // no place in an atlas.
    ASSERT_GE(beer.slot.page, 0);
    EXPECT_TRUE(beer.slot.color);
    // 32 * 128 / 109 is about 37.6, so the height may lie between roughly 34.6 and 40.6.
    EXPECT_NEAR(beer.size.y, 32 * 128 / 109.f, 3);
    const Font::Glyph& ya = faces[1]->glyph(U'я', 32);
    EXPECT_FALSE(ya.slot.color);
    EXPECT_GT(ya.advance, 0);
}

TEST(Fonts, every_character_of_the_russian_table_has_a_glyph) {
    const std::string path = std::string(VALMORA_SOURCE_DIR) + "/data/i18n/ru.json";
    // The table may be absent from a source tree; the test is then skipped rather than failed.
    if (!engine::file_exists(path)) GTEST_SKIP() << "no " << path << " yet";
    auto j = engine::load_json_file(path);
    ASSERT_TRUE(j.has_value());
    std::set<char32_t> chars;
    collect_strings(*j, chars);
    // A newline breaks the line instead of being drawn, so no face needs a glyph for it.
    chars.erase(U'\n');
    FontLibrary lib;
    for (const char* name : {"Caveat.ttf", "RubikDirt.ttf"}) {
        auto f = lib.load_or_default(game_font(name));
        EXPECT_EQ(missing_in(*f, chars), "") << name;
    }
    EXPECT_EQ(missing_in(*lib.default_font(), chars), "");
}

TEST(Fonts, missing_font_falls_back_to_the_default_and_bad_text_to_the_replacement_glyph) {
    FontLibrary lib;
    engine::LogCapture log;
    EXPECT_EQ(lib.load("/nonexistent/font.ttf"), nullptr);
    auto f = lib.load_or_default("/nonexistent/font.ttf");
    ASSERT_TRUE(f);
    EXPECT_EQ(f, lib.default_font());
    EXPECT_TRUE(log.contains("font"));
    // The bytes FF and FE never occur in valid UTF-8, yet the decoder must return at least one
    // character for bad[0] to exist.
    std::u32string bad = utf8_decode("\xff\xfe");
    const Font::Glyph& g = f->glyph(bad[0], 20);
    const Font::Glyph& r = f->glyph(REPLACEMENT_CHAR, 20);
    EXPECT_EQ(g.glyph_index, r.glyph_index);
    EXPECT_GT(g.advance, 0);
    // A character no face has also draws the replacement glyph.
    EXPECT_EQ(f->glyph(0x10FFFD, 20).glyph_index, r.glyph_index);
}

TEST(Fonts, atlas_grows_when_full_and_keeps_earlier_glyphs) {
    FontLibrary lib;
    auto f = lib.default_font();
    // This reference is used again after the loop has added many glyphs, so the glyph cache must
    // not move its entries as it grows.
    const Font::Glyph& first = f->glyph(U'Ж', 20);
    auto before = lib.atlas().region(first.slot);
    // 255 characters at size 90 are meant to overflow the first page, whose area must end above
    // 512 * 512 = 262144 pixels.
    for (char32_t c = 0x400; c < 0x4FF; ++c) f->glyph(c, 90);
    auto after = lib.atlas().region(first.slot);
    EXPECT_GT(lib.atlas().page(false, 0)->image.width * lib.atlas().page(false, 0)->image.height,
              512 * 512);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.texture, before.texture);
}
