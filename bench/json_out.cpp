// Writing the report as JSON with a small writer of our own.
#include "json_out.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "table.h"

namespace {

// Builds the whole report as one JSON object in memory and writes it to the file at the end. The
// writers for rows, scaling, memory and targets share one output stream, and json_list puts in the
// brackets and commas. Nesting follows C++ scope: a list closes when its object is destroyed, so
// an inner list has to end before its parent writes another member. Strings go through quoted and
// floating-point values through number.
std::string quoted(const std::string &s) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as below 0x20; they are copied
    // unchanged.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string number(double v) {
    // JSON has no literal for infinity or NaN.
    if (!std::isfinite(v))
        return "null";
    char buf[32];
    // Six significant digits: 1234567.0 is written as 1.23457e+06. Byte and file counts bypass
    // this function and stay exact.
    snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Members separated by commas, inside braces or brackets.
class json_list {
  public:
    json_list(std::ostream &out, char open) : out_(out), close_(open == '{' ? '}' : ']') {
        out_ << open;
    }
    ~json_list() { out_ << close_; }
    // Writes the comma due before this member, none before the first, and returns the stream; the
    // caller must then write exactly one value to it.
    std::ostream &item() {
        out_ << (first_ ? "" : ",");
        first_ = false;
        return out_;
    }
    std::ostream &key(const std::string &k) { return item() << quoted(k) << ":"; }

  private:
    std::ostream &out_;
    char close_;
    bool first_ = true;
};

void write_row(std::ostream &out, const bench_report &rep, const measurement &r) {
    json_list o(out, '{');
    o.key("kind") << quoted(r.kind);
    o.key("op") << quoted(r.op);
    o.key("method") << quoted(r.method);
    o.key("ok") << (r.ok ? "true" : "false");
    o.key("bytes") << r.bytes;
    o.key("files") << r.files;
    o.key("seconds") << number(r.seconds);
    o.key("mbps") << number(r.mbps());
    // A negative peak means there is no figure, so it becomes null; zero is still written as a
    // number.
    o.key("peak_rss_kib") << (r.peak_rss_kib >= 0 ? std::to_string(r.peak_rss_kib) : "null");
    o.key("stored_bytes") << (r.stored ? std::to_string(r.stored) : "null");
    o.key("note") << quoted(r.note);
    // The key is written before the constructor opens the brace. Being declared after o, ratios is
    // destroyed first, so its brace closes inside the row's.
    json_list ratios(o.key("ratios"), '{');
    for (const char *m : ratio_methods) {
        double x = rep.ratio(r, m);
        // A ratio that isn't positive is left out rather than written as null, as is the row's
        // comparison with its own method.
        if (x > 0 && r.method != m)
            ratios.key(m) << number(x);
    }
}

void write_adds(std::ostream &out, const std::vector<scale_point> &points) {
    json_list adds(out, '[');
    for (const scale_point &p : points) {
        json_list a(adds.item(), '{');
        a.key("files") << p.files;
        a.key("seconds") << number(p.seconds);
        a.key("seconds_per_file") << number(p.per_file());
    }
}

void write_scaling(std::ostream &out, const scaling_result &s) {
    json_list o(out, '{');
    o.key("ok") << (s.ok ? "true" : "false");
    o.key("note") << quoted(s.note);
    write_adds(o.key("adds"), s.adds);
    write_adds(o.key("batched_adds"), s.batched_adds);
    o.key("listed_entries") << s.listed;
    o.key("list_seconds") << number(s.list_seconds);
    o.key("depth") << s.depth;
    o.key("deep_lookup_seconds") << number(s.deep_lookup_seconds);
    o.key("root_lookup_seconds") << number(s.shallow_lookup_seconds);
    o.key("pane_ok") << (s.pane_ok ? "true" : "false");
    o.key("pane_note") << quoted(s.pane_note);
    o.key("pane_entries") << s.pane_entries;
    o.key("pane_open_seconds") << number(s.pane_open_seconds);
    o.key("pane_ls_seconds") << number(s.pane_ls_seconds);
}

void write_memory(std::ostream &out, const memory_result &m) {
    json_list o(out, '{');
    o.key("op") << quoted(m.op);
    o.key("ok") << (m.ok ? "true" : "false");
    o.key("bytes") << m.bytes;
    o.key("seconds") << number(m.seconds);
    o.key("peak_rss_kib") << m.peak_kib;
    o.key("note") << quoted(m.note);
}

void write_target(std::ostream &out, const target_result &t) {
    json_list o(out, '{');
    o.key("target") << quoted(t.text);
    o.key("need") << quoted(t.need);
    for (const target_result::verdict &v : t.verdicts) {
        json_list m(o.key(v.method), '{');
        m.key("measured") << (v.measured ? "true" : "false");
        // Readers must check measured first: value and pass exist only when it is true, why only
        // when it is false.
        if (v.measured) {
            m.key("value") << number(v.value);
            m.key("pass") << (v.pass ? "true" : "false");
        } else {
            m.key("why") << quoted(v.why);
        }
    }
}

} // namespace

bool write_json(const bench_report &rep, const std::string &path) {
    std::ostringstream out;
    {
        json_list top(out, '{');
        {
            // The inner blocks in this function close each list before top gets its next key;
            // without them the following key would land inside the list still open.
            json_list facts(top.key("facts"), '{');
            for (const auto &f : rep.facts)
                facts.key(f.first) << quoted(f.second);
        }
        {
            json_list rows(top.key("rows"), '[');
            for (const measurement &r : rep.rows)
                write_row(rows.item(), rep, r);
        }
        if (rep.scaling.ran)
            write_scaling(top.key("scaling"), rep.scaling);
        {
            json_list mem(top.key("memory"), '[');
            for (const memory_result &m : rep.memory)
                write_memory(mem.item(), m);
        }
        {
            json_list targets(top.key("targets"), '[');
            for (const target_result &t : rep.targets)
                write_target(targets.item(), t);
        }
        // Needs no block of its own: as the last member it is destroyed just before top.
        json_list notes(top.key("notes"), '[');
        for (const std::string &n : rep.notes)
            notes.item() << quoted(n);
    }
    out << "\n";
    std::ofstream file(path);
    file << out.str();
    // A failed open or write leaves the stream in a failed state, so checking once after the flush
    // covers both.
    return bool(file.flush());
}
