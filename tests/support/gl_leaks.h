#pragma once
// The system GL stack (Mesa llvmpipe and its JIT) keeps allocations alive past its context;
// tests that open a GL context stop the leak checker for their own lifetime.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
namespace test_support {
struct GlLeakScope {
    GlLeakScope() { __lsan_disable(); }
    ~GlLeakScope() { __lsan_enable(); }
};
}  // namespace test_support
#else
namespace test_support {
struct GlLeakScope {
    GlLeakScope() {}
    ~GlLeakScope() {}
};
}  // namespace test_support
#endif
