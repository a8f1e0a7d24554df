/*
 * Sorts the command line into bare flags, key=value pairs and positional words, then answers
 * lookups on the stored text. Names lose a leading "--" on the way in and on lookup, so both
 * spellings reach the same entry. Readers register the names they know and unknown() returns the
 * rest, so its answer is complete only once registration is done.
 */
#include "engine/core/args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

// Starts at 1 to pass over the program's name; a null pointer becomes an empty string, which ends
// up positional.
Args::Args(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    *this = Args(args);
}

Args::Args(const std::vector<std::string>& args) : _raw(args) {
    for (const std::string& a : args) {
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            _positional.push_back(a);
            continue;
        }
        // For "--map=a=b", eq is 5: the key is the 3 characters from index 2 and the value is
        // "a=b". A repeated key keeps its last value.
        size_t eq = a.find('=');
        if (eq == std::string::npos) {
            _flags.insert(a.substr(2));
        } else {
            _values[a.substr(2, eq - 2)] = a.substr(eq + 1);
        }
    }
}

std::string Args::_key(const std::string& name) {
    return name.rfind("--", 0) == 0 ? name.substr(2) : name;
}

bool Args::has(const std::string& name) const {
    std::string k = _key(name);
    return _flags.count(k) || _values.count(k);
}

// A bare flag gives nullopt here although has() is true, since flags sit in their own set.
std::optional<std::string> Args::value(const std::string& name) const {
    auto it = _values.find(_key(name));
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

namespace {

std::optional<double> parse_number(const std::string& text, double min, double max) {
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(text.c_str(), &end);
    // Empty text needs its own test, as strtod would stop on the terminator and pass as 0. "12px"
    // leaves end at "p" and is refused; isfinite drops "nan" and "inf", which strtod accepts.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(d) || d < min || d > max)
        return std::nullopt;
    return d;
}

}  // namespace

double Args::number(const std::string& name, double def, double min, double max) const {
    auto v = value(name);
    if (!v) return def;
    auto d = parse_number(*v, min, max);
    if (!d) {
        log_warn("args", "bad value for --%s: '%s', using %g", _key(name).c_str(), v->c_str(), def);
        return def;
    }
    return *d;
}

std::optional<double> Args::strict_number(const std::string& name, double min, double max,
                                          bool* malformed) const {
    auto v = value(name);
    auto d = v ? parse_number(*v, min, max) : std::nullopt;
    if (malformed) *malformed = v && !d;
    return d;
}

// The default comes back as given, without a check against min and max. "1.5" stops strtoll at the
// point, so it counts as malformed.
long long Args::integer(const std::string& name, long long def, long long min,
                        long long max) const {
    auto v = value(name);
    if (!v) return def;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (v->empty() || *end != '\0' || errno != 0 || n < min || n > max) {
        log_warn("args", "bad value for --%s: '%s', using %lld", _key(name).c_str(), v->c_str(),
                 def);
        return def;
    }
    return n;
}

void Args::register_name(const std::string& name) {
    _registered.insert(_key(name));
}

std::vector<std::string> Args::unknown() const {
    std::vector<std::string> out;
    for (const auto& f : _flags)
        if (!_registered.count(f)) out.push_back("--" + f);
    for (const auto& [k, v] : _values)
        if (!_registered.count(k)) out.push_back("--" + k);
    for (const auto& p : _positional) out.push_back(p);
    return out;
}

void Args::report_unknown() const {
    for (const auto& u : unknown()) log_warn("args", "unknown argument '%s' ignored", u.c_str());
}

void Args::set(const std::string& name, const std::string& value) {
    std::string k = _key(name);
    if (value.empty()) {
        _flags.insert(k);
    } else {
        _values[k] = value;
    }
}

}  // namespace engine
