// Lettered plates: the entrance's sign and the flat's number, in a small pixel font.
#include <cstring>
#include <map>
#include <string>

#include "texgen.h"
#include "texture_table.h"

namespace texgen {

namespace {

using glm::vec3;

// 5 x 7 glyphs, rows top to bottom, '#' inked. Keys are UTF-8 letters.
const std::map<std::string, const char*>& glyphs() {
    // Built once, on first use. The keys are strings because a Cyrillic letter takes two bytes in
    // UTF-8 and would not fit a char.
    static const std::map<std::string, const char*> g = {
        {"0", ".###.#...##..###.#.###..##...#.###."}, {"1", "..#...##....#....#....#....#...###."},
        {"2", ".###.#...#....#...#...#...#...#####"}, {"3", "####.....#...#...##.....##...#.###."},
        {"4", "...#...##..#.#.#..#.#####...#....#."}, {"5", "######....####.....#....##...#.###."},
        {"6", "..##..#...#....####.#...##...#.###."}, {"7", "#####....#...#...#...#....#....#..."},
        {"8", ".###.#...##...#.###.#...##...#.###."}, {"9", ".###.#...##...#.####....#...#..##.."},
        {"-", "................###................"}, {".", "..........................##...##.."},
        {" ", "..................................."}, {"А", "..#...#.#.#...##...#######...##...#"},
        {"П", "######...##...##...##...##...##...#"}, {"О", ".###.#...##...##...##...##...#.###."},
        {"Д", ".###..#.#..#.#..#.#..#.#.######...#"}, {"Ъ", "##....#....#....###..#..#.#..#.###."},
        {"Е", "######....#....####.#....#....#####"}, {"З", ".###.#...#....#..##.....##...#.###."},
        {"К", "#...##..#.#.#..##...#.#..#..#.#...#"}, {"В", "####.#...##...#####.#...##...#####."},
    };
    return g;
}

// Splits UTF-8 text into its letters.
std::vector<std::string> letters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: below 0x80 is one byte, and 0xD0, which starts the
        // Cyrillic capitals here, shifts to 6 and means two.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

int text_width(const std::string& s, int scale) {
    // Counts letters, not bytes. Each takes five columns and a blank one, and the last blank is
    // dropped: "12" at scale 3 is 2 * 18 - 3 = 33 pixels.
    return int(letters(s).size()) * 6 * scale - scale;
}

void text(Color& c, const std::string& s, int x, int y, int scale, vec3 ink) {
    for (const std::string& l : letters(s)) {
        auto it = glyphs().find(l);
        // A letter without a glyph draws nothing but still advances x, leaving a gap. The length
        // test keeps the 5 x 7 lookup inside the string.
        if (it != glyphs().end() && std::strlen(it->second) >= 35)
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (it->second[gy * 5 + gx] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                c.at(x + gx * scale + sx, y + gy * scale + sy) = ink;
        x += 6 * scale;
    }
}

void frame(Color& c, vec3 col, int t) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (x < t || y < t || x >= c.w - t || y >= c.h - t) c.at(x, y) = col;
}

}  // namespace

Color draw_plate(const std::string& name, int& w, int& h) {
    // Any name other than this one gets the flat's number plate.
    if (name == "sign_entrance") {
        // The enamel sign over the entrance: the building's letter, the entrance and its flats.
        w = 384, h = 48;
        // The size is set before the picture is built from it, and is also handed back to the
        // caller.
        Color c(w, h, vec3(0.12f, 0.25f, 0.52f));
        frame(c, vec3(0.92f), 2);
        const vec3 ink(0.95f, 0.95f, 0.92f);
        // At scale 4 a glyph is 28 pixels high, so y = 10 centres it in 48; the smaller text's 14
        // pixels are centred by y = 17.
        text(c, "А", 12, 10, 4, ink);
        const std::string rest = "ПОДЪЕЗД 1   КВ. " + std::to_string(textures::FIRST_FLAT) + "-" +
                                 std::to_string(textures::LAST_FLAT);
        // Right-aligned with a margin of 14. With flats 1-36 the text has 20 letters, 238 pixels
        // wide, so it starts at x = 132, clear of the big letter, which ends before 32. A longer
        // range moves the start left.
        text(c, rest, w - 14 - text_width(rest, 2), 17, 2, ink);
        return c;
    }
    // The flat's brass number plate.
    w = 64, h = 32;
    Color c(w, h, vec3(0.78f, 0.62f, 0.3f));
    frame(c, vec3(0.55f, 0.42f, 0.18f), 2);
    const std::string n = std::to_string(textures::FLAT_NUMBER);
    // Centred: "12" is 33 by 21 pixels, so it starts at (15, 5).
    text(c, n, (w - text_width(n, 3)) / 2, (h - 21) / 2, 3, vec3(0.12f, 0.09f, 0.05f));
    return c;
}

}  // namespace texgen
