#pragma once
#include "game/core/item_defs.h"

namespace propgen {

class Model;

// Builds the model of one item into `m`.
void build_item(const game::ItemDef& def, Model& m);

}  // namespace propgen
