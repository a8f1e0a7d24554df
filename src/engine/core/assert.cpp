#include "engine/core/assert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

bool assert_failed(AssertMode mode, std::atomic<bool>& reported, const char* file, int line,
                   const char* tag, const char* cond, const char* fmt, ...) {
    if (reported.exchange(true) && mode == AssertMode::log) return false;
    char msg[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(msg, sizeof msg, fmt, args);
    va_end(args);
    // The path from the source root on: the build's absolute prefix says nothing.
    if (const char* src = std::strstr(file, "src/")) file = src;
    log_error(tag, "%s [broken: %s at %s:%d]", msg, cond, file, line);
    if (mode == AssertMode::stop) std::abort();
    return false;
}

}  // namespace engine
