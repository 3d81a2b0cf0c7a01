/*
 * Turns skin XML into a tree of controls and collects problems as diagnostics. CSkinBuilder
 * fetches the text and gives it to a BuildRun, which serves a single build: it parses the
 * document, applies the Window attributes, then walks the children in document order. Fonts and
 * default lists go to the paint manager, and a control element is built recursively into the root.
 * Because of that order, a Default element must stand before the root control to affect it. The
 * caller owns the finished root and attaches it to the manager itself.
 */
#include "platform/ui/builder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/combo.h"
#include "platform/ui/container.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/list.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/progress.h"
#include "platform/ui/resources.h"
#include "platform/ui/richedit.h"
#include "platform/ui/treeview.h"

namespace ui {

// ===========================================================================
// Factory table
// ===========================================================================

namespace {

// Gives each control class a plain function with the same signature, which is what lets the table
// below be a constant.
template <class T> CControlUI *Make() {
    return new T();
}

struct Factory {
    std::string_view tag;
    CControlUI *(*create)();
};

constexpr Factory kFactories[] = {
    {"Control", Make<CControlUI>},
    {"Container", Make<CContainerUI>},
    {"VerticalLayout", Make<CVerticalLayoutUI>},
    {"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {"TabLayout", Make<CTabLayoutUI>},
    {"Label", Make<CLabelUI>},
    {"Text", Make<CTextUI>},
    {"Button", Make<CButtonUI>},
    {"Option", Make<COptionUI>},
    {"CheckBox", Make<COptionUI>},
    {"Edit", Make<CEditUI>},
    {"RichEdit", Make<CRichEditUI>},
    {"Combo", Make<CComboUI>},
    {"List", Make<CListUI>},
    {"ListHeader", Make<CListHeaderUI>},
    {"ListHeaderItem", Make<CListHeaderItemUI>},
    {"ListLabelElement", Make<CListLabelElementUI>},
    {"ListTextElement", Make<CListTextElementUI>},
    {"ListContainerElement", Make<CListContainerElementUI>},
    {"TreeView", Make<CTreeViewUI>},
    {"TreeNode", Make<CTreeNodeUI>},
    {"Progress", Make<CProgressUI>},
    {"ScrollBar", Make<CScrollBarUI>},
};

} // namespace

// The comparison is exact and case-sensitive: "button" does not match "Button" and yields null.
CControlUI *CreateStandardControl(std::string_view tag) {
    for (const Factory &f : kFactories)
        if (f.tag == tag)
            return f.create();
    return nullptr;
}

// ===========================================================================
// Parsing
// ===========================================================================

namespace {

// One build: the text, its name, and where diagnostics go.
class BuildRun {
  public:
    // Only a view of the text is kept, so the text must outlive the run; the file name is copied.
    // Diagnostics go straight into the caller's list.
    BuildRun(std::string_view xml, std::string_view file, IDialogBuilderCallback *callback,
             CPaintManager *manager, std::vector<Diagnostic> &out)
        : xml_(xml), file_(file), callback_(callback), manager_(manager), out_(out) {}

    CControlUI *Run();

  private:
    int LineOf(std::ptrdiff_t offset) const {
        if (offset < 0)
            return 0;
        auto end = xml_.begin() + std::min<std::ptrdiff_t>(offset, xml_.size());
        return 1 + static_cast<int>(std::count(xml_.begin(), end, '\n'));
    }
    // The context carries the line of the element, so a problem in any of its attributes is
    // reported at that line.
    AttrContext ContextFor(const pugi::xml_node &node) {
        return AttrContext(file_, LineOf(node.offset_debug()), &out_);
    }
    void ApplyWindow(const pugi::xml_node &node);
    void ApplyFont(const pugi::xml_node &node);
    void ApplyDefault(const pugi::xml_node &node);
    CControlUI *BuildControl(const pugi::xml_node &node);
    CControlUI *MakeControl(const pugi::xml_node &node, AttrContext &ctx);

