/*
 * Builds two panels once in the constructor, both hidden, and afterwards only fills, places, shows
 * or hides them. The status panel follows its text, so an empty string takes it off the screen.
 * The siphon panel is refilled by each show call, which turns fractions of the bar into pixels,
 * and it stays up until hide_siphon(). Neither panel affects the other.
 */
#include "game/prologue/pro_foot_layer.h"

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/style_box.h"

namespace game {

using namespace engine::ui;

namespace {
constexpr float BAR_W = 320, BAR_H = 22;
const glm::vec4 DARK{0.05f, 0.05f, 0.06f, 0.78f};
}  // namespace

ProFootLayer::ProFootLayer(UiSystem& ui) : UiLayer(ui, LAYER, "PrologueOnFoot") {
    _status = make_child<PanelContainer>("FootStatus");
    _status->style = StyleBox::flat(DARK, 8, 14, 10);
    _status->mouse_filter = MouseFilter::ignore;
    _status->set_position({24, 140});
    _status->set_custom_minimum_size({360, 0});
    _status_text = _status->make_child<RichText>("", "Text");
    _status_text->font_size = 17;
    _status_text->autowrap = false;
    _status_text->default_color = glm::vec4(1);
    _status_text->mouse_filter = MouseFilter::ignore;
    _status->hide();

    _siphon = make_child<Panel>("Siphon");
    _siphon->style = StyleBox::flat(DARK, 8);
    _siphon->mouse_filter = MouseFilter::ignore;
    _siphon->set_anchors(0.5f, 1, 0.5f, 1);
    // Hung from the bottom centre: 380 px wide and 110 px tall, its lower edge 230 px above the
    // bottom. The children's positions count on that width, as the bar does with 30 + 320 + 30.
    _siphon->set_offsets(-190, -230 - 110, 190, -230);
    _title = _siphon->make_child<Label>("", "Title");
    _title->font_size = 18;
    _title->h_align = HAlign::center;
    _title->set_position({10, 10});
    _title->set_size({360, 24});
    _bar = _siphon->make_child<Panel>("Bar");
    _bar->style = StyleBox::flat(glm::vec4(0.25f, 0.25f, 0.27f, 1), 3);
    _bar->set_position({30, 46});
    _bar->set_size({BAR_W, BAR_H});
    _zone = _bar->make_child<Panel>("Zone");
    _zone->style = StyleBox::flat(glm::vec4(0.22f, 0.75f, 0.33f, 1), 2);
    _marker = _bar->make_child<Panel>("Marker");
    _marker->style = StyleBox::flat(glm::vec4(1.0f, 0.84f, 0.2f, 1));
    _help = _siphon->make_child<Label>("", "Help");
    _help->font_size = 14;
    _help->h_align = HAlign::center;
    _help->modulate.a = 0.7f;
    _help->set_position({10, 80});
    _help->set_size({360, 20});
    _siphon->hide();
    for (Control* c :
         {static_cast<Control*>(_title), static_cast<Control*>(_help), static_cast<Control*>(_bar),
          static_cast<Control*>(_zone), static_cast<Control*>(_marker)})
        c->mouse_filter = MouseFilter::ignore;
}

void ProFootLayer::show_status(const std::string& markup) {
    _markup = markup;
    _status_text->set_text(markup);
    _status->set_visible(!markup.empty());
}

void ProFootLayer::show_siphon(const std::string& title, const std::string& help, double x,
                               double z0, double w) {
    _title->set_text(title);
    _help->set_text(help);
    // z0 is the zone's left edge and w its width: 0.4 and 0.2 cover 128 to 192 px. Nothing is
    // clamped here, so z0 + w has to stay within 1.
    _zone->set_position({float(z0) * BAR_W, 0});
    _zone->set_size({float(w) * BAR_W, BAR_H});
    // The marker reaches 4 px above and below the bar.
    _marker->set_position({float(x) * BAR_W - 2, -4});
    _marker->set_size({4, 30});
    _siphon->show();
}

void ProFootLayer::hide_siphon() {
    _siphon->hide();
}

bool ProFootLayer::siphon_shown() const {
    return _siphon->is_visible();
}

}  // namespace game
