// The path bar of the select-file window: an up button, an overflow button
// and one link per folder level opened. When a link does not fit, the bar
// starts a new page; the up button goes back a level, and from the first
// link of a page back to the whole page before it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/container.h"

namespace vui {

// The bar's pages without controls. Widths are in pixels; the two buttons
// take kButtonsWidth.
class NavPathModel {
  public:
    static constexpr int kButtonsWidth = 42;
    struct Link {
        std::string text, path;
        int width = 0;
        int level = 0;
    };

    void Reset(bool forgetPages);
    // Adds a level; a link that does not fit into barWidth starts a new page.
    void AddLevel(const std::string &path, const std::string &text, int width, int barWidth);
    // A click on the link of `level`: the links after it go; its folder, or
    // nothing when the shown page does not hold it.
    std::optional<std::string> Click(int level);
    // The up button: the folder to show (root when no link is left), or
    // nothing while no link is shown.
    std::optional<std::string> Up(const std::string &root);

    const std::vector<Link> &Shown() const { return shown_; }
    int UsedWidth() const { return used_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    bool UpEnabled() const { return !shown_.empty(); }
    bool OverflowEnabled() const { return shown_.size() >= 2; }

  private:
    std::vector<Link> shown_;
    std::vector<std::vector<Link>> pages_;
    int used_ = kButtonsWidth;
    int levelCount_ = 0;
};

class CNavPathUI : public ui::CHorizontalLayoutUI {
  public:
    // `show` opens a folder in the window that owns the bar.
    explicit CNavPathUI(std::function<void(const std::string &)> show);
    std::string_view GetClass() const override { return "NavPathUI"; }
    void Init() override;

    void Reset(bool forgetPages);
    void SetRoot(const std::string &path) { root_ = path; }
    void AddLevel(const std::string &path, const std::string &name);
    const NavPathModel &Model() const { return model_; }

  private:
    // The bar's links from the model.
    void Rebuild();
    int MeasureLink(const std::string &text) const;

    std::function<void(const std::string &)> show_;
    NavPathModel model_;
    std::string root_;
    ui::CButtonUI *up_ = nullptr;
    ui::CButtonUI *overflow_ = nullptr;
    bool upHooked_ = false;
};

} // namespace vui
