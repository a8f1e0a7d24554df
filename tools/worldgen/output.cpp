/*
 * Turns the finished generator state into the game's files: the scene as a binary glTF, then
 * colliders, fixtures, spawned props and yard obstacles as JSON. The group meshes must already be
 * in the asset. The first failure ends the run with false, leaving the files written before it in
 * place.
 */
#include <filesystem>
#include <set>

#include "engine/assets/gltf_writer.h"
#include "engine/core/log.h"
#include "engine/io/json.h"
#include "gen.h"

namespace worldgen {

namespace {

json collider_json(const Collider& c) {
    json r = {{"handle", c.handle}, {"owner", c.owner}, {"st", c.st}, {"t", v3j(c.t)},
              {"q", qj(c.q)},       {"fr", c.fr},       {"re", c.re}};
    r["ownerId"] = c.owner_id.empty() ? json(nullptr) : json(c.owner_id);
    // A box carries only its half extents; other shapes carry `r` and `hh` instead, so a reader
    // must look at `st` first.
    if (c.st == 1)
        r["h"] = v3j(c.h);
    else {
        r["r"] = c.r;
        r["hh"] = c.hh;
    }
    if (!c.kin_body.empty())
        r["kin"] = {{"body", c.kin_body}, {"t", v3j(c.kin_t)}, {"q", qj(c.kin_q)}};
    return r;
}

bool save(const std::filesystem::path& p, const json& j, int indent) {
    if (!engine::save_json_file(p, j, indent)) {
        log_error("worldgen", "cannot write %s", p.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

bool write_outputs(Gen& g, const std::string& out_dir) {
    namespace fs = std::filesystem;
    const fs::path out(out_dir);
    // Errors from creating the folders are not checked here; a missing folder shows up when a file
    // in it fails to write.
    std::error_code ec;
    fs::create_directories(out / "data", ec);
    fs::create_directories(out / "assets" / "world", ec);
    if (!engine::assets::write_glb(g.asset, out / "assets" / "world" / "world.baked.glb"))
        return false;

    json list = json::array();
    std::set<std::string> handles;
    for (const Collider& c : g.colliders) {
        // col_box gives no number twice, but `colliders` is public and records can be pushed with
        // handles of their own.
        if (!handles.insert(c.handle).second) {
            log_error("worldgen", "collider handle %s given twice", c.handle.c_str());
            return false;
        }
        list.push_back(collider_json(c));
    }
    json fixtures = {{"fixtures", g.fixtures}, {"worldKeys", g.world_keys},
                     {"lamps", g.lamps},       {"hiddenMeshes", g.hidden},
                     {"hits", g.hits},         {"order", {{"color", "mint"}, {"wrong", "pink"}}}};
    return save(out / "data" / "colliders.json", {{"list", list}}, -1) &&
           save(out / "data" / "fixtures.json", fixtures, 1) &&
           save(out / "data" / "spawned_props.json", g.spawned, 1) &&
           save(out / "data" / "yard_obstacles.json", g.obstacles, -1);
}

}  // namespace worldgen
