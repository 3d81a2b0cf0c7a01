/*
 * Reads the configuration text in one pass, character by character, and reports what it finds
 * through two hooks. The main loop looks at the first character of each piece, closes the piece
 * before it with an event, and hands headers and entries to their own readers. They share the read
 * position and the name built so far, which keeps the section's prefix between entries. An entry's
 * hook runs before the event for that entry, and a caller that matches the two depends on this
 * order.
 */
#include "config_parse.h"

namespace {

bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_keychar(int c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '-';
}
bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\r';
}
char to_lower(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

class parser {
  public:
    parser(std::string_view text, const config_parser_hooks &hooks) : text_(text), hooks_(hooks) {}

    int run() {
        static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
        size_t bom_pos = 0;
        bool comment = false;
        for (;;) {
            int c = next();
            if (bom_pos < 3) {
                if (c == bom[bom_pos]) {
                    bom_pos++;
                    continue;
                }
                if (bom_pos > 0)
                    break; // a partial mark
                bom_pos = 3;
            }
            if (c == '\n') {
                if (eof_)
                    return event(config_event::eof);
                if (event(config_event::whitespace) < 0)
                    return -1;
                comment = false;
                continue;
            }
            if (comment)
                continue;
            if (is_blank(c)) {
                if (event(config_event::whitespace) < 0)
                    return -1;
                continue;
            }
            if (c == '#' || c == ';') {
                if (event(config_event::comment) < 0)
                    return -1;
                comment = true;
                continue;
            }
            if (c == '[') {
                if (event(config_event::section) < 0)
                    return -1;
                var_.clear();
                if (section_header() < 0)
                    break;
                // The prefix with its '.' stays in var_ up to base_len_; each entry cuts var_ back
                // to it before adding its name. After "[core]" base_len_ is 5, and name "x" gives
                // "core.x".
                var_ += '.';
                base_len_ = var_.size();
                continue;
            }
            if (!is_alpha(c))
                break;
            if (event(config_event::entry) < 0)
                return -1;
            var_.resize(base_len_);
            var_ += to_lower(c);
            int r = entry();
            if (r == -2)
                return -1; // the handler failed
            if (r < 0)
                break;
        }
        // Reports the last piece begun, up to the last character read, and still returns 0: only a
        // failing hook makes the parse fail.
        return event(config_event::error) < 0 ? -1 : 0;
    }

  private:
    std::string_view text_;
    const config_parser_hooks &hooks_;
    size_t pos_ = 0;
    bool eof_ = false;
    std::string var_;
    size_t base_len_ = 0;
    bool quoted_ = false;
    config_event prev_type_ = config_event::none;
    size_t prev_offset_ = 0;

    // At the end it returns a line end without advancing, so the last entry closes like any other;
    // eof_ tells it from a real one.
    int next() {
        if (pos_ >= text_.size()) {
            eof_ = true;
            return '\n';
        }
        int c = static_cast<unsigned char>(text_[pos_++]);
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
            c = static_cast<unsigned char>(text_[pos_++]);
        return c;
    }

    // Events are reported when the next one starts; the current character
    // is the first of the new event (at the end, the end of the file).
    int event(config_event type) {
        // One run of blanks and line ends stays a single event: in "[a]\n\tb" bytes 3 and 4 form
        // one.
        if (type == config_event::whitespace && prev_type_ == type)
            return 0;
        // next() has already moved past the first character of the new event, hence the 1; at the
        // end it has not moved.
        size_t offset = type == config_event::eof ? pos_ : pos_ - 1;
        // var_ and quoted_ are those of the moment the next event starts, so a section's event
        // carries its complete header, the '.' included.
        if (prev_type_ != config_event::none && hooks_.event &&
            hooks_.event(prev_type_, prev_offset_, offset, var_, quoted_) < 0)
            return -1;
        prev_type_ = type;
        prev_offset_ = offset;
        return 0;
    }

    int section_header() {
        quoted_ = false;
        for (;;) {
            int c = next();
            if (eof_)
                return -1;
            if (c == ']')
                return var_.empty() ? -1 : 0;
            // A blank inside the brackets may only lead to a quoted subsection; [core ] is an
            // error.
            if (is_blank(c))
                return quoted_subsection(c);
            if (!is_keychar(c) && c != '.')
                return -1;
            var_ += to_lower(c);
        }
    }

    int quoted_subsection(int c) {
        quoted_ = true;
        if (var_.empty())
            return -1;
        do {
            if (c == '\n')
                return -1;
            c = next();
        } while (is_blank(c));
        if (c != '"')
            return -1;
        var_ += '.';
        for (;;) {
            c = next();
            if (c == '\n')
                return -1;
            if (c == '"')
                break;
            // A backslash makes the next character literal, here without the value escapes: "\n"
            // gives an n.
            if (c == '\\') {
                c = next();
                if (c == '\n')
                    return -1;
            }
            var_ += static_cast<char>(c);
        }
        return next() == ']' ? 0 : -1;
    }

    // -1 syntax error, -2 the handler failed.
    int entry() {
        int c;
        for (;;) {
            c = next();
            if (eof_ || !is_keychar(c))
                break;
            var_ += to_lower(c);
        }
        while (c == ' ' || c == '\t')
            c = next();
        std::optional<std::string> value;
        // A bare name leaves value empty, which differs from "name =", whose value is an empty
        // string.
        if (c != '\n') {
            if (c != '=')
                return -1;
            value.emplace();
            if (parse_value(&*value) < 0)
                return -1;
        }
        if (hooks_.entry && hooks_.entry(var_, value) < 0)
            return -2;
        return 0;
    }

    // Blanks are only counted until another character follows, so those at the end are dropped and
    // a tab inside turns into a space: a, two blanks, b, one blank gives "a  b". Quoted parts can
    // stand anywhere in the value, and blanks inside them are kept as they are.
    int parse_value(std::string *out) {
        bool quote = false, comment = false;
        size_t spaces = 0;
        for (;;) {
            int c = next();
            if (c == '\n')
                return quote ? -1 : 0;
            if (comment)
                continue;
            if (is_blank(c) && !quote) {
                if (!out->empty())
                    spaces++;
                continue;
            }
            if (!quote && (c == ';' || c == '#')) {
                comment = true;
                continue;
            }
            out->append(spaces, ' ');
            spaces = 0;
            if (c == '\\') {
                c = next();
                switch (c) {
                case '\n':
                    continue; // a continued line
                case 't':
                    c = '\t';
                    break;
                case 'b':
                    c = '\b';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case '\\':
                case '"':
                    break;
                default:
                    // An unknown escape ends the parse before this entry is reported.
                    return -1;
                }
                *out += static_cast<char>(c);
                continue;
            }
            if (c == '"') {
                quote = !quote;
                continue;
            }
            *out += static_cast<char>(c);
        }
    }
};

} // namespace

int config_parse(std::string_view text, const config_parser_hooks &hooks) {
    return parser(text, hooks).run();
}
