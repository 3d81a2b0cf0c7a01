/*
 * Shows the way to the current folder as a row of clickable links, split into pages when it
 * outgrows the bar. NavPathModel keeps the pages and the links now shown, which mirror the last
 * page; CNavPathUI recreates its buttons from the model after a change. A click on a link or on Up
 * changes the model first, then rebuilds the bar, and last hands the resulting path to the show_
 * callback. AddLevel and Reset do not call show_.
 */
#include "win/ui/nav_path.h"

#include "platform/ui/canvas.h"
#include "platform/ui/notify_types.h"
#include "platform/ui/paint_manager.h"

namespace vui {

using namespace ui;

// ===========================================================================
// NavPathModel
// ===========================================================================

void NavPathModel::Reset(bool forgetPages) {
    shown_.clear();
    // Counting starts at the width set aside for the two fixed buttons, not at 0.
    used_ = kButtonsWidth;
    levelCount_ = 0;
    if (forgetPages)
        pages_.clear();
}

void NavPathModel::AddLevel(const std::string &path, const std::string &text, int width,
                            int barWidth) {
    // A link that no longer fits starts a new page, while the earlier pages stay for Up. In a bar
    // of 442 with 400 used, a link 42 wide still fits and one of 43 does not.
    if (barWidth - used_ < width)
        Reset(false);
    Link link{text, path, width, levelCount_++};
    // Level 0 comes right after a reset and so opens a page; the second test makes sure that
    // back() has a page to return.
    if (link.level == 0 || pages_.empty())
        pages_.emplace_back();
    pages_.back().push_back(link);
    shown_.push_back(link);
    used_ += width;
}

std::optional<std::string> NavPathModel::Click(int level) {
    if (pages_.empty())
        return std::nullopt;
    std::vector<Link> &page = pages_.back();
    // Drops the links behind the clicked one from the page and from shown_ alike. With A, B and C
    // at levels 0, 1 and 2, a click on A removes C, then B, and returns A's path.
    while (!page.empty() && page.back().level != level) {
        used_ -= page.back().width;
        page.pop_back();
        if (!shown_.empty())
            shown_.pop_back();
    }
    if (page.empty())
        return std::nullopt;
    return page.back().path;
}

std::optional<std::string> NavPathModel::Up(const std::string &root) {
    if (shown_.empty())
        return std::nullopt;
    // Going up from the only link of a later page returns to the page before. With pages [A, B]
    // and [C], Up drops [C], shows A and B again and returns B's path. used_ is summed afresh, as
    // it described the dropped page.
    if (shown_.size() == 1 && pages_.size() > 1) {
        pages_.pop_back();
        shown_ = pages_.back();
        used_ = kButtonsWidth;
        for (const Link &l : shown_)
            used_ += l.width;
    } else {
        if (!pages_.empty() && !pages_.back().empty()) {
            used_ -= pages_.back().back().width;
            pages_.back().pop_back();
        }
        shown_.pop_back();
    }
    // With no link left, the way up ends at the root, which has no link of its own.
    return shown_.empty() ? root : shown_.back().path;
}

// ===========================================================================
// CNavPathUI
// ===========================================================================

CNavPathUI::CNavPathUI(std::function<void(const std::string &)> show) : show_(std::move(show)) {
    SetFixedWidth(442);
    up_ = new CButtonUI;
    up_->SetName("btnPathUp");
    up_->SetFixedWidth(22);
    up_->ApplyAttributeList("normalimage=\"51.png\" hotimage=\"67.png\" pushedimage=\"51.png\" "
                            "disabledimage=\"59.png\"");
    overflow_ = new CButtonUI;
    overflow_->SetFixedWidth(20);
    overflow_->SetText("...");
    overflow_->SetTextPadding({0, 0, 0, 7});
    overflow_->SetFont(0);
    // These two must stay the first children: Rebuild keeps the first two and replaces what
    // follows.
    Add(up_);
    Add(overflow_);
}

void CNavPathUI::Init() {
    Rebuild();
}

void CNavPathUI::Reset(bool forgetPages) {
    model_.Reset(forgetPages);
    Rebuild();
}

// Measures with font 0, the one Rebuild gives the links, and adds 8 pixels. The text passed in
// includes the " > " prefix, so the model counts the full button width.
int CNavPathUI::MeasureLink(const std::string &text) const {
    TextLayout layout(text, ResolveFont(0), kTextSingleLine, -1);
    return layout.PixelSize().cx + 8;
}

void CNavPathUI::AddLevel(const std::string &path, const std::string &name) {
    std::string text = " > " + name;
    model_.AddLevel(path, text, MeasureLink(text), GetFixedWidth());
    Rebuild();
}

void CNavPathUI::Rebuild() {
    // The clicked link may be the one going: it is destroyed once its
    // event is done.
    while (GetCount() > 2) {
        std::unique_ptr<CControlUI> gone = Detach(GetItemAt(GetCount() - 1));
        if (manager_)
            manager_->DeferDelete(std::move(gone));
    }
    for (const NavPathModel::Link &link : model_.Shown()) {
        auto *b = new CButtonUI;
        b->SetName("lnkPath");
        b->SetText(link.text);
        b->SetUserData(link.path);
        b->SetTag(static_cast<std::uintptr_t>(link.level));
        b->SetFixedWidth(link.width);
        b->SetFont(0);
        b->ApplyAttributeList("textcolor=\"#FF666666\" hottextcolor=\"#FFFFFFFF\" "
                              "hotbkcolor=\"#FFE30920\" textpadding=\"0,3,0,0\"");
        int level = link.level;
        b->AddNotifyHook([this, level](TNotify &msg) {
            if (msg.type != notify::kClick)
                return;
            // The path is a copy, so it outlives the links that Rebuild replaces. The bar is
            // already up to date when show_ runs.
            if (auto path = model_.Click(level)) {
                Rebuild();
                show_(*path);
            }
        });
        Add(b);
    }
    up_->SetEnabled(model_.UpEnabled());
    overflow_->SetEnabled(model_.OverflowEnabled());
    // The Up button survives each rebuild, so it is hooked once; a second hook would go up two
    // levels per click.
    if (up_->GetName() == "btnPathUp" && !upHooked_) {
        upHooked_ = true;
        up_->AddNotifyHook([this](TNotify &msg) {
            if (msg.type != notify::kClick)
                return;
            if (auto path = model_.Up(root_)) {
                Rebuild();
                show_(*path);
            }
        });
    }
    NeedUpdate();
}

} // namespace vui
