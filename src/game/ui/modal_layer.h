#pragma once

namespace game {

// A screen layer that can hold the screen over the game: a menu screen, the emote wheel, the
// chat's open field. While one does, the HUD asks for no click into the game.
class ModalLayer {
public:
    virtual ~ModalLayer() = default;
    virtual bool holds_screen() const = 0;
};

}  // namespace game
