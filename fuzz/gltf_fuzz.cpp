// A model file from memory, as a .glb or .gltf, then built into scene nodes and posed.
#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (fuzz::quiet_logs(), true);
    (void)once;
    // No base folder: a .gltf naming outside files reads nothing.
    auto asset = engine::assets::load_model_from_memory(data, size, "fuzz", {});
    if (!asset) return 0;
    auto root = engine::assets::instantiate_model(*asset);
    engine::render::MeshData baked = engine::assets::bake_posed_mesh(*root);
    (void)baked;
    return 0;
}
