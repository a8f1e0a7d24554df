#pragma once
// The prologue's screen layers: the intro's letterbox, caption and skip bar (order 7) and the
// full-screen fade above everything but the menus (order 8). Both show state they are given;
// they keep none of their own beyond the bars' animation.
#include <functional>
#include <string>

#include "engine/ui/ui_system.h"

namespace engine::ui {
class Label;
class Panel;
}  // namespace engine::ui

namespace game {

class I18n;
class ProIntro;

class ProFadeLayer : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 8;
    // `alpha` answers the black's opacity, 0..1, each frame.
    ProFadeLayer(engine::ui::UiSystem& ui, std::function<double()> alpha);
    void frame_update(double dt) override;

private:
    std::function<double()> _alpha;
    engine::ui::Panel* _rect = nullptr;
};

class ProIntroLayer : public engine::ui::UiLayer {
public:
    static constexpr int LAYER = 7;
    // `intro` and `i18n` must outlive the layer.
    ProIntroLayer(engine::ui::UiSystem& ui, const ProIntro& intro, const I18n& i18n);
    void frame_update(double dt) override;

private:
    const ProIntro& _intro;
    const I18n& _i18n;
    engine::ui::Panel* _top = nullptr;
    engine::ui::Panel* _bottom = nullptr;
    engine::ui::Label* _caption = nullptr;
    engine::ui::Label* _skip = nullptr;
    engine::ui::Panel* _track = nullptr;
    engine::ui::Panel* _fill = nullptr;
    float _bars = 0;       // 0..1 of the bars' height
    float _caption_a = 0;  // the caption's opacity
    std::string _shown;    // the caption's key
};

}  // namespace game
