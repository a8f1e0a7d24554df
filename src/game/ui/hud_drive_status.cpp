// The HUD's drive status: the truck's state line near the bottom while the prologue's truck is
// driven, when the pockets make way for it.
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

void HUD::_build_drive_status() {
    _drive_status = _root->make_child<Label>("", "DriveStatus");
    white_label(*_drive_status, 16);
    _drive_status->h_align = HAlign::center;
    _drive_status->set_anchors(0.5f, 1, 0.5f, 1);
    _drive_status->set_offsets(0, -6, 0, -6);
    _drive_status->grow_h = Grow::both;
    _drive_status->grow_v = Grow::begin;  // its lines stand above the screen's bottom edge
}

void HUD::_update_drive_status() {
    const bool driving = _src && _src->prologue_active() && _src->is_driving();
    _drive_status->set_text(driving ? _src->prologue_hud_text() : std::string());
    _hotbar->set_visible(!driving);  // the pockets wait while the truck is driven
}

std::string HUD::drive_status_text() const {
    return _drive_status ? _drive_status->text() : std::string();
}

}  // namespace game
