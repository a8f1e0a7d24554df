#pragma once
// Helpers shared by the glTF reader and writer; only engine/assets includes this.
#include <tiny_gltf.h>

#include "engine/io/json.h"

namespace engine::assets::gltf_impl {

// tinygltf's extras value to JSON and back.
json value_to_json(const tinygltf::Value& v);
tinygltf::Value json_to_value(const json& j);

}  // namespace engine::assets::gltf_impl
