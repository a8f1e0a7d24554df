#pragma once
#include <string>
#include <utility>
#include <vector>

#include "mesh.h"
#include "people.h"
#include "rig.h"

namespace chargen {

// The skinned body of a person (clothes, hands, shoes and what the hands carry).
void build_body(const Look& look, const Rig& rig, MeshBuilder& mb);
// The head's meshes in walk order, each named with "Head": hair or hat, beard, and the face
// ("Head", with the blend shapes) last.
void build_head_parts(const Look& look, const Rig& rig,
                      std::vector<std::pair<std::string, MeshBuilder>>& parts);

}  // namespace chargen
