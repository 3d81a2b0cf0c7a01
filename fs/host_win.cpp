/*
 * Converts paths, file times and error codes between Windows forms and those of the host table,
 * and tests names for the hidden rule. Nothing here calls the system or keeps state between calls.
 * Error numbers come from win_errno rather than the platform's <cerrno>, so results are the same
 * wherever this is built.
 */
#include "host_win.h"

#include <cstring>
#include <string_view>

#include "text/utf8.h"

int win_utf8_to_utf16(const char *utf8, std::u16string *out, int *err) {
    static const char hex[] = "0123456789abcdef";
    const std::string_view text(utf8);
    out->clear();
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t n = utf8::sequence_at(text, i, &cp);
        if (n == 0) {
            // A stray 0x85 becomes the two units '8' and '5', a stray 0xE9 the single unit 0x00E9.
            // Just one byte is consumed, so decoding resumes at the next.
            if (c >= 0x80 && c <= 0x9F) {
                out->push_back(static_cast<char16_t>(hex[c >> 4]));
                out->push_back(static_cast<char16_t>(hex[c & 15]));
            } else {
                out->push_back(static_cast<char16_t>(c));
            }
            i++;
        } else if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            i += n;
        } else {
            out->push_back(static_cast<char16_t>(cp));
            i += n;
        }
        // 259 units still fit beside the terminator, the 260th fails. On failure out keeps the
        // part converted so far.
        if (out->size() + 1 > win_max_path_units) {
            *err = win_errno::ENAMETOOLONG_;
            return -1;
        }
    }
    return 0;
}

bool win_is_hidden_name(const char *path) {
    // A separator at the very end starts no component, so "a/.b/" is judged by ".b/" and counts as
    // hidden.
    const char *last = path;
    for (const char *p = path; *p; p++)
        if ((*p == '/' || *p == '\\') && p[1])
            last = p + 1;
    return last[0] == '.';
}

void win_filetime_to_unix(uint64_t filetime, int64_t *sec, long *nsec) {
    constexpr uint64_t epoch_offset = 116444736000000000ULL;
    // Shifts the start from 1601 to 1970, still in 100 ns units: a remainder of 10000005 gives 1
    // second and 500 nanoseconds.
    int64_t t = static_cast<int64_t>(filetime - epoch_offset);
    *sec = t / 10000000;
    *nsec = static_cast<long>(t % 10000000) * 100;
}

namespace {
struct error_row {
    int err;
    unsigned long codes[16]; // zero-terminated list
};
struct error_range {
    int err;
    unsigned long first, last;
};

using namespace win_errno;
// The first matching row wins, so a code should stand in one row only.
const error_row error_table[] = {
    {EPERM_, {86}},
    {ENOENT_, {2, 3, 161, 999}},
    {EINTR_, {995, 996}},
    {EIO_, {22, 23, 25, 29, 30, 31, 107, 110, 113, 114, 1011, 1012, 1013, 1117}},
    {ENXIO_, {119, 1785}},
    {E2BIG_, {208}},
    {ENOEXEC_, {11, 191, 192, 193}},
    {EBADF_, {6}},
    {ECHILD_, {128}},
    {EAGAIN_, {21, 89}},
    {ENOMEM_, {8, 14, 122, 1001}},
    {EACCES_, {5, 12, 16, 32, 33, 82, 1313, 1314}},
    {EFAULT_, {9, 487, 998}},
    {EBUSY_, {85, 108, 142, 148, 170, 212, 231, 2401, 2404}},
    {EEXIST_, {80, 183}},
    {EXDEV_, {17}},
    {ENODEV_, {15, 20, 55, 1005, 1006, 1200}},
    {EINVAL_, {13, 24, 87, 123, 203, 209, 267, 1004, 1132, 1307, 1308, 1332, 2202}},
    {ENFILE_, {36}},
    {EMFILE_, {4, 214}},
    {ENOSPC_, {39, 112}},
    {ESPIPE_, {131, 132}},
    {EROFS_, {19}},
    {EPIPE_, {109, 230, 232, 233, 234, 535, 536}},
    {ERANGE_, {534}},
    {ENAMETOOLONG_, {111, 206}},
    {ENOTEMPTY_, {145}},
};
// Both ends are included, and these are searched after the table.
const error_range error_ranges[] = {{EACCES_, 1326, 1331}};
} // namespace

int win_errno_from_win32(unsigned long code) {
    if (code == 0)
        return ENOSYS_;
    for (const auto &row : error_table)
        for (unsigned long c : row.codes) {
            if (c == 0)
                break;
            if (c == code)
                return row.err;
        }
    for (const auto &r : error_ranges)
        if (code >= r.first && code <= r.last)
            return r.err;
    return ENOSYS_;
}
