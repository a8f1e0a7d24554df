#pragma once
#include <atomic>

namespace engine {

// What a broken check does: `stop` writes its message and aborts (debug builds); `log`
// writes it as an error once per call site and lets the caller go on (release builds).
enum class AssertMode { stop, log };

// Reports a broken check of `cond` at file:line under the log tag and returns false (in
// `stop` mode it never returns). `reported` belongs to the call site: set on its first
// report, after which `log` mode writes nothing more for that site.
bool assert_failed(AssertMode mode, std::atomic<bool>& reported, const char* file, int line,
                   const char* tag, const char* cond, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));

}  // namespace engine

// ENGINE_ASSERT(cond, tag, fmt, ...) checks one of our own invariants and evaluates to the
// condition (once), so a broken one can still be left safely:
//   if (!ENGINE_ASSERT(i < _slots.size(), "game", "slot %zu of %zu", i, _slots.size())) return;
// A debug build stops on it; a release build logs an error under the tag, once per call site.
// Never for outside input: a bad file, key press or packet gets a warning and a default.
#define ENGINE_ASSERT_AS(mode, cond, tag, ...)                                                \
    (static_cast<bool>(cond) || [&]() {                                                       \
        static std::atomic<bool> engine_assert_reported{false};                               \
        return ::engine::assert_failed(mode, engine_assert_reported, __FILE__, __LINE__, tag, \
                                       #cond, __VA_ARGS__);                                   \
    }())

#ifdef NDEBUG
#define ENGINE_ASSERT(cond, tag, ...) \
    ENGINE_ASSERT_AS(::engine::AssertMode::log, cond, tag, __VA_ARGS__)
#else
#define ENGINE_ASSERT(cond, tag, ...) \
    ENGINE_ASSERT_AS(::engine::AssertMode::stop, cond, tag, __VA_ARGS__)
#endif
