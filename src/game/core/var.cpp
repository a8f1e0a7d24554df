/*
 * Reads and exports a value that holds one kind at a time. The readers test for the exact kind and
 * do not convert, so a number read as a flag gives the default; the flag, number and text readers
 * also accept a JSON record and pass it to the engine's JSON readers. References are resolved at
 * the moment of reading, so one Var can give an object now and null later.
 */
#include "game/core/var.h"

namespace game {

bool Var::as_bool(bool def) const {
    if (auto* b = std::get_if<bool>(&_v)) return *b;
    if (auto* j = std::get_if<engine::json>(&_v)) return engine::js::as_bool(*j, def);
    return def;
}

double Var::as_number(double def) const {
    if (auto* d = std::get_if<double>(&_v)) return *d;
    if (auto* j = std::get_if<engine::json>(&_v)) return engine::js::as_num(*j, def);
    return def;
}

std::string Var::as_string(const std::string& def) const {
    if (auto* s = std::get_if<std::string>(&_v)) return *s;
    if (auto* j = std::get_if<engine::json>(&_v)) return engine::js::as_str(*j, def);
    return def;
}

glm::vec3 Var::as_vec3(const glm::vec3& def) const {
    if (auto* v = std::get_if<glm::vec3>(&_v)) return *v;
    // A JSON array of three numbers is not read as a vector here and gives the default.
    return def;
}

engine::Object* Var::as_object() const {
    if (auto* r = std::get_if<ObjRef>(&_v)) return r->get();
    return nullptr;
}

std::vector<engine::Object*> Var::as_objects() const {
    std::vector<engine::Object*> out;
    if (auto* r = std::get_if<ObjRef>(&_v)) {
        if (auto* o = r->get()) out.push_back(o);
    } else if (auto* rs = std::get_if<Refs>(&_v)) {
        for (auto& ref : *rs)
            if (auto* o = ref.get()) out.push_back(o);
    }
    return out;
}

const engine::json& Var::as_json() const {
    static const engine::json null_json;  // immutable: shared safely by every instance
    // The returned reference points into this Var: do not use it after the Var is destroyed or
    // assigned.
    if (auto* j = std::get_if<engine::json>(&_v)) return *j;
    return null_json;
}

engine::json Var::to_json() const {
    struct Visitor {
        engine::json operator()(std::monostate) const { return nullptr; }
        engine::json operator()(bool b) const { return b; }
        engine::json operator()(double d) const { return d; }
        engine::json operator()(const std::string& s) const { return s; }
        engine::json operator()(const glm::vec3& v) const { return {v.x, v.y, v.z}; }
        engine::json operator()(const ObjRef& r) const {
            return engine::json{{"ref", r.is_valid()}};
        }
        engine::json operator()(const Refs& rs) const {
            // Starts as an array so that an empty list is written as [] and not as null.
            engine::json a = engine::json::array();
            for (auto& r : rs) a.push_back(engine::json{{"ref", r.is_valid()}});
            return a;
        }
        engine::json operator()(const engine::json& j) const { return j; }
    };
    return std::visit(Visitor{}, _v);
}

}  // namespace game
