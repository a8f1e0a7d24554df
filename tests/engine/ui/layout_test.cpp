/*
 * Places small control trees in a 1280x720 interface and checks the exact rectangles that the
 * layout pass gives them. A test builds its controls through the fixture, sets minimum sizes,
 * flags or anchors, and then calls ui.layout(). Rectangles are read only after that call, and it
 * is repeated whenever a visibility, size, viewport or scroll change should show in them. The
 * scroll test also sends wheel input and asks which control lies under a point.
 */
#include "ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_pane.h"

using namespace engine::ui;

using Layout = UiFixture;

TEST_F(Layout, vbox_stacks_with_separation_and_shares_spare_room_with_expanders) {
    auto* box = add<VBox>();
    box->set_anchor_preset(LayoutPreset::full_rect);
    box->separation = 10;
    auto* a = box->make_child<Control>();
    a->set_custom_minimum_size({100, 50});
    auto* b = box->make_child<Control>();
    b->set_custom_minimum_size({0, 20});
    // The only child with EXPAND, so it alone takes the spare height: 720 less 50, 30 and two gaps
    // of 10 gives 620.
    b->size_flags_v = size_flags::FILL | size_flags::EXPAND;
    auto* c = box->make_child<Control>();
    c->set_custom_minimum_size({40, 30});
    // Shrinking to the centre keeps the 40 minimum width: x = (1280 - 40) / 2 = 620. Its y is 60 +
    // 620 + 10 = 690.
    c->size_flags_h = size_flags::SHRINK_CENTER;
    ui.layout();
    EXPECT_EQ(a->rect(), (Rect{{0, 0}, {1280, 50}}));
    EXPECT_EQ(b->position().y, 60);
    EXPECT_EQ(b->size().y, 720 - 50 - 30 - 20);  // everything the others leave
    EXPECT_EQ(c->rect(), (Rect{{620, 690}, {40, 30}}));
    c->hide();
    ui.layout();
    // A hidden child gives up its gap as well as its height, so one separation remains and b grows
    // from 620 to 660.
    EXPECT_EQ(b->size().y, 720 - 50 - 10);
}

TEST_F(Layout, anchors_follow_the_screen_and_grow_to_the_minimum_size) {
    auto* centred = add<Control>();
    centred->set_custom_minimum_size({200, 100});
    centred->set_anchor_preset(LayoutPreset::center);
    auto* corner = add<Control>();
    corner->set_custom_minimum_size({50, 40});
    corner->set_anchor_preset(LayoutPreset::bottom_right, 14);
    ui.layout();
    // Centring splits the free room evenly: (1280 - 200) / 2 = 540 and (720 - 100) / 2 = 310.
    EXPECT_EQ(centred->rect(), (Rect{{540, 310}, {200, 100}}));
    EXPECT_EQ(corner->rect(), (Rect{{1280 - 14 - 50, 720 - 14 - 40}, {50, 40}}));
    // A bigger minimum grows about the centre (centre preset) or toward the top left.
    centred->set_custom_minimum_size({300, 100});
    corner->set_custom_minimum_size({80, 40});
    ui.set_viewport_size({1920, 1080});  // content scale 1.5: the interface stays 1280x720
    ui.layout();
    EXPECT_FLOAT_EQ(ui.content_scale(), 1.5f);
    EXPECT_EQ(centred->rect(), (Rect{{490, 310}, {300, 100}}));
    // The end point is checked, not the origin, because the corner stays pinned at (1266, 706)
    // while the extra 30 of width moves the left edge from 1216 to 1186.
    EXPECT_EQ(corner->rect().end(), glm::vec2(1280 - 14, 720 - 14));
}

TEST_F(Layout, wrapped_label_grows_in_height_inside_a_narrow_box) {
    auto* box = add<VBox>();
    box->set_position({0, 0});
    box->set_custom_minimum_size({120, 0});
    auto* l = box->make_child<Label>("один два три четыре пять шесть семь восемь");
    l->autowrap = true;
    auto* below = box->make_child<Control>();
    below->set_custom_minimum_size({10, 10});
    ui.layout();
    // An assertion, because the width and position checks below would prove little if the text had
    // not wrapped.
    ASSERT_GT(l->text_layout().lines.size(), 2u);
    for (const auto& line : l->text_layout().lines) EXPECT_LE(line.width, 120.f);
    EXPECT_GE(below->position().y, l->text_layout().size.y);  // placed under every line
    EXPECT_EQ(l->size().x, 120);
}

