#pragma once
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "engine/scene/object.h"

namespace game {

using ObjRef = engine::WeakRef<engine::Object>;

// A small dynamic value: the data of a hub event, a world key, or one argument of an action
// routed through the network gateway. Holds nothing, a flag, a number, a text, a 3-vector,
// a weak reference to an object (a prop, a fixture, a node), a list of such references, or a
// JSON record. Readers never fail: a wrong kind gives the default.
class Var {
public:
    using Refs = std::vector<ObjRef>;
    using Storage = std::variant<std::monostate, bool, double, std::string, glm::vec3, ObjRef, Refs,
                                 engine::json>;

    Var() = default;
    Var(bool v) : _v(v) {}
    Var(int v) : _v(double(v)) {}
    Var(long long v) : _v(double(v)) {}
    Var(double v) : _v(v) {}
    Var(const char* v) : _v(std::string(v ? v : "")) {}
    Var(std::string v) : _v(std::move(v)) {}
    Var(const glm::vec3& v) : _v(v) {}
    Var(ObjRef v) : _v(std::move(v)) {}
    Var(Refs v) : _v(std::move(v)) {}
    Var(engine::json v) : _v(std::move(v)) {}
    // A reference to any object (null gives an empty reference).
    static Var ref(engine::Object* obj) { return Var(ObjRef(obj)); }

    bool is_none() const { return std::holds_alternative<std::monostate>(_v); }
    bool is_bool() const { return std::holds_alternative<bool>(_v); }
    bool is_number() const { return std::holds_alternative<double>(_v); }
    bool is_string() const { return std::holds_alternative<std::string>(_v); }
    bool is_vec3() const { return std::holds_alternative<glm::vec3>(_v); }
    bool is_ref() const { return std::holds_alternative<ObjRef>(_v); }
    bool is_refs() const { return std::holds_alternative<Refs>(_v); }
    bool is_json() const { return std::holds_alternative<engine::json>(_v); }

    bool as_bool(bool def = false) const;
    double as_number(double def = 0.0) const;
    std::string as_string(const std::string& def = {}) const;
    glm::vec3 as_vec3(const glm::vec3& def = glm::vec3(0.0f)) const;
    // The referenced object, or null when none is held or it is gone.
    engine::Object* as_object() const;
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(as_object());
    }
    // The live objects of a reference list (a single reference gives a list of one).
    std::vector<engine::Object*> as_objects() const;
    const engine::json& as_json() const;  // null json for any other kind

    // A JSON form for logs and the state dump (references as their liveness).
    engine::json to_json() const;
    const Storage& storage() const { return _v; }

private:
    Storage _v;
};

}  // namespace game
