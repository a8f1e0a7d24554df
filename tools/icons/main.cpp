// Writes the interface's icons into the game folder as SVG files ("assets/ui/icons/<name>.svg").
// One hand-drawn look for all of them: round-capped marker strokes on a 24 x 24 grid, drawn in
// white so the interface can tint them to any ink. A file whose content is already right is
// left alone.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/args.h"

namespace fs = std::filesystem;

namespace {

// The strokes wobble a little on purpose: these are marker drawings, not geometry.
const std::
    vector<std::pair<const char*, const char*>>
        ICONS =
            {
                {"back",
                 R"(<path d="M19.6 12.4C15.2 11.7 9.6 12.3 5.2 12.1"/><path d="M10.6 6.3L4.7 12.1l6.1 5.6"/>)"},
                {"ban",
                 R"(<path d="M12.1 3.6c4.8-.1 8.4 3.7 8.3 8.5-.1 4.6-3.9 8.3-8.5 8.2C7.3 20.2 3.7 16.5 3.7 12 3.8 7.3 7.4 3.7 12.1 3.6z"/><path d="M6.2 6.4l11.5 11.3"/>)"},
                {"beer",
                 R"(<path d="M5.6 8.2l.7 11.6c.1.8.6 1.2 1.3 1.2h6.8c.7 0 1.2-.5 1.3-1.2l.6-11.5"/><path d="M16.4 10.3c2.6-.2 3.7.9 3.5 3.1-.2 2.3-1.6 3.2-3.9 3"/><path d="M5.2 8.4C4 6.2 6 4.2 8 5.1c.8-2.2 4-2.3 5 0 1.9-1 4 .6 3.3 3.1"/><path d="M9.4 11.5l.2 6.4M12.9 11.6l-.1 6.3"/>)"},
                {"bolt",
                 R"(<path d="M13.8 2.8L5.6 13.4l5.9.2-1.6 7.9 8.4-10.9-6-.1z" fill="#fff" stroke-width="1.6"/>)"},
                {"boot",
                 R"(<path d="M7.4 3.7l-.3 16.1 12.4.1c.9 0 1.3-.6 1.1-1.5-.5-2-2.4-3.1-5-3.7l-1.9-.5.1-10.6z"/><path d="M7.2 17.3l13.2.1"/><path d="M13.7 7.8l-2.6.1M13.7 10.9l-2.7.1"/>)"},
                {"chat",
                 R"(<path d="M4.1 6.3c0-1.4 1-2.4 2.4-2.4l11.1-.1c1.4 0 2.4 1 2.4 2.4l-.1 7.4c0 1.4-1 2.4-2.4 2.4l-6.9.1-4.3 3.9.4-3.9c-1.6 0-2.6-.9-2.6-2.4z"/><path d="M8 9.9h.1M12 9.8h.1M16 9.9h.1" stroke-width="2.8"/>)"},
                {"check", R"(<path d="M4.4 12.9c1.8 1.4 3.3 3 4.6 5 2.7-5.4 6.2-9.7 10.8-13.2"/>)"},
                {"clock",
                 R"(<path d="M12 3.5c4.8 0 8.6 3.8 8.5 8.6-.1 4.6-3.9 8.4-8.6 8.3-4.6 0-8.4-3.8-8.3-8.5C3.7 7.2 7.4 3.5 12 3.5z"/><path d="M12.1 7.1l-.2 5.3 3.6 2.1"/>)"},
                {"close",
                 R"(<path d="M5.4 5.6c4.4 4.1 8.8 8.5 13.1 12.9"/><path d="M18.4 5.3C14 9.6 9.6 14 5.6 18.6"/>)"},
                {"crack",
                 R"(<path d="M12 3.6c4.7 0 8.5 3.7 8.4 8.4 0 4.7-3.8 8.5-8.5 8.4-4.6 0-8.3-3.8-8.3-8.5.1-4.6 3.8-8.3 8.4-8.3z"/><path d="M12.6 3.8l-1.9 4.6 2.8 2.3-3.4 3.4 2.3 2.2-1.4 3.9"/><path d="M13.5 10.7l3.3.6"/>)"},
                {"crown",
                 R"(<path d="M4.2 17.6L3.4 7.9l4.7 4.3 3.9-6.6 3.8 6.7 4.8-4.4-.9 9.8z"/><path d="M4.4 20.3l15.3-.1"/>)"},
                {"devil",
                 R"(<path d="M12 7.1c4.1-.1 7 3 6.9 6.8-.1 3.8-3.1 6.6-6.9 6.6-3.9 0-6.9-2.9-6.9-6.7C5.1 10 8 7.2 12 7.1z"/><path d="M6.6 9.4C4.8 7.5 4.6 5.3 5 3.4c1.2 1.6 2.6 2.6 4.4 3.9M17.4 9.4c1.8-1.9 2-4.1 1.6-6-1.2 1.6-2.6 2.6-4.4 3.9"/><path d="M8.7 12.3l2 1M15.3 12.3l-2 1"/><path d="M8.9 16.4c1.9 1.5 4.3 1.5 6.2 0"/>)"},
                {"exit",
                 R"(<path d="M13.6 4.3L6.1 4.2l-.1 15.6 7.6.1"/><path d="M10.3 12.1l10.2-.1"/><path d="M16.9 8.2l3.7 3.9-3.8 3.8"/>)"},
                {"fist",
                 R"(<path d="M6.3 9.6c0-1.3.9-2.2 2-2.2s2 .9 2 2.1c.1-1.3 1-2.3 2.1-2.2 1.1 0 1.9 1 1.9 2.2.1-1.2 1-2.1 2.1-2 1.1 0 1.9 1 1.9 2.2v5.1c0 3.5-2.6 5.9-6 5.9h-1.3c-3 0-5.1-2.1-5-5.1z"/><path d="M6.3 12.1c1.9-.2 3.9.3 5.1 1.3-.9.9-1.9 1.7-3.1 2.4"/><path d="M10.4 9.6l-.1 2M14.3 9.6v2"/>)"},
                {"gear",
                 R"(<path d="M12 8.6c1.9 0 3.4 1.5 3.4 3.4s-1.6 3.5-3.5 3.4c-1.8 0-3.3-1.5-3.3-3.4 0-1.9 1.5-3.4 3.4-3.4z"/><path d="M10.6 3.5l2.8-.1.5 2.6 1.6.8 2.3-1.5 1.9 2-1.4 2.3.6 1.6 2.6.5v2.8l-2.6.6-.7 1.6 1.5 2.2-2 2-2.2-1.4-1.6.6-.6 2.6h-2.8l-.5-2.6-1.6-.7-2.2 1.5-2-2 1.4-2.2-.7-1.6-2.6-.5.1-2.8 2.5-.5.7-1.7-1.4-2.2 2-1.9 2.2 1.4 1.7-.7z"/>)"},
                {"globe",
                 R"(<path d="M12 3.5c4.7 0 8.5 3.8 8.5 8.5s-3.9 8.6-8.6 8.5C7.2 20.5 3.5 16.7 3.5 12 3.6 7.3 7.3 3.5 12 3.5z"/><path d="M12.1 3.6c-3.1 4.9-3.2 11.3-.1 16.8M12 3.6c3 5 3.1 11.4.1 16.8"/><path d="M4 9.3c5.2-.8 10.6-.8 16 .1M4.1 14.8c5.3.8 10.6.8 15.8-.1"/>)"},
                {"lock",
                 R"(<path d="M5.4 11.1l13.2-.1.1 9.3-13.3.1z"/><path d="M8.1 10.9V7.6c0-2.4 1.7-4.1 3.9-4.1s3.9 1.8 3.9 4.2l.1 3.2"/><path d="M12 14.6l-.1 2.4"/>)"},
                {"pad",
                 R"(<path d="M7.4 7.6l9.3-.1c2.4 0 3.6 1.6 4.1 4.3l.7 4.3c.4 2.6-2.4 3.8-4 1.6l-1.6-2.3-7.8.1-1.6 2.2c-1.6 2.2-4.5 1-4-1.6l.7-4.3C3.8 9.1 5 7.6 7.4 7.6z"/><path d="M8.3 9.9l-.1 3.6M6.4 11.7l3.6-.1"/><path d="M15.4 10.6h.1M17.6 12.7h.1" stroke-width="2.8"/>)"},
                {"play",
                 R"(<path d="M7.3 4.7l.2 14.8c4.2-2.4 8.3-4.8 12.2-7.5-4-2.6-8.2-5-12.4-7.3z" fill="#fff" stroke-width="1.6"/>)"},
                {"plus",
                 R"(<path d="M12.2 4.6c-.2 5-.2 9.8-.1 14.8"/><path d="M4.7 12.1c4.9-.2 9.8-.2 14.7.1"/>)"},
                {"refresh",
                 R"(<path d="M19.3 12.3c-.1 4.1-3.4 7.4-7.4 7.3-4.1 0-7.3-3.4-7.2-7.5.1-4 3.4-7.2 7.4-7.1 2.5 0 4.6 1.2 5.9 3.1"/><path d="M18.6 3.9l-.3 4.9-4.8-.6"/>)"},
                {"repeat",
                 R"(<path d="M4.6 11.8c0-2.8 1.7-4.5 4.5-4.5l10.2.1"/><path d="M16.2 4.1l3.3 3.3-3.4 3.2"/><path d="M19.4 12.2c0 2.8-1.7 4.5-4.5 4.5H4.7"/><path d="M7.8 19.9l-3.3-3.2 3.4-3.3"/>)"},
                {"send",
                 R"(<path d="M3.6 11.2l16.9-7.5-5.4 16.7-3.5-6.5z"/><path d="M11.6 13.9l8.8-10.1"/>)"},
                {"skull",
                 R"(<path d="M12 3.3c4.5 0 7.6 3.1 7.5 7.2 0 2.4-1.2 4.2-3 5.2l-.1 3.4c0 .7-.5 1.2-1.2 1.2H8.8c-.7 0-1.2-.5-1.2-1.2v-3.4c-1.8-1-3.1-2.8-3.1-5.2 0-4.1 3.1-7.2 7.5-7.2z"/><path d="M9.2 10.3c.9 0 1.5.6 1.5 1.4 0 .9-.7 1.5-1.5 1.5s-1.5-.7-1.4-1.5c0-.8.6-1.4 1.4-1.4zM14.8 10.3c.8 0 1.4.6 1.4 1.4 0 .9-.6 1.5-1.5 1.5-.8 0-1.4-.7-1.4-1.5s.7-1.4 1.5-1.4z" fill="#fff"/><path d="M10.6 20.3l-.1-2.4M13.5 20.3v-2.4"/>)"},
                {"throw",
                 R"(<path d="M16.6 4.5c1.7 0 3 1.3 2.9 3 0 1.6-1.3 2.9-3 2.9-1.6 0-2.9-1.3-2.9-3 0-1.6 1.4-2.9 3-2.9z"/><path d="M3.7 19.8c2.8-5.3 5.7-8.7 9.1-10.6"/><path d="M3.9 14.2c1.5-2.5 3.3-4.5 5.3-5.9M8.3 20.2c1.6-2.7 3.5-4.8 5.6-6.2" stroke-dasharray="2.4 2.6"/>)"},
                {"users",
                 R"(<path d="M9 4.7c1.8 0 3.1 1.4 3.1 3.2S10.7 11 9 11C7.2 11 5.9 9.6 5.9 7.8 5.9 6 7.3 4.6 9 4.7z"/><path d="M3.3 19.4c.2-3.7 2.6-6 5.8-6 3.1 0 5.4 2.3 5.6 6z"/><path d="M15.6 5.5c1.6.1 2.7 1.3 2.6 2.9-.1 1.5-1.3 2.6-2.8 2.5"/><path d="M16.9 13.6c2.3.5 3.7 2.6 3.8 5.6h-3.2"/>)"},
};

// Wraps one icon's strokes in a complete SVG document. The group's attributes are inherited by the
// paths, so a path only states what differs: "bolt" and "play" set their own fill and a thinner
// 1.6 stroke, "chat" draws its dots as very short strokes 2.8 wide. The body is inserted as it
// stands, so it must be well-formed markup.
std::string svg_of(const char* body) {
    std::ostringstream o;
    // The viewBox ties the stroke width to the grid: at 24 pixels a line is 2.1 pixels wide, at 48
    // pixels it is 4.2.
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" width=\"24\" "
         "height=\"24\">"
      << "<g fill=\"none\" stroke=\"#fff\" stroke-width=\"2.1\" stroke-linecap=\"round\" "
         "stroke-linejoin=\"round\">"
      << body << "</g></svg>\n";
    return o.str();
}

}  // namespace

// Returns 0 when no write failed, 1 when at least one icon could not be written and 2 when no
// folder was given. Icons are handled one by one, so a failure does not stop the rest.
int main(int argc, char** argv) {
    engine::Args args(argc, argv);
    // A missing option and an empty one both end up as an empty path, and so both lead to the
    // usage text.
    fs::path out = args.value("out").value_or("");
    if (out.empty()) {
        std::fprintf(stderr, "usage: icons --out=<game folder>\n");
        return 2;
    }
    const fs::path dir = out / "assets/ui/icons";
    std::error_code ec;
    // With an error code passed in, a failure does not throw. An existing folder is not an error;
    // if the folder cannot be made, the files below fail to open and are counted there.
    fs::create_directories(dir, ec);
    // An icon already up to date adds to neither count.
    int written = 0, failures = 0;
    for (const auto& [name, body] : ICONS) {
        // The table's name is the file name, "bolt" giving bolt.svg, so names must be unique: two
        // entries with one name would overwrite each other on each run.
        const fs::path file = dir / (std::string(name) + ".svg");
        const std::string svg = svg_of(body);
        // Binary mode on both the read and the write keeps line ends as they are, so the
        // comparison is byte for byte.
        std::ifstream in(file, std::ios::binary);
        // A file that does not exist yet reads as an empty string, which never equals an SVG, so
        // it gets written. The extra parentheses around the first argument keep this a variable;
        // without them it would declare a function.
        std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // This test must come before the output stream is opened, as opening truncates the file.
        // Skipping also leaves the file's modification time alone.
        if (old == svg) continue;
        // Truncating matters when the new drawing is shorter than the old one, whose tail would
        // otherwise remain.
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << svg;
        // A stream that failed to open stays in its failed state and ignores the output above, so
        // testing once after the write also catches the failed open.
        if (!f) {
            std::fprintf(stderr, "[warn] icons: cannot write %s\n", file.c_str());
            ++failures;
            // Keeps the failed icon out of the written count.
            continue;
        }
        ++written;
    }
    // The second number is the size of the table, not of the work done: a repeat run over an
    // unchanged folder prints 0 written, 26 in all.
    std::printf("icons: %d written, %zu in all\n", written, ICONS.size());
    return failures == 0 ? 0 : 1;
}
