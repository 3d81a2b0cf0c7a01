// Small helpers for tests that check what ended up on the computer's disk:
// whole files written and read as text, and a tree described entry by
// entry, links described and never followed.
#ifndef PLATFORM_OS_TESTS_FILE_SNAPSHOT_H
#define PLATFORM_OS_TESTS_FILE_SNAPSHOT_H

#include <map>
#include <string>

void WriteText(const std::string &path, const std::string &text);
std::string ReadText(const std::string &path);

// Every entry below root by its relative path: "dir", "link -> target", or
// a file's bytes. An absent root gives an empty map.
std::map<std::string, std::string> Snapshot(const std::string &root);

#endif