TEST_F(Layout, label_with_line_limit_ends_in_an_ellipsis) {
    auto* l = add<Label>("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    l->autowrap = true;
    l->max_lines = 2;
    l->ellipsis = true;
    // Only the width is set to a useful value. It is what the text wraps against, and the line
    // limit then cuts it to two lines.
    l->set_size({90, 0});
    ui.layout();
    const auto& tl = l->text_layout();
    ASSERT_EQ(tl.lines.size(), 2u);
    EXPECT_TRUE(tl.truncated);
    EXPECT_LE(tl.lines[1].width, 90.f);
}

TEST_F(Layout, flow_wraps_children_to_new_lines_and_grid_aligns_columns) {
    auto* flow = add<FlowContainer>();
    flow->h_separation = 14;
    flow->v_separation = 14;
    // Two notes take 100 + 14 + 100 = 214, and a third would need 328, so each line holds two.
    // Five notes make three lines starting at y 0, 54 and 108, for a height of 108 + 40 = 148.
    flow->set_custom_minimum_size({300, 0});
    std::vector<Control*> notes;
    for (int i = 0; i < 5; ++i) {
        notes.push_back(flow->make_child<Control>());
        notes.back()->set_custom_minimum_size({100, 40});
    }
    // With two columns, c2 opens the second row and widens column 0 to 80. So c1 starts at 80 + 30
    // = 110, and the grid measures 110 + 20 by 10 + 15.
    auto* grid = add<GridContainer>(2);
    grid->set_position({0, 400});
    grid->h_separation = 30;
    grid->v_separation = 0;
    auto* c0 = grid->make_child<Control>();
    c0->set_custom_minimum_size({50, 10});
    auto* c1 = grid->make_child<Control>();
    c1->set_custom_minimum_size({20, 10});
    auto* c2 = grid->make_child<Control>();
    c2->set_custom_minimum_size({80, 15});
    ui.layout();
    EXPECT_EQ(notes[1]->position(), glm::vec2(114, 0));
    EXPECT_EQ(notes[2]->position(), glm::vec2(0, 54));  // 100+14+100+14+100 > 300
    EXPECT_EQ(notes[4]->position(), glm::vec2(0, 108));
    EXPECT_EQ(flow->size().y, 148);
    EXPECT_EQ(c1->position().x, 110);  // the widest of column 0 is 80
    EXPECT_EQ(c2->position().y, 10);
    EXPECT_EQ(grid->size(), glm::vec2(130, 25));
}

TEST_F(Layout, scroll_pane_clips_and_scrolls_within_its_content) {
    auto* pane = add<ScrollPane>();
    pane->set_position({100, 100});
    pane->set_custom_minimum_size({200, 150});
    auto* list = pane->make_child<VBox>();
    list->separation = 0;
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(list->make_child<Button>("row"));
        rows.back()->set_custom_minimum_size({0, 50});
    }
    ui.layout();
    // Ten rows of 50 make 500 of content, and 500 - 150 leaves 350 to scroll. There is nothing to
    // scroll sideways.
    EXPECT_EQ(pane->max_scroll(), glm::vec2(0, 350));
    EXPECT_TRUE(wheel({150, 150}, -2));  // over a button: the wheel still reaches the pane
    EXPECT_EQ(pane->scroll().y, 80);
    // Two steps moved the pane by 80, so a hundred would move it by 4000. The offset stops at the
    // 350 limit instead.
    wheel({150, 150}, -100);
    EXPECT_EQ(pane->scroll().y, 350);
    ui.layout();
    // The last row ends at 500 in the content, so on screen at 100 + 500 - 350 = 250, the bottom
    // edge of the pane.
    EXPECT_EQ(rows[9]->global_rect().end().y, 250);
    // A row scrolled out of the window takes no click there.
    EXPECT_EQ(ui.control_at({150, 90}), nullptr);
    EXPECT_EQ(ui.control_at({150, 240}), rows[9]);
    EXPECT_FALSE(wheel({900, 600}, 1));  // outside every control: not used
}
