// fs_config_get and fs_config_set: one key of the configuration file read,
// or set / removed while the rest of the file stays byte for byte.
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api.h"
#include "config_parse.h"
#include "fs.h"
#include "fs_format.h"
#include "host.h"
#include "lockfile.h"
#include "vault.h"

namespace {

// The results used inside this file. SET_NOTHING_SET covers two refusals: removing a key that is
// absent, and setting or removing one that occurs more than once.
enum set_result {
    SET_OK = FS_CONFIG_OK,
    SET_INVALID_KEY = FS_CONFIG_INVALID_KEY,
    SET_NO_SECTION_OR_NAME = FS_CONFIG_NO_SECTION_OR_NAME,
    SET_BAD_FILE = FS_CONFIG_CANNOT_READ,
    SET_NO_WRITE = FS_CONFIG_CANNOT_WRITE,
    SET_NOTHING_SET = FS_CONFIG_NOTHING_OR_SEVERAL,
    SET_NO_LOCK = FS_CONFIG_NO_LOCK
};

// Reads a whole file; -1 with errno.
int read_file(const std::string &path, std::string *out) {
    fd_holder fd(host_open_read(path.c_str()));
    if (fd.fd < 0)
        return -1;
    out->clear();
    char buf[8192];
    for (;;) {
        ssize_t n = host.read(fd.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            return 0;
        out->append(buf, static_cast<size_t>(n));
    }
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_keychar(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '-';
}

// A key split for setting: the canonical form for matching and the length
// of its section part.
struct config_key {
    std::string original;
    std::string canonical;
    size_t base_len = 0;
};

// Lower-cases section and entry name into canonical and keeps the subsection, so that it compares
// equal to the full keys the parser builds. "Core.Sub.Name" gives base_len 8 and canonical
// "core.Sub.name". On an error out is partly filled and must not be used.
int parse_key(const char *key, config_key *out) {
    const char *last_dot = strrchr(key, '.');
    if (!last_dot || key[0] == '.' || !last_dot[1])
        return SET_NO_SECTION_OR_NAME;
    size_t base_len = static_cast<size_t>(last_dot - key);
    out->original = key;
    out->canonical.clear();
    bool dot = false;
    for (size_t i = 0; key[i]; i++) {
        char c = key[i];
        if (c == '.')
            dot = true;
        // The subsection, between the first and the last dot, is kept as is.
        if (!dot || i > base_len) {
            // The name starts at base_len + 1 and must begin with a letter, because the parser
            // starts an entry only there.
            if (!is_keychar(c) || (i == base_len + 1 && !is_alpha(c)))
                return SET_INVALID_KEY;
            if (c >= 'A' && c <= 'Z')
                c += 32;
        } else if (c == '\n') {
            return SET_INVALID_KEY;
        }
        out->canonical += c;
    }
    out->base_len = base_len;
    return SET_OK;
}

std::string section_header(const config_key &k) {
    const std::string &key = k.original;
    size_t dot = key.find('.');
    // With a single dot the first dot is the last: "core.name" has both at 4 and gives [core],
    // while "core.Sub.name" has 4 and 8 and gives [core "Sub"].
    if (dot >= k.base_len)
        return "[" + key.substr(0, k.base_len) + "]\n";
    std::string s = "[" + key.substr(0, dot) + " \"";
    for (size_t i = dot + 1; i < k.base_len; i++) {
        // The parser drops a backslash here and takes the next character as it is, so these two
        // survive the round trip.
        if (key[i] == '"' || key[i] == '\\')
            s += '\\';
        s += key[i];
    }
    return s + "\"]\n";
}

std::string entry_line(const config_key &k, const char *value) {
    size_t n = strlen(value);
    // Unquoted, the parser drops spaces at both ends and reads ';' or '#' as the start of a
    // comment. n is tested first because an empty value has no last character.
    bool quote = n && (value[0] == ' ' || value[n - 1] == ' ');
    if (strpbrk(value, ";#"))
        quote = true;
    std::string s = "\t" + k.original.substr(k.base_len + 1) + " = " + (quote ? "\"" : "");
    for (size_t i = 0; i < n; i++) {
        // A raw line end would finish the entry, and a raw unquoted tab would not read back as a
        // tab.
        switch (value[i]) {
        case '\n':
            s += "\\n";
            break;
        case '\t':
            s += "\\t";
            break;
        case '"':
        case '\\':
            s += '\\';
            s += value[i];
            break;
        default:
            s += value[i];
        }
    }
    return s + (quote ? "\"" : "") + "\n";
}

struct event_record {
    config_event type;
    size_t begin, end;
    bool keys_section;
};

// What the parse of the old file tells about the key being set.
struct key_scan {
    const config_key *key;
    std::vector<event_record> events;
    std::vector<size_t> seen; // occurrences, then the insertion position
    size_t seen_nr = 0;       // how many of `seen` are occurrences
    bool key_seen = false, section_seen = false, in_keys_section = false;

    // The slot just past the occurrences holds the insertion position. Each call overwrites it, so
    // the last suitable place wins and recorded occurrences stay untouched.
    void set_insertion(size_t at) {
        seen.resize(seen_nr + 1);
        seen[seen_nr] = at;
    }

    int on_event(config_event type, size_t begin, size_t end, const std::string &prefix,
                 bool quoted) {
        event_record rec{type, begin, end, false};
        if (type == config_event::section) {
            size_t base = key->base_len;
            std::string_view header(prefix.data(), prefix.size() - 1);
            // A quoted subsection must match case for case, while an unquoted header is compared
            // without regard to case.
            bool match = header.size() == base &&
                         (quoted ? header == std::string_view(key->canonical).substr(0, base)
                                 : strncasecmp(header.data(), key->canonical.data(), base) == 0);
            rec.keys_section = in_keys_section = match;
            if (match) {
                section_seen = true;
                set_insertion(events.size());
            }
        }
        events.push_back(rec);
        return 0;
    }

    // The parser calls this before it reports the entry's own event, so events.size() is the index
    // that event will get. Until the key is found, each entry of its section moves the insertion
    // position; a match turns that position into the first occurrence by raising seen_nr.
    int on_entry(const std::string &full_key) {
        bool match = full_key == key->canonical;
        if (key_seen) {
            if (match) {
                seen.resize(seen_nr + 1);
                seen[seen_nr++] = events.size();
            }
        } else if (in_keys_section) {
            set_insertion(events.size());
            section_seen = true;
            if (match) {
                seen_nr++;
                key_seen = true;
            }
        }
        return 0;
    }

    // Widens the removal of a section's only entry to the whole section
    // when no comment is inside or around it.
    void widen_to_section(size_t *begin, size_t *end, const std::string &text) const {
        // Walks back from the entry, then forward, and changes begin and end only if neither walk
        // gives up. For "[x]\n\ty = 1\n[a]\n\tb = 2\n[c]\n" and key a.b, the walk back stops at y,
        // so the removal starts at byte 11; the walk forward stops at [c], so it ends at byte 22.
        size_t at = seen[0];
        size_t i;
        bool header_seen = false;
        for (i = at; i > 0; i--) {
            const event_record &e = events[i - 1];
            if (e.type == config_event::comment)
                return;
            if (e.type == config_event::entry) {
                if (!header_seen)
                    return; // not the section's first entry
                break;
            }
            if (e.type == config_event::section) {
                if (!e.keys_section)
                    break;
                header_seen = true;
            }
        }
        size_t from = events[i].begin;
        for (i = at + 1; i < events.size(); i++) {
            const event_record &e = events[i];
            if (e.type == config_event::comment)
                return;
            if (e.type == config_event::section) {
                if (e.keys_section)
                    continue;
                break;
            }
            if (e.type == config_event::entry)
                return; // another entry in the section
        }
        *begin = from;
        *end = i < events.size() ? events[i].begin : events.back().end;
        (void)text;
    }
};

int write_text(lock_file *lk, std::string_view s) {
    return s.empty() ? 0 : write_all(lk->fd, s.data(), s.size());
}

int set_in_new_file(lock_file *lk, const config_key &key, const char *value) {
    if (write_text(lk, section_header(key)) < 0 || write_text(lk, entry_line(key, value)) < 0 ||
        lock_commit(lk) < 0)
        return SET_NO_WRITE;
    return SET_OK;
}

// Finds the byte range to replace, then writes the text before it, the new entry and the text
// after it to the lock file. Every failure on the way returns without committing.
int set_in_file(lock_file *lk, const std::string &path, const std::string &text,
                const config_key &key, const char *value) {
    key_scan scan;
    scan.key = &key;
    config_parser_hooks hooks;
    hooks.event = [&](config_event t, size_t b, size_t e, const std::string &prefix, bool quoted) {
        return scan.on_event(t, b, e, prefix, quoted);
    };
    hooks.entry = [&](const std::string &k, const std::optional<std::string> &) {
        return scan.on_entry(k);
    };
    if (config_parse(text, hooks) < 0)
        return SET_BAD_FILE;

    // Checked before anything is written: removing needs an occurrence, and several are refused
    // for setting as well.
    if ((scan.seen_nr == 0 && !value) || scan.seen_nr > 1)
        return SET_NOTHING_SET;

    struct stat st;
    if (host.stat(path.c_str(), &st) < 0)
        return SET_BAD_FILE;
    // The new text is written to the lock file, so it takes over the old file's permission bits
    // first.
    if (host.chmod(lk->lock_path.c_str(), st.st_mode & 07777) < 0)
        return SET_NO_WRITE;

    // No occurrence: the insertion position becomes the one place to work on. It is in the key's
    // section if there is one, otherwise at the last event of the file.
    if (scan.seen_nr == 0) {
        if (!scan.section_seen) // neither key nor section: after the last event
            scan.seen.assign(1, scan.events.empty() ? 0 : scan.events.size() - 1);
        scan.seen_nr = 1;
    }
    // An empty file reports no event, yet the loop below reads events[0].
    if (scan.events.empty())
        scan.events.push_back({config_event::none, 0, 0, false});

    size_t copy_begin = 0;
    for (size_t i = 0; i < scan.seen_nr; i++) {
        const event_record &e = scan.events[scan.seen[i]];
        size_t copy_end, replace_end;
        if (!scan.key_seen) {
            // The event of "[a]" ends at byte 3, so in "[a]\n" copy_end moves on to 4. An entry's
            // event already covers its line end.
            copy_end = e.end;
            // Insert after the line end that closes the section header.
            if (copy_end > 0 && copy_end < text.size() && text[copy_end - 1] != '\n' &&
                text[copy_end] == '\n')
                copy_end++;
            replace_end = copy_end;
        } else {
            // The old entry is cut out. In "[a]\n\tb = 1\n" its event is bytes 5 to 11; dropping
            // the tab moves copy_end to 4, as entry_line writes its own.
            copy_end = e.begin;
            replace_end = e.end;
            if (!value)
                scan.widen_to_section(&copy_end, &replace_end, text);
            while (copy_end > 0 && (text[copy_end - 1] == ' ' || text[copy_end - 1] == '\t' ||
                                    text[copy_end - 1] == '\r'))
                copy_end--;
        }
        if (copy_end > copy_begin) {
            if (write_text(lk, std::string_view(text).substr(copy_begin, copy_end - copy_begin)) <
                0)
                return SET_NO_WRITE;
            // The old text may lack a final line end, or the entry may share the header's line;
            // what follows must start on its own line.
            if (text[copy_end - 1] != '\n' && write_text(lk, "\n") < 0)
                return SET_NO_WRITE;
        }
        copy_begin = replace_end;
    }
    if (value) {
        if (!scan.section_seen && write_text(lk, section_header(key)) < 0)
            return SET_NO_WRITE;
        if (write_text(lk, entry_line(key, value)) < 0)
            return SET_NO_WRITE;
    }
    if (copy_begin < text.size() && write_text(lk, std::string_view(text).substr(copy_begin)) < 0)
        return SET_NO_WRITE;
    if (lock_commit(lk) < 0)
        return SET_NO_WRITE;
    return SET_OK;
}

// A lock file found while this program holds the vault's writer lock was
// left by a writer that was cut off (every writer of ours holds that lock):
// it is removed and the lock taken again.
bool retake_stale_lock(lock_file *lk, const std::string &path) {
    // Without the vault's writer lock the lock file may belong to a writer still at work.
    if (!vault.lock_exclusive)
        return false;
    std::string stale = path + lock_suffix;
    if (host.unlink(stale.c_str()) < 0 && errno != ENOENT)
        return false;
    return lock_create(lk, path) == 0;
}

} // namespace

extern "C" char *fs_config_get(const char *key) {
    if (require_mounted() < 0 || !key) {
        if (key == nullptr)
            errno = EINVAL;
        return nullptr;
    }
    try {
        std::string text;
        if (read_file(vault_file(vault.config_name), &text) < 0)
            return nullptr;
        std::optional<std::string> result;
        config_parser_hooks hooks;
        hooks.entry = [&](const std::string &k, const std::optional<std::string> &v) {
            // The key is compared as given, so section and entry name must be passed in lower
            // case. A last occurrence without a value empties result, which ends in ENOENT.
            if (k == key)
                result = v; // the last occurrence wins
            return 0;
        };
        // The result needs no test: the hook always returns 0, and after a syntax error the
        // entries read before it count.
        config_parse(text, hooks);
        if (!result) {
            errno = ENOENT;
            return nullptr;
        }
        // The caller owns this copy, allocated with malloc.
        char *s = strdup(result->c_str());
        if (!s)
            errno = ENOMEM;
        return s;
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return nullptr;
    }
}

extern "C" int fs_config_set(const char *key, const char *value) {
    return api_call([&] {
        if (!key)
            return static_cast<int>(SET_NO_SECTION_OR_NAME);
        config_key k;
        int r = parse_key(key, &k);
        if (r != SET_OK)
            return r;
        std::string path = vault_file(vault.config_name);
        lock_file lk;
        // The lock is taken before the file is read, so that no other holder of it changes the
        // file between reading and committing.
        if (lock_create(&lk, path) < 0 && !(errno == EEXIST && retake_stale_lock(&lk, path)))
            return static_cast<int>(SET_NO_LOCK);
        std::string text;
        // A missing file counts as empty when setting; there is nothing to remove from it.
        if (read_file(path, &text) < 0) {
            if (errno != ENOENT)
                return static_cast<int>(SET_BAD_FILE);
            if (!value)
                return static_cast<int>(SET_NOTHING_SET);
            return set_in_new_file(&lk, k, value);
        }
        return set_in_file(&lk, path, text, k, value);
    });
}
