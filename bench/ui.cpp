// Layout and draw-list build of a 300-control screen (labels, buttons, sliders, check boxes
// and text fields in cards inside a scroll pane).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/draw_list_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_system.h"

using namespace engine::ui;

namespace {

struct Screen {
    // Declared before the layer, which is built on it: members are destroyed in reverse order, so
    // the layer goes first.
    UiSystem ui;
    std::unique_ptr<UiLayer> layer;
    int controls = 0;
    Screen() {
        ui.set_viewport_size({1920, 1080});
        layer = std::make_unique<UiLayer>(ui, 10);
        auto* pane = layer->make_child<ScrollPane>();
        pane->set_anchor_preset(LayoutPreset::full_rect, 20);
        auto* flow = pane->make_child<FlowContainer>();
        // The pane and the flow container. The count is kept by hand, so adding or removing a
        // control below means changing these numbers too.
        controls = 2;
        for (int card = 0; card < 30; ++card) {
            auto* panel = flow->make_child<PanelContainer>();
            auto* box = panel->make_child<VBox>();
            controls += 2;
            auto* title =
                box->make_child<Label>("Карточка №" + std::to_string(card) + " — «заказ»");
            title->font_size = 20;
            auto* text =
                box->make_child<Label>("Диван, коробки и телевизор на третий этаж, квартира 12.");
            text->autowrap = true;
            // Wrapped text can be squeezed narrow, so the label gets a minimum width of 220.
            text->set_custom_minimum_size({220, 0});
            box->make_child<Button>("Войти");
            box->make_child<CheckBox>("Скрыть полные");
            box->make_child<Slider>()->set_value(0.4f);
            box->make_child<TextField>("Ник")->placeholder = "Ваш ник";
            auto* row = box->make_child<HBox>();
            row->make_child<Label>("₽");
            // Four labels and fields come with a button, a check box, a slider and the row: eight
            // with the two above making ten per card, so 2 + 30 * 10 = 302 in all.
            controls += 8;
        }
    }
};

void BM_layout_300_controls(benchmark::State& state) {
    Screen s;
    // The first layout of the new screen stays untimed; the loop then measures repeated layouts of
    // a screen that does not change.
    s.ui.layout();
    for (auto _ : state) s.ui.layout();
    state.counters["controls"] = s.controls;
}
BENCHMARK(BM_layout_300_controls)->Unit(benchmark::kMicrosecond);

void BM_draw_list_300_controls(benchmark::State& state) {
    Screen s;
    // Drawing needs the controls already placed. Doing it once here leaves only the draw-list
    // build in the loop.
    s.ui.layout();
    // One list serves every pass, so memory it has already grown can be used again.
    engine::render::DrawList2D dl;
    for (auto _ : state) {
        s.ui.build_draw_list(dl);
        benchmark::DoNotOptimize(dl.vertices.data());
    }
    // The counters are read after the loop and describe the list as the last build left it.
    state.counters["controls"] = s.controls;
    state.counters["vertices"] = double(dl.vertices.size());
    state.counters["commands"] = double(dl.commands.size());
}
BENCHMARK(BM_draw_list_300_controls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