    std::string_view xml_;
    std::string file_;
    IDialogBuilderCallback *callback_;
    CPaintManager *manager_;
    std::vector<Diagnostic> &out_;
};

// A skin built into a window that already has its root (a page of a tab, a
// pane) is a part of that window: its size describes the part, and the
// window keeps its own size, caption band and outline.
void BuildRun::ApplyWindow(const pugi::xml_node &node) {
    AttrContext ctx = ContextFor(node);
    // Null for a part of an existing window and for a build without a manager. The values are
    // still parsed in both cases, so mistakes in them can be found.
    CPaintManager *window = manager_ && !manager_->GetRoot() ? manager_ : nullptr;
    for (const pugi::xml_attribute &a : node.attributes()) {
        std::string_view n = a.name(), v = a.value();
        Size s;
        Rect r;
        if (n == "size" && ctx.SizeValue(n, v, s)) {
            if (window)
                window->SetInitSize(s);
        } else if (n == "caption" && ctx.RectValue(n, v, r)) {
            if (window)
                window->SetCaptionRect(r);
        } else if (n == "roundcorner" && ctx.SizeValue(n, v, s)) {
            if (window)
                window->SetRoundCorner(s);
        } else if (n == "mininfo" && ctx.SizeValue(n, v, s)) {
            if (window)
                window->SetMinInfo(s);
        } else if (n != "size" && n != "caption" && n != "roundcorner" && n != "mininfo" &&
                   n != "sizebox" && n != "maxinfo") {
            // A known name whose value failed to parse also falls through to this last test, which
            // excludes it so that it is not called unknown. The names sizebox and maxinfo are
            // accepted without effect.
            ctx.ReportUnknown("Window", n);
        }
    }
}

void BuildRun::ApplyFont(const pugi::xml_node &node) {
    AttrContext ctx = ContextFor(node);
    FontSpec font;
    // Starting at -1 makes a missing id fail the check below, just as a negative one does; 0 is a
    // valid id.
    int id = -1;
    bool isDefault = false;
    for (const pugi::xml_attribute &a : node.attributes()) {
        std::string_view n = a.name(), v = a.value();
        if (n == "id")
            ctx.Int(n, v, id);
        else if (n == "name")
            font.face = v;
        else if (n == "size")
            ctx.Int(n, v, font.size);
        else if (n == "bold")
            ctx.Bool(n, v, font.bold);
        else if (n == "underline")
            ctx.Bool(n, v, font.underline);
        else if (n == "italic")
            ctx.Bool(n, v, font.italic);
        else if (n == "default")
            ctx.Bool(n, v, isDefault);
        else
            ctx.ReportUnknown("Font", n);
    }
    if (id < 0) {
        ctx.Report("Font without a valid id");
        return;
    }
    // The font is added only after the whole attribute loop, so the attributes may come in any
    // order.
    if (manager_)
        manager_->AddFont(id, font, isDefault);
}

void BuildRun::ApplyDefault(const pugi::xml_node &node) {
    AttrContext ctx = ContextFor(node);
    std::string_view tag = node.attribute("name").value();
    std::string_view list = node.attribute("value").value();
    if (tag.empty()) {
        ctx.Report("Default without a name");
        return;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // The pairs only prove that the list is well formed. The manager gets the unparsed text, which
    // BuildControl applies to each control with that tag.
    if (!ParseAttributeList(list, pairs)) {
        ctx.Report("Default for " + std::string(tag) + ": malformed attribute list");
        return;
    }
    if (manager_)
        manager_->AddDefaultAttributeList(tag, list);
}

CControlUI *BuildRun::MakeControl(const pugi::xml_node &node, AttrContext &ctx) {
    std::string_view tag = node.name();
    // The standard table is asked first, so a callback can add new tags but cannot replace a
    // standard one.
    if (CControlUI *c = CreateStandardControl(tag))
        return c;
    if (callback_)
        if (CControlUI *c = callback_->CreateControl(tag))
            return c;
    ctx.Report("no control for element '" + std::string(tag) + "'");
    return nullptr;
}

CControlUI *BuildRun::BuildControl(const pugi::xml_node &node) {
    AttrContext ctx = ContextFor(node);
    // Owned here until the release at the end, so the control and what it holds are freed if an
    // exception cuts the build short.
    std::unique_ptr<CControlUI> control(MakeControl(node, ctx));
    // The element's children are not visited, so one unknown tag drops its whole subtree.
    if (!control)
        return nullptr;
    // Defaults go in before the element's own attributes. When both give a normalimage, the
    // element's value is applied last.
    if (manager_)
        if (const std::string *defaults = manager_->GetDefaultAttributeList(node.name()))
            control->ApplyAttributeList(*defaults, ctx);
    for (const pugi::xml_attribute &a : node.attributes())
        control->SetAttribute(a.name(), a.value(), ctx);

    auto *container = dynamic_cast<CContainerUI *>(control.get());
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // The misplaced child is reported at its own line and skipped; the parent and its other
        // children are still built.
        if (!container) {
            ContextFor(child).Report("element '" + std::string(child.name()) + "' inside " +
                                     std::string(control->GetClass()) +
                                     ", which holds no children");
            continue;
        }
        // A child that could not be made is left out and its siblings are still added.
        if (CControlUI *c = BuildControl(child))
            container->Add(c);
    }
    return control.release();
}

CControlUI *BuildRun::Run() {
    pugi::xml_document doc;
    // load_buffer parses a copy, which leaves xml_ unchanged for the newline counting in LineOf.
    pugi::xml_parse_result parsed = doc.load_buffer(xml_.data(), xml_.size());
    if (!parsed) {
        out_.push_back({file_, LineOf(parsed.offset), parsed.description()});
        return nullptr;
    }
    pugi::xml_node window = doc.document_element();
    if (std::string_view(window.name()) != "Window") {
        ContextFor(window).Report("the root element is '" + std::string(window.name()) +
                                  "', not 'Window'");
        return nullptr;
    }
    // Comes before any control is built. The test for an existing root inside it therefore
    // concerns an earlier build, as this run never sets the manager's root.
    ApplyWindow(window);
    // Stays null when a control element fails to build, so a later one gets its chance: an unknown
    // tag followed by a Button makes the Button the root. It is also null at the end if the Window
    // holds no control.
    CControlUI *root = nullptr;
    for (const pugi::xml_node &child : window.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view tag = child.name();
        if (tag == "Font")
            ApplyFont(child);
        else if (tag == "Default")
            ApplyDefault(child);
        else if (tag == "Image")
            continue; // images are loaded when first drawn
        else if (root)
            ContextFor(child).Report("a second root control '" + std::string(tag) + "' is ignored");
        else
            root = BuildControl(child);
    }
    return root;
}

} // namespace

CControlUI *CSkinBuilder::Create(std::string_view skinFile, IDialogBuilderCallback *callback,
                                 CPaintManager *manager) {
    if (manager)
        manager->SetSkinFile(skinFile); // named even when the file is missing
    std::vector<std::uint8_t> bytes;
    if (!skin_source::Read(skinFile, bytes)) {
        diagnostics_.push_back({std::string(skinFile), 0, "skin file not found"});
        return nullptr;
    }
    // The bytes are viewed as text without a copy, and the vector lives until CreateFromText has
    // returned.
    return CreateFromText({reinterpret_cast<const char *>(bytes.data()), bytes.size()}, skinFile,
                          callback, manager);
}

CControlUI *CSkinBuilder::CreateFromText(std::string_view xml, std::string_view fileName,
                                         IDialogBuilderCallback *callback, CPaintManager *manager) {
    if (manager)
        manager->SetSkinFile(fileName);
    // Diagnostics are appended and not cleared, so a builder used for several skins gathers the
    // problems of them all.
    return BuildRun(xml, fileName, callback, manager, diagnostics_).Run();
}

} // namespace ui
