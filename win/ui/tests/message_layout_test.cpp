// The message window's size from its text.
#include <gtest/gtest.h>

#include "win/ui/message_wnd.h"

TEST(MessageLayout, SizedFromTheLinesOfItsText) {
    const ui::Rect padding{34, 5, 34, 0}; // the message label's text padding
    struct {
        const char *what;
        std::vector<ui::Size> lines;
        int width, height;
    } cases[] = {
        // Three short lines: 200 wide at least, a row each with the padding.
        {"three short lines", {{60, 17}, {80, 17}, {40, 17}}, 280, 3 * (17 + 5) + 100},
        // 332 = 400 - 68 fits on one row; one pixel more wraps to two.
        {"a full row", {{332, 17}}, 480, 34 + 100}, // one row is lower than the minimum
        {"a wrapped line", {{333, 17}}, 480, 2 * 17 + 5 + 100},
        {"a very long line", {{1000, 17}}, 480, 4 * 17 + 5 + 100},
        {"a medium line", {{250, 17}}, 250 + 68 + 80, 34 + 100},
        // A short text is never lower than the icon's padding.
        {"one tiny line", {{10, 12}}, 280, 34 + 100},
    };
    for (const auto &c : cases) {
        vui::MessageLayout m = vui::ComputeMessageLayout(c.lines, padding);
        EXPECT_EQ(m.windowWidth, c.width) << c.what;
        EXPECT_EQ(m.windowHeight, c.height) << c.what;
    }
}

TEST(MessageLayout, IconsByKind) {
    EXPECT_STREQ(vui::MessageIcon(vui::kMsgWarning), "44.png");
    EXPECT_STREQ(vui::MessageIcon(vui::kMsgSuccess), "43.png");
    EXPECT_STREQ(vui::MessageIcon(vui::kMsgError), "45.png");
    EXPECT_STREQ(vui::MessageIcon(vui::kMsgQuestion), "question.png");
    EXPECT_STREQ(vui::MessageIcon(7), "44.png");
}
