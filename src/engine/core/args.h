#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

// The program's user arguments: bare flags ("--autostart") and "--key=value" pairs split at
// the first "=" only; values are kept raw, their owner decodes them. Every service registers
// the names it reads, so that only truly unknown names are reported.
class Args {
public:
    Args() = default;
    Args(int argc, const char* const* argv);
    explicit Args(const std::vector<std::string>& args);

    bool has(const std::string& name) const;  // flag or key present ("autostart" or "--autostart")
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& raw() const { return _raw; }  // as given, in order

    // Typed readers: a malformed value logs one line and gives the default.
    double number(const std::string& name, double def, double min, double max) const;
    // For a value too important to guess: the number when given and well formed (a whole
    // decimal within [min, max], nothing after it); nullopt when absent or malformed, and
    // `malformed` (optional) tells which.
    std::optional<double> strict_number(const std::string& name, double min, double max,
                                        bool* malformed = nullptr) const;
    long long integer(const std::string& name, long long def, long long min, long long max) const;

    void register_name(const std::string& name);  // "autostart" or "--autostart"
    std::vector<std::string> unknown() const;     // given but registered by nobody
    void report_unknown() const;                  // one log line per unknown name
    void set(const std::string& name, const std::string& value = {});  // tests, implied flags

private:
    static std::string _key(const std::string& name);

    std::vector<std::string> _raw;
    std::map<std::string, std::string> _values;  // flags map to an empty value
    std::set<std::string> _flags;
    std::set<std::string> _registered;
    std::vector<std::string> _positional;
};

}  // namespace engine
