#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace test_support {

// Runs the built game binary with the arguments (its stderr dropped); its exit code, or -1
// when it did not exit normally.
inline int run_game(const std::string& args) {
    std::string cmd = std::string(VALMORA_BIN) + " " + args + " 2>/dev/null";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace test_support
