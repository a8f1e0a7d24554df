#pragma once
// The command line every content generator takes:
//   <tool> --out=<game folder> [--src=<source dir>] [the tool's own flags]
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/core/args.h"

namespace tools {

struct GenArgs {
    engine::Args args;  // the whole line, for the tool's own flags
    std::string out;    // the game folder: never empty
    std::string src;    // the source tree; empty when not given
};

// Reads "--out", "--src" and the tool's `flags`, and logs each name nobody reads. Without an
// "--out" value it logs "usage: <tool> <usage>" under the tool's name and gives nothing; the
// tool then exits with 2.
std::optional<GenArgs> read_gen_args(int argc, char** argv, const char* tool, const char* usage,
                                     std::initializer_list<const char*> flags = {});

}  // namespace tools
