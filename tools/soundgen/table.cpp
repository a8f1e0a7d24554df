/*
 * Gathers the sounds of each family into one table and hands it back by value.
 */
#include "sound_table.h"

namespace soundgen {

SoundTable build_table() {
    SoundTable t;
    add_impacts(t);
    add_steps(t);
    add_doors(t);
    add_household(t);
    add_foley(t);
    add_voice(t);
    add_ui(t);
    add_ambience(t);
    add_vehicles(t);
    add_music(t);
    return t;
}

}  // namespace soundgen
