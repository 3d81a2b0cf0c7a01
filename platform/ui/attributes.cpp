/*
 * Turns the text of skin attributes into numbers, flags, colours, rectangles and image
 * descriptions. The Parse functions only judge the text, while the AttrContext methods call them
 * and report a failure together with the file and line. Larger values are built from smaller
 * parsers: a rectangle goes through ParseIntList to ParseInt, and a keyed image is split by
 * ParseAttributeList before its values are parsed. On failure the single-value parsers leave their
 * output alone, but the list and image parsers may have filled part of it.
 */
#include "platform/ui/attributes.h"

#include <charconv>
#include <cstdio>

namespace ui {

std::string Diagnostic::ToString() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

void AttrContext::Report(std::string message) {
    Diagnostic d{file_, line_, std::move(message)};
    // The sink is borrowed, not owned, so the vector must live as long as reports are made through
    // this context.
    if (sink_)
        sink_->push_back(std::move(d));
    else
        std::fprintf(stderr, "%s\n", d.ToString().c_str());
}

void AttrContext::ReportBad(std::string_view attr, std::string_view value,
                            std::string_view expected) {
    Report("attribute '" + std::string(attr) + "': '" + std::string(value) + "' is not " +
           std::string(expected));
}

void AttrContext::ReportUnknown(std::string_view cls, std::string_view attr) {
    Report("unknown attribute '" + std::string(attr) + "' on " + std::string(cls));
}

bool AttrContext::Int(std::string_view attr, std::string_view v, int &out) {
    if (ParseInt(v, out))
        return true;
    ReportBad(attr, v, "an integer");
    return false;
}

bool AttrContext::Bool(std::string_view attr, std::string_view v, bool &out) {
    if (ParseBool(v, out))
        return true;
    ReportBad(attr, v, "true or false");
    return false;
}

bool AttrContext::Colour(std::string_view attr, std::string_view v, Color &out) {
    if (ParseColor(v, out))
        return true;
    ReportBad(attr, v, "a colour #AARRGGBB");
    return false;
}

bool AttrContext::RectValue(std::string_view attr, std::string_view v, Rect &out) {
    // Parsed into a local array because ParseIntList can store some numbers before it fails. `out`
    // changes only when all four are good.
    int n[4];
    if (!ParseIntList(v, n, 4)) {
        ReportBad(attr, v, "four integers l,t,r,b");
        return false;
    }
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

bool AttrContext::SizeValue(std::string_view attr, std::string_view v, Size &out) {
    int n[2];
    if (!ParseIntList(v, n, 2)) {
        ReportBad(attr, v, "two integers cx,cy");
        return false;
    }
    out = {n[0], n[1]};
    return true;
}

namespace {

// Narrows the view without copying, so the result depends on the caller's text staying alive. Line
// breaks are not trimmed and make a number invalid.
std::string_view Trim(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

} // namespace

bool ParseInt(std::string_view v, int &out) {
    v = Trim(v);
    if (v.empty())
        return false;
    int value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // An overflow shows in `ec`. The end check rejects trailing text: "12px" stops after 12 and
    // fails. from_chars accepts "-5" but not "+5".
    if (ec != std::errc() || end != v.data() + v.size())
        return false;
    out = value;
    return true;
}

bool ParseBool(std::string_view v, bool &out) {
    v = Trim(v);
    if (v == "true") {
        out = true;
        return true;
    }
    if (v == "false") {
        out = false;
        return true;
    }
    return false;
}

bool ParseColor(std::string_view v, Color &out) {
    v = Trim(v);
    if (v.starts_with("#"))
        v.remove_prefix(1);
    else if (v.starts_with("0x") || v.starts_with("0X"))
        v.remove_prefix(2);
    else
        return false;
    if (v.size() != 8 && v.size() != 6)
        return false;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value, 16);
    if (ec != std::errc() || end != v.data() + v.size())
        return false;
    // Six digits carry no alpha and are made opaque: "#336699" gives 0xff336699. Eight digits are
    // used as they are, even with an alpha of 0.
    out = v.size() == 6 ? (0xff000000u | value) : value;
    return true;
}

bool ParseIntList(std::string_view v, int *out, int count) {
    for (int i = 0; i < count; ++i) {
        auto comma = v.find(',');
        bool last = i == count - 1;
        // Every number but the last needs a comma after it, and the last must have none. With a
        // count of 4, "1,2,3" fails at the third number and "1,2,3,4,5" at the fourth.
        if (last != (comma == std::string_view::npos))
            return false;
        if (!ParseInt(v.substr(0, comma), out[i]))
            return false;
        if (!last)
            v.remove_prefix(comma + 1);
    }
    return true;
}

bool ParseAttributeList(std::string_view list,
                        std::vector<std::pair<std::string, std::string>> &out) {
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < list.size() &&
               (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r'))
            ++i;
    };
    for (;;) {
        skipSpace();
        // The only successful way out, so an empty list is valid and adds no pairs. After a
        // failure, the pairs read so far stay in `out`.
        if (i >= list.size())
            return true;
        std::size_t nameStart = i;
        while (i < list.size() && list[i] != '=' && list[i] != ' ')
            ++i;
        std::string name(list.substr(nameStart, i - nameStart));
        skipSpace();
        if (name.empty() || i >= list.size() || list[i] != '=')
            return false;
        ++i;
        skipSpace();
        if (i >= list.size() || (list[i] != '"' && list[i] != '\''))
            return false;
        char quote = list[i++];
        // The value ends at the next quote of the kind that opened it. There is no escape, so a
        // value cannot contain its own quote character.
        auto close = list.find(quote, i);
        if (close == std::string_view::npos)
            return false;
        out.emplace_back(std::move(name), std::string(list.substr(i, close - i)));
        i = close + 1;
    }
}

namespace {

// Reads the keyed image form: key='value' pairs.
bool ParseImageKeys(std::string_view v, ImageSpec &out, std::string &error) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!ParseAttributeList(v, pairs)) {
        error = "malformed image description";
        return false;
    }
    // Pairs are applied in order, so a key given twice keeps its last value.
    for (auto &[key, value] : pairs) {
        int n[4];
        if (key == "file" || key == "res") {
            out.file = value;
        } else if (key == "source" || key == "dest" || key == "corner") {
            if (!ParseIntList(value, n, 4)) {
                error = "image " + key + " '" + value + "' is not four integers";
                return false;
            }
            Rect r{n[0], n[1], n[2], n[3]};
            if (key == "source")
                out.source = r;
            else if (key == "dest")
                out.dest = r;
            else
                out.corner = r;
        } else if (key == "fade") {
            // The range is tested only after a successful parse, because a failed one leaves n[0]
            // unset.
            if (!ParseInt(value, n[0]) || n[0] < 0 || n[0] > 255) {
                error = "image fade '" + value + "' is not 0 to 255";
                return false;
            }
            out.fade = n[0];
        } else if (key == "mask") {
            Color c;
            if (!ParseColor(value, c)) {
                error = "image mask '" + value + "' is not a colour";
                return false;
            }
            out.mask = c;
        } else {
            error = "unknown image key '" + key + "'";
            return false;
        }
    }
    // Catches a missing file key as well as one with an empty value.
    if (out.file.empty()) {
        error = "image description without file";
        return false;
    }
    return true;
}

} // namespace

bool ParseImageSpec(std::string_view v, ImageSpec &out, std::string &error) {
    // Cleared first so that nothing remains from an earlier description. Empty text therefore
    // succeeds and means no image.
    out = ImageSpec{};
    v = Trim(v);
    if (v.empty())
        return true;
    // An equals sign anywhere selects the keyed form, so a bare file name cannot contain one.
    if (v.find('=') == std::string_view::npos) {
        out.file = std::string(v);
        return true;
    }
    return ParseImageKeys(v, out, error);
}

} // namespace ui
