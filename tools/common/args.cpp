/*
 * Reads the options shared by the generators and hands the parsed line back with them, or nothing
 * when there is no output folder.
 */
#include "common/args.h"

#include "engine/core/log.h"

namespace tools {

std::optional<GenArgs> read_gen_args(int argc, char** argv, const char* tool, const char* usage,
                                     std::initializer_list<const char*> flags) {
    GenArgs g{engine::Args(argc, argv), {}, {}};
    for (const char* n : {"out", "src"}) g.args.register_name(n);
    for (const char* n : flags) g.args.register_name(n);
    // Must follow the registrations above, or known flags would be reported too.
    g.args.report_unknown();
    g.out = g.args.value("out").value_or("");
    if (g.out.empty()) {
        log_error(tool, "usage: %s %s", tool, usage);
        return std::nullopt;
    }
    g.src = g.args.value("src").value_or("");
    return g;
}

}  // namespace tools
