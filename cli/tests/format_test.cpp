// Text the tool prints: the progress line, byte counts and JSON strings.
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

#include "json.h"
#include "progress.h"
#include "report.h"

namespace {

TEST(progress, byte_counts) {
    EXPECT_EQ(format_bytes(0), "0 B");
    EXPECT_EQ(format_bytes(1023), "1023 B");
    EXPECT_EQ(format_bytes(1536), "1.5 KiB");
    EXPECT_EQ(format_bytes(537919488), "513.0 MiB");
}

TEST(progress, line_shows_bytes_percent_rate_and_time_left) {
    // 50 MiB of 200 MiB in 5 s: 10 MiB/s, 15 s to go.
    std::string line = format_progress(50u << 20, 200u << 20, 5.0, 100);
    EXPECT_EQ(line.size(), 100u) << line;
    EXPECT_NE(line.find(" 25%  50.0 MiB / 200.0 MiB  10.0 MiB/s  0:15 left"), std::string::npos)
        << line;
    EXPECT_EQ(line.front(), '[');
    size_t filled = std::count(line.begin(), line.end(), '#');
    size_t empty = std::count(line.begin(), line.end(), '.') - 3; // the three decimal points
    EXPECT_EQ(filled, (filled + empty) / 4) << line;
}

TEST(progress, unknown_rate_and_narrow_terminals) {
    EXPECT_NE(format_progress(0, 10, 0.0, 80).find("--  -- left"), std::string::npos);
    EXPECT_NE(format_progress(3, 0, 1.0, 80).find("100%"), std::string::npos); // total grew late
    EXPECT_LE(format_progress(5, 10, 1.0, 20).size(), 20u);
    EXPECT_NE(format_progress(1, 7200, 1.0, 120).find("1:59:59 left"), std::string::npos);
}

// The bar keeps its place while the numbers change, and a finished job
// shows 100 % with a full bar.
TEST(progress, bar_keeps_its_width) {
    const struct {
        uint64_t done, total;
        double seconds;
    } states[] = {{0, 5 << 20, 0.0},
                  {1, 5 << 20, 0.05},
                  {3 << 20, 5 << 20, 2.0},
                  {999, 1000, 7000.0},
                  {5 << 20, 5 << 20, 3.0}};
    for (const auto &s : states) {
        std::string line = format_progress(s.done, s.total, s.seconds, 100);
        EXPECT_EQ(line.size(), 100u) << line;
        EXPECT_EQ(line.find(']'), 40u) << line;
    }
    std::string done = format_progress(5 << 20, 5 << 20, 3.0, 100);
    EXPECT_EQ(done.substr(0, 41), "[" + std::string(39, '#') + "]") << done;
    EXPECT_NE(done.find("100%"), std::string::npos) << done;
}

TEST(json, strings) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"quote\" back\\", "\"quote\\\" back\\\\\""},
        {"line\nfeed\ttab\x01", "\"line\\nfeed\\ttab\\u0001\""},
        {"名前", "\"名前\""},
        {"bad\xff\xc3", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // a UTF-16 surrogate
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(json_string(in), want) << in;
}

// A full drive says what to do about it, on either side.
TEST(report, full_drive_says_free_some_space) {
    EXPECT_NE(vault_reason(ENOSPC).find("free some space first"), std::string::npos);
    EXPECT_NE(host_reason(ENOSPC).find("free some space first"), std::string::npos);
}

} // namespace
