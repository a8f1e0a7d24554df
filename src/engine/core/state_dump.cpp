/*
 * Keeps named builders and runs them only when a dump is built, so values are those of that
 * moment.
 */
#include "engine/core/state_dump.h"

#include "engine/core/log.h"

namespace engine {

void StateDump::add_section(const std::string& name, Builder fn, const Object* owner) {
    // Removing first keeps names unique; a replaced section moves to the end.
    std::erase_if(_sections, [&](const Section& s) { return s.name == name; });
    _sections.push_back({name, OwnerToken(owner), std::move(fn)});
}

json StateDump::build() const {
    json out = json::object();
    for (const Section& s : _sections)
        if (s.owner.alive() && s.fn) out[s.name] = s.fn();
    // Written after the sections, so it overrides one named "warnings", and it includes warnings
    // logged by the builders.
    out["warnings"] = log_warning_count();
    return out;
}

bool StateDump::write(const std::filesystem::path& path) const {
    if (!save_json_file(path, build())) {
        log_error("dump", "cannot write the state dump to '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
