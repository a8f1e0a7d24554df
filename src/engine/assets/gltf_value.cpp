/*
 * Converts extras between tinygltf's value tree and the engine's json, one recursive function per
 * direction. Both keep the nesting of arrays and objects, share no state, and turn a kind they
 * have no case for into null.
 */
#include "engine/assets/gltf_impl.h"

#include <cmath>

namespace engine::assets::gltf_impl {

json value_to_json(const tinygltf::Value& v) {
    switch (v.Type()) {
        case tinygltf::BOOL_TYPE:
            return v.Get<bool>();
        case tinygltf::INT_TYPE:
            return v.Get<int>();
        case tinygltf::REAL_TYPE:
            return v.Get<double>();
        case tinygltf::STRING_TYPE:
            return v.Get<std::string>();
        case tinygltf::ARRAY_TYPE: {
            json a = json::array();
            for (size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(value_to_json(v.Get(int(i))));
            return a;
        }
        case tinygltf::OBJECT_TYPE: {
            json o = json::object();
            for (const std::string& k : v.Keys()) o[k] = value_to_json(v.Get(k));
            return o;
        }
        // Null and binary values end here, so binary data does not survive the trip.
        default:
            return nullptr;
    }
}

tinygltf::Value json_to_value(const json& j) {
    if (j.is_boolean()) return tinygltf::Value(j.get<bool>());
    if (j.is_number_integer()) {
        long long n = j.get<long long>();
        // tinygltf holds integers as int, so a wider one becomes a double: 2147483647 stays an
        // integer, 3000000000 turns into 3000000000.0.
        if (n >= INT32_MIN && n <= INT32_MAX) return tinygltf::Value(int(n));
        return tinygltf::Value(double(n));
    }
    if (j.is_number()) {
        double d = j.get<double>();
        // JSON has no spelling for NaN or infinity, so either becomes 0.
        return tinygltf::Value(std::isfinite(d) ? d : 0.0);
    }
    if (j.is_string()) return tinygltf::Value(j.get<std::string>());
    if (j.is_array()) {
        tinygltf::Value::Array a;
        for (const json& e : j) a.push_back(json_to_value(e));
        return tinygltf::Value(std::move(a));
    }
    if (j.is_object()) {
        tinygltf::Value::Object o;
        for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = json_to_value(it.value());
        return tinygltf::Value(std::move(o));
    }
    return tinygltf::Value();
}

}  // namespace engine::assets::gltf_impl
