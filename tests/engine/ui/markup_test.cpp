/*
 * Checks how markup text is turned into styled runs or plain text, and how UTF-8 is decoded and
 * encoded. Table cases compare the stripped text, while the other markup tests look at the runs
 * and the alignment that parse_markup returns. The rule throughout is that a tag which cannot be
 * applied stays visible as ordinary text.
 */
#include <gtest/gtest.h>

#include "engine/ui/markup.h"
#include "engine/ui/utf8.h"

using namespace engine::ui;

struct MarkupCase {
    const char* markup;
    const char* shown;
};

class MarkupShows : public ::testing::TestWithParam<MarkupCase> {};

// Runs once for each row of the table below, so a new rule about visible text needs only another
// MarkupCase.
TEST_P(MarkupShows, text_as_the_reader_sees_it) {
    EXPECT_EQ(strip_markup(GetParam().markup), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupShows,
    ::testing::Values(MarkupCase{"[b]Жирный[/b] текст", "Жирный текст"},
                      MarkupCase{"[color=#b8322a]-1 500 ₽[/color]", "-1 500 ₽"},
                      MarkupCase{"[lb]b] буквально", "[b] буквально"},
                      MarkupCase{"[colour=red]x[/colour]",
                                 "[colour=red]x[/colour]"},                          // unknown tag
                      MarkupCase{"[color=#zzz]x[/color]", "[color=#zzz]x[/color]"},  // bad colour
                      MarkupCase{"[font_size=abc]x", "[font_size=abc]x"},
                      MarkupCase{"конец [b", "конец [b"},        // no "]"
                      MarkupCase{"[/b]закрыто", "[/b]закрыто"},  // closes nothing
                      MarkupCase{"[b]a[/i]b[/b]", "a[/i]b"}, MarkupCase{"[[b]x[/b]", "[x"},
                      MarkupCase{"[img=check] ок", " ок"},
                      MarkupCase{"[img=../x]", "[img=../x]"}));  // not a name

TEST(Markup, styles_nest_and_close_in_order) {
    Markup m =
        parse_markup("a[b]b[color=#2f7d3a]c[font_size=24]d[/font_size][/color][/b][center]e");
    // One run for each letter a to e. The three closing tags in a row add no empty runs between d
    // and e.
    ASSERT_EQ(m.runs.size(), 5u);
    EXPECT_FALSE(m.runs[0].bold);
    EXPECT_TRUE(m.runs[1].bold);
    EXPECT_TRUE(m.runs[2].has_color);
    EXPECT_NEAR(m.runs[2].color.g, 0x7d / 255.f, 1e-6);
    EXPECT_EQ(m.runs[3].font_size, 24);
    EXPECT_TRUE(m.runs[3].bold && m.runs[3].has_color);
    EXPECT_FALSE(m.runs[4].bold || m.runs[4].has_color);
    // The unclosed center tag sets the alignment of the whole result and is not a style of the
    // last run.
    EXPECT_EQ(m.align, HAlign::center);
}

TEST(Markup, escaped_text_never_changes_the_formatting) {
    const std::string nasty = "[b]Вася[/b] [color=#ff0000]красный[/color] [img=skull] [lb] [";
    std::string wrapped = "[color=#8a5a00][b]" + escape_markup(nasty) + "[/b][/color]";
    Markup m = parse_markup(wrapped);
    // A single run shows that no tag inside the escaped text opened, closed or inserted anything.
    // The text must come back byte for byte, including its literal [lb] and the lone bracket at
    // the end.
    ASSERT_EQ(m.runs.size(), 1u);
    EXPECT_EQ(m.runs[0].text, nasty);
    EXPECT_TRUE(m.runs[0].bold);
}

TEST(Utf8, invalid_bytes_become_replacement_characters) {
    const std::string bad = "a\xff\xc3(\xe2\x82\xbd\xed\xa0\x80\xf0\x9f\x8d\xba\xe2\x82";
    // Each undecodable byte gives one replacement. The \xc3 does not swallow the bracket after it,
    // the encoded surrogate \xed\xa0\x80 gives three, and the cut-off \xe2\x82 at the end gives
    // two.
    std::u32string d = utf8_decode(bad);
    std::u32string want = {U'a',          REPLACEMENT_CHAR, REPLACEMENT_CHAR, U'(',
                           U'₽',        REPLACEMENT_CHAR, REPLACEMENT_CHAR, REPLACEMENT_CHAR,
                           U'\U0001F37A', REPLACEMENT_CHAR, REPLACEMENT_CHAR};
    EXPECT_EQ(d, want);
    EXPECT_EQ(utf8_encode(U"Ёж №5 — «да»"), "Ёж №5 — «да»");
}
