// Fuzz target: setting or removing one key in a configuration file whose old
// content is the input, in a scratch vault.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fs/config_parse.h"
#include "fs/fs.h"
#include "fuzz_support.h"

namespace {

struct request {
    std::string key, value;
    bool remove = false;
    std::string_view old_file;
};

request split_input(const uint8_t *data, size_t size) {
    request r;
    std::string_view in(reinterpret_cast<const char *>(data), size);
    if (!in.empty()) {
        r.remove = in[0] & 1;
        in.remove_prefix(1);
    }
    size_t k = in.find('\0');
    size_t v = k == std::string_view::npos ? k : in.find('\0', k + 1);
    if (v == std::string_view::npos) {
        r.key = "core.prompt";
        r.value = "fuzz";
        r.old_file = in;
    } else {
        r.key = in.substr(0, k);
        r.value = in.substr(k + 1, v - k - 1);
        r.old_file = in.substr(v + 1);
    }
    return r;
}

// What fs_config_set must answer for a key before it looks at the file:
// 2 no section or no name, 1 an invalid character, 0 a valid key.
int key_verdict(const std::string &key) {
    size_t first = key.find('.'), last = key.rfind('.');
    if (last == std::string::npos || key[0] == '.' || last + 1 == key.size())
        return 2;
    auto name_char = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (size_t i = 0; i < key.size(); i++) {
        bool in_subsection = i >= first && i <= last;
        if (in_subsection ? key[i] == '\n' : !name_char(key[i]))
            return 1;
    }
    return isalpha(static_cast<unsigned char>(key[last + 1])) ? 0 : 1;
}

// The key as fs_config_get wants it: section and name lower-cased, the
// subsection between the first and the last dot as it is.
std::string canonical(const std::string &key) {
    std::string c = key;
    size_t first = c.find('.'), last = c.rfind('.');
    for (size_t i = 0; i < c.size(); i++)
        if ((i < first || i > last) && c[i] >= 'A' && c[i] <= 'Z')
            c[i] += 32;
    return c;
}

// Whether the reader takes in the whole old file: a section appended after
// it is read. Otherwise the writer, which keeps what it did not understand,
// may put the new line where the reader never arrives.
bool read_to_end(std::string_view old_file) {
    // The probe goes where the writer puts a new section: right after the
    // old text, on a line of its own (a line end is added only when the old
    // text lacks one, so a continued last line swallows it, as it would a
    // new section).
    std::string text(old_file);
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "[zz-probe]\n\tk = 1\n";
    std::string last_key, last_value;
    config_parser_hooks hooks;
    hooks.entry = [&](const std::string &key, const std::optional<std::string> &value) {
        last_key = key;
        last_value = value.value_or("");
        return 0;
    };
    config_parse(text, hooks);
    return last_key == "zz-probe.k" && last_value == "1";
}

// Whether a get must give back what was set. The format cannot carry a
// lone CR in a value (it reads as a blank), and a plain section header
// matches a key's subsection without regard to case while the entries under
// it read with a lower-cased subsection.
bool round_trips(const request &r) {
    if (r.value.find('\r') != std::string::npos || !read_to_end(r.old_file))
        return false;
    for (char c : r.key)
        if (c >= 'A' && c <= 'Z')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &dir = fuzz::scratch_vault();
    const std::string config = dir + "/config", lock = config + ".lock";
    request r = split_input(data, size);
    fuzz::write_host_file(config, r.old_file);

    int result = fs_config_set(r.key.c_str(), r.remove ? nullptr : r.value.c_str());
    FUZZ_CHECK(!fuzz::host_file_exists(lock));
    // With a healthy drive the only outcomes are done, a bad key, or
    // nothing to do.
    int verdict = key_verdict(r.key);
    if (verdict)
        FUZZ_CHECK(result == verdict);
    else
        FUZZ_CHECK(result == 0 || result == 5);
    std::string now;
    FUZZ_CHECK(fuzz::read_host_file(config, &now));
    if (result != 0) {
        FUZZ_CHECK(now == r.old_file);
        return 0;
    }
    if (!round_trips(r))
        return 0;
    errno = 0;
    char *got = fs_config_get(canonical(r.key).c_str());
    if (r.remove) {
        FUZZ_CHECK(got == nullptr && errno == ENOENT);
    } else {
        FUZZ_CHECK(got != nullptr);
        FUZZ_CHECK(r.value == got);
    }
    free(got);
    return 0;
}
