// The program's shared tool object: the interface language and its texts,
// the password rule and strength, and the small texts and checks every
// window uses (sizes, dates, the time a transfer has left, MD5, the name
// check, file kinds). Process-wide (shareTool); safe to use from the main
// thread and the manager's queue at once.
#ifndef MAC_CORE_XX_TOOL_H
#define MAC_CORE_XX_TOOL_H

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "string_table.h"

namespace mac {

// Results of the password rule.
enum PasswordRule : int {
    kPasswordValid = 0,
    kPasswordTooShort = 1, // fewer than 6 characters
    kPasswordTooLong = 2,  // more than 32 characters
    kPasswordBadCharacter = 3,
};
// Results of the strength rule.
enum PasswordLevel : int {
    kLevelInvalid = -1,
    kLevelWeak = 1,   // only digits, only lower-case or only upper-case letters
    kLevelMiddle = 2, // anything else that is valid
    kLevelStrong = 3, // upper, lower, digit and a listed punctuation mark
};

// File kinds by name.
enum FileType : int {
    kFileFolder = 0,
    kFileMusic = 1,
    kFilePicture = 2,
    kFileArchive = 3,
    kFileDocument = 4,
    kFileVideo = 5,
    kFileOther = 6,
};

class XXTool {
  public:
    static XXTool &shareTool();
    XXTool();

    // "zh-Hans" or "en"; from the system's locale until set.
    std::string languageName() const;
    void setLanguageName(const std::string &name);
    // The table of one language (from memory or a file, StringTable).
    void setStringTable(const std::string &language, StringTable table);
    // Loads <folder>/en.strings and <folder>/zh-Hans.strings; false with the
    // reason in *error when either does not load (both are then unchanged).
    bool loadStringTables(const std::string &folder, std::string *error = nullptr);

    // The text of key in the active language; the key itself when the table
    // has none; "" for a null key.
    std::string acquireLocallizedStringFromKey(const char *key) const;
    std::string acquireLocallizedStringFromKey(std::string_view key) const;

    // Characters are counted as Unicode characters; text that is not UTF-8
    // fails as a bad character.
    static int judgePasswordIsEffective(std::string_view password);
    static int levelWithEffectivePasswork(std::string_view password);

    static std::string formattedFileSize(uint64_t size);
    // Seconds since 1970 as "yyyy-MM-dd HH:mm:ss" in UTC.
    static std::string changeTimeStringWith(long seconds);
    // Local time as "yyyy-MM-dd HH:mm:ss"; stringToDate reads that form
    // back (nullopt when the whole text is not one).
    std::string currentDate() const;
    std::string formattedDate(std::time_t when) const;
    std::optional<std::time_t> stringToDate(const std::string &text) const;

    // Transfer speed in MiB per second, 4.0 until measured.
    void transmitStartTime(double seconds);
    void transmitEndTime(double seconds, uint64_t complateSize);
    std::string timeNeedFromSize(uint64_t size) const;
    double speed() const;

    // Files below a computer folder (links not followed, unreadable parts
    // left out) and one file's size (0 when there is none).
    static float folderSizeAtPath(const std::string &path);
    static uint64_t fileSizeAtPath(const std::string &path);

    static std::string md5ForString(std::string_view text);
    // A name a vault entry may take: UTF-8, not empty, "." or "..", without
    // \ / < > * ? : " | or NUL.
    static bool checkFileName(std::string_view name);

    int changeFileTypeWithName(std::string_view name) const;
    bool judgeFileType(const std::vector<std::string> &suffixes, std::string_view suffix) const;

  private:
    mutable std::mutex mutex_;
    mutable std::string language_; // empty until first asked
    std::map<std::string, StringTable> tables_;
    double start_ = 0;
    double speed_ = 4.0;
};

} // namespace mac

#endif
