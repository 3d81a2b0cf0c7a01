// Parsing of skin attribute values, shared by every control.
//
// Each helper either fills its output and returns true, or reports what was
// wrong, with the skin file and line the value came from, and returns false.
// A bad value is never fatal: the control keeps its previous setting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    std::string ToString() const; // "file:line: message"
};

// Where an attribute value came from, and where its problems go. A context
// without a sink writes to standard error (attributes applied from code).
class AttrContext {
  public:
    AttrContext() = default;
    AttrContext(std::string file, int line, std::vector<Diagnostic> *sink)
        : file_(std::move(file)), line_(line), sink_(sink) {}

    void Report(std::string message);
    void ReportBad(std::string_view attr, std::string_view value, std::string_view expected);
    void ReportUnknown(std::string_view cls, std::string_view attr);

    bool Int(std::string_view attr, std::string_view v, int &out);
    bool Bool(std::string_view attr, std::string_view v, bool &out);
    bool Colour(std::string_view attr, std::string_view v, Color &out);
    bool RectValue(std::string_view attr, std::string_view v, Rect &out);
    bool SizeValue(std::string_view attr, std::string_view v, Size &out);

    const std::string &file() const { return file_; }
    int line() const { return line_; }

  private:
    std::string file_ = "<code>";
    int line_ = 0;
    std::vector<Diagnostic> *sink_ = nullptr;
};

// Pure parsers (no reporting).
bool ParseInt(std::string_view v, int &out);
bool ParseBool(std::string_view v, bool &out);              // "true" / "false"
bool ParseColor(std::string_view v, Color &out);            // "#AARRGGBB", "#RRGGBB" or "0x..."
bool ParseIntList(std::string_view v, int *out, int count); // "1,2,3,4"

// Splits `a="b" c='d'` into pairs; the value may hold the other quote
// character (`normalimage="file='x.png' dest='0,0,16,16'"`).
bool ParseAttributeList(std::string_view list,
                        std::vector<std::pair<std::string, std::string>> &out);

// An image reference: either a bare file name or the keyed form
// `file='x.png' source='l,t,r,b' dest='l,t,r,b' corner='l,t,r,b' fade='150'`.
// `dest` is relative to the control's rectangle; `source` picks part of the
// file; `corner` keeps the border of that width unscaled; `fade` is the
// opacity out of 255.
struct ImageSpec {
    std::string file;
    std::optional<Rect> source;
    std::optional<Rect> dest;
    Rect corner;
    int fade = 255;
    // Pixels of this colour are left out (bitmaps have no alpha of their own).
    std::optional<Color> mask;

    bool empty() const { return file.empty(); }
};

bool ParseImageSpec(std::string_view v, ImageSpec &out, std::string &error);

} // namespace ui

namespace ui {

// One row of a control class's attribute table. Each class keeps a table of
// its own attributes and hands the others to its base class. The setter is
// given the row's name, so a row spells its attribute once and reports a bad
// value under that name.
template <class T> struct AttrEntry {
    std::string_view name;
    void (*set)(T &control, std::string_view name, std::string_view value, AttrContext &ctx);
};

template <class T, std::size_t N>
bool ApplyFromTable(const AttrEntry<T> (&table)[N], T &control, std::string_view name,
                    std::string_view value, AttrContext &ctx) {
    for (const AttrEntry<T> &e : table) {
        if (e.name == name) {
            e.set(control, e.name, value, ctx);
            return true;
        }
    }
    return false;
}

// The class a pointer to member belongs to: OwnerOf<&CLabelUI::showHtml_> is
// CLabelUI (data members and member functions alike).
template <class P> struct MemberPointerTraits;
template <class T, class M> struct MemberPointerTraits<M T::*> { using Owner = T; };
template <auto Member> using OwnerOf = typename MemberPointerTraits<decltype(Member)>::Owner;

// Rows for the common kinds of attribute, made from the attribute's name and
// the member it sets: a field parsed straight into a data member
// (`IntField<&C::minWidth_>("minwidth")`), or a setter called with the
// parsed value (`BoolSetter<&C::SetVisible>("visible")`). A value that does
// not parse is reported and changes nothing.
template <auto Member> constexpr AttrEntry<OwnerOf<Member>> TextField(std::string_view name) {
    return {name, [](OwnerOf<Member> &c, std::string_view, std::string_view v, AttrContext &) {
                c.*Member = v;
            }};
}

template <auto Member> constexpr AttrEntry<OwnerOf<Member>> IntField(std::string_view name) {
    return {name, [](OwnerOf<Member> &c, std::string_view n, std::string_view v, AttrContext &x) {
                x.Int(n, v, c.*Member);
            }};
}

template <auto Member> constexpr AttrEntry<OwnerOf<Member>> BoolField(std::string_view name) {
    return {name, [](OwnerOf<Member> &c, std::string_view n, std::string_view v, AttrContext &x) {
                x.Bool(n, v, c.*Member);
            }};
}

template <auto Member> constexpr AttrEntry<OwnerOf<Member>> ColourField(std::string_view name) {
    return {name, [](OwnerOf<Member> &c, std::string_view n, std::string_view v, AttrContext &x) {
                x.Colour(n, v, c.*Member);
            }};
}

template <auto Member> constexpr AttrEntry<OwnerOf<Member>> RectField(std::string_view name) {
    return {name, [](OwnerOf<Member> &c, std::string_view n, std::string_view v, AttrContext &x) {
                x.RectValue(n, v, c.*Member);
            }};
}

template <auto Setter> constexpr AttrEntry<OwnerOf<Setter>> IntSetter(std::string_view name) {
    return {name, [](OwnerOf<Setter> &c, std::string_view n, std::string_view v, AttrContext &x) {
                int i;
                if (x.Int(n, v, i))
                    (c.*Setter)(i);
            }};
}

template <auto Setter> constexpr AttrEntry<OwnerOf<Setter>> BoolSetter(std::string_view name) {
    return {name, [](OwnerOf<Setter> &c, std::string_view n, std::string_view v, AttrContext &x) {
                bool b;
                if (x.Bool(n, v, b))
                    (c.*Setter)(b);
            }};
}

} // namespace ui
