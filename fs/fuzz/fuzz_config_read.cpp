// Fuzz target: the configuration file reader.
#include <optional>
#include <string>
#include <vector>

#include "fs/config_parse.h"
#include "fuzz_support.h"

namespace {

struct seen_event {
    config_event type;
    size_t begin, end;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<seen_event> events;
    size_t entries = 0;
    config_parser_hooks hooks;
    hooks.entry = [&](const std::string &key, const std::optional<std::string> &) {
        FUZZ_CHECK(!key.empty());
        entries++;
        return 0;
    };
    hooks.event = [&](config_event type, size_t begin, size_t end, const std::string &, bool) {
        events.push_back({type, begin, end});
        return 0;
    };
    FUZZ_CHECK(config_parse(text, hooks) == 0);

    // Events tile the part of the file that was read: each starts where the
    // one before it ended, inside the file, and never runs backwards.
    size_t at = 0;
    for (size_t i = 0; i < events.size(); i++) {
        const seen_event &e = events[i];
        FUZZ_CHECK(e.begin <= e.end && e.end <= size);
        if (i > 0)
            FUZZ_CHECK(e.begin == at);
        at = e.end;
    }

    // A failing entry handler fails the parse exactly when there is an entry.
    config_parser_hooks failing;
    failing.entry = [](const std::string &, const std::optional<std::string> &) { return -1; };
    FUZZ_CHECK((config_parse(text, failing) < 0) == (entries > 0));
    return 0;
}
