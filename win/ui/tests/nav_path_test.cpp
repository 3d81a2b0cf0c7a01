// The path bar's pages: links that do not fit start a new page, the up
// button walks back through the pages, a click drops the links after it.
#include <gtest/gtest.h>

#include "win/ui/nav_path.h"

namespace {

using vui::NavPathModel;

std::string Shown(const NavPathModel &m) {
    std::string s;
    for (const auto &l : m.Shown())
        s += l.path + " ";
    return s;
}

TEST(NavPath, PagesUpAndClicks) {
    NavPathModel m;
    const int bar = 42 + 300; // room for three links of 100
    m.AddLevel("/a", " > a", 100, bar);
    m.AddLevel("/a/b", " > b", 100, bar);
    m.AddLevel("/a/b/c", " > c", 100, bar);
    EXPECT_EQ(Shown(m), "/a /a/b /a/b/c ");
    EXPECT_EQ(m.PageCount(), 1);
    m.AddLevel("/a/b/c/d", " > d", 100, bar);
    EXPECT_EQ(Shown(m), "/a/b/c/d ") << "a link that does not fit starts a new page";
    EXPECT_EQ(m.PageCount(), 2);
    EXPECT_EQ(m.UsedWidth(), 142);
    m.AddLevel("/a/b/c/d/e", " > e", 100, bar);
    EXPECT_EQ(m.Up("/"), "/a/b/c/d");
    EXPECT_EQ(m.Up("/"), "/a/b/c") << "the first link of a page brings the page before back";
    EXPECT_EQ(Shown(m), "/a /a/b /a/b/c ");
    EXPECT_EQ(m.UsedWidth(), 342);
    EXPECT_EQ(m.Click(0), "/a");
    EXPECT_EQ(Shown(m), "/a ");
    EXPECT_FALSE(m.OverflowEnabled());
    EXPECT_EQ(m.Up("/root"), "/root") << "no link left: the root";
    EXPECT_FALSE(m.UpEnabled());
    EXPECT_EQ(m.Up("/root"), std::nullopt) << "the up button acts only while a link shows";
    m.Reset(true);
    EXPECT_EQ(m.PageCount(), 0);
    EXPECT_EQ(m.Click(0), std::nullopt);
}

} // namespace
