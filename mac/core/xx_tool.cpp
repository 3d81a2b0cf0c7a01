/*
 * Gathers the helpers of the program's interface: texts in the chosen language, password checks,
 * formatting of sizes and times, transfer speed, file sizes, MD5 and file kinds by name. The
 * language, the string tables and the transfer figures live in one shared object and are guarded
 * by mutex_. For a transfer, transmitStartTime() comes first, transmitEndTime() then derives a
 * speed, and timeNeedFromSize() uses it. Most of the other helpers depend on their arguments
 * alone.
 */
#include "xx_tool.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "fs/fs_format.h"
#include "language.h"
#include "platform/os/file_names.h"
#include "text/utf8.h"

namespace mac {

XXTool &XXTool::shareTool() {
    static XXTool tool;
    return tool;
}

XXTool::XXTool() = default;

// ---------------------------------------------------------------------------
// Language and texts

std::string XXTool::languageName() const {
    std::lock_guard lock(mutex_);
    // The system is asked on first use and the answer kept, so a later change of the system
    // language is not noticed. An earlier setLanguageName() call means it is not asked at all.
    if (language_.empty())
        language_ = systemLanguageName();
    return language_;
}

void XXTool::setLanguageName(const std::string &name) {
    std::lock_guard lock(mutex_);
    // Any name other than the Chinese one selects English, so language_ is one of the two names
    // loadStringTables() fills.
    language_ = name == kLanguageChinese ? kLanguageChinese : kLanguageEnglish;
}

void XXTool::setStringTable(const std::string &language, StringTable table) {
    std::lock_guard lock(mutex_);
    tables_[language] = std::move(table);
}

bool XXTool::loadStringTables(const std::string &folder, std::string *error) {
    auto en = StringTable::fromFile(folder + "/" + kLanguageEnglish + ".strings", error);
    if (!en)
        return false;
    auto zh = StringTable::fromFile(folder + "/" + kLanguageChinese + ".strings", error);
    if (!zh)
        return false;
    // Stored only after both files were read, so a failure with either leaves the present tables
    // as they were.
    setStringTable(kLanguageEnglish, std::move(*en));
    setStringTable(kLanguageChinese, std::move(*zh));
    return true;
}

std::string XXTool::acquireLocallizedStringFromKey(const char *key) const {
    // The null test has to come first, as a string_view cannot be built from a null pointer.
    return key ? acquireLocallizedStringFromKey(std::string_view(key)) : std::string();
}

std::string XXTool::acquireLocallizedStringFromKey(std::string_view key) const {
    // Read before the lock below because languageName() locks mutex_ itself. If the language
    // changes in between, the text still comes from the one read here.
    std::string language = languageName();
    std::lock_guard lock(mutex_);
    auto table = tables_.find(language);
    if (table != tables_.end())
        if (const std::string *text = table->second.find(key))
            return *text;
    // A key without a text, or a language without a table, shows the key itself.
    return std::string(key);
}

// ---------------------------------------------------------------------------
// Password rule and strength

// The text's characters; invalid UTF-8 decodes each stray byte as U+FFFD.
static std::u32string Characters(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t n = utf8::sequence_at(text, i, &cp);
        if (n == 0) { // a stray byte stands for one character that is not allowed
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The punctuation a password may hold: ASCII and full-width marks.
static bool IsListedPunctuation(char32_t c) {
    // The ASCII hyphen, underscore, double quote, backslash and space are not in the list, so a
    // password holding one of them is refused.
    static const std::u32string marks = U"`~!@#$%^&*()+=|{}':;,[].<>/?"
                                        U"！￥…（）—【】‘；：”“’。，、？";
    return marks.find(c) != std::u32string::npos;
}
static bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
static bool IsLower(char32_t c) {
    return c >= U'a' && c <= U'z';
}
static bool IsUpper(char32_t c) {
    return c >= U'A' && c <= U'Z';
}

int XXTool::judgePasswordIsEffective(std::string_view password) {
    // Length is judged before content: a password that is too short and also holds a bad character
    // is reported as too short.
    if (int length = fs_password_length_check(password); length != 0)
        return length < 0 ? kPasswordTooShort : kPasswordTooLong;
    std::u32string chars = Characters(password);
    // Validity is tested on the bytes as well, since Characters() turns a stray byte into an
    // ordinary code point.
    bool valid = utf8::valid(password) && std::all_of(chars.begin(), chars.end(), [](char32_t c) {
                     return IsDigit(c) || IsLower(c) || IsUpper(c) || IsListedPunctuation(c);
                 });
    return valid ? kPasswordValid : kPasswordBadCharacter;
}

int XXTool::levelWithEffectivePasswork(std::string_view password) {
    if (judgePasswordIsEffective(password) != kPasswordValid)
        return kLevelInvalid;
    std::u32string chars = Characters(password);
    auto all = [&](bool (*is)(char32_t)) { return std::all_of(chars.begin(), chars.end(), is); };
    auto any = [&](bool (*is)(char32_t)) { return std::any_of(chars.begin(), chars.end(), is); };
    // One kind of letter or digits alone is weak. Punctuation alone is not caught here and comes
    // out as middle, as does a mix such as lower case with digits; strong needs all four kinds.
    if (all(IsDigit) || all(IsLower) || all(IsUpper))
        return kLevelWeak;
    if (any(IsUpper) && any(IsLower) && any(IsDigit) && any(IsListedPunctuation))
        return kLevelStrong;
    return kLevelMiddle;
}

// ---------------------------------------------------------------------------
// Sizes, dates and times

std::string XXTool::formattedFileSize(uint64_t size) {
    if (size == 0)
        return "0 KB";
    char text[64];
    if (size < 1024) {
        snprintf(text, sizeof text, "%llubytes", static_cast<unsigned long long>(size));
        return text;
    }
    double value;
    const char *unit;
    // The unit is chosen on the exact byte count, before rounding, so 1048575 bytes print as
    // "1024KB". GB is the largest unit: 2^41 bytes print as "2048GB".
    if (size < (1ull << 20)) {
        value = size / 1024.0;
        unit = "KB";
    } else if (size < (1ull << 30)) {
        value = size / 1048576.0;
        unit = "MB";
    } else {
        value = size / 1073741824.0;
        unit = "GB";
    }
    // Fewer decimals as the value grows: 1536 bytes give "1.50KB", 10240 give "10.0KB" and 102400
    // give "100KB".
    const char *format = value < 10 ? "%.2f%s" : value < 100 ? "%.1f%s" : "%.0f%s";
    snprintf(text, sizeof text, format, value, unit);
    return text;
}

static std::string DateText(const struct tm &t) {
    char text[64];
    // struct tm counts years from 1900 and months from 0.
    snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Formats in UTC, unlike formattedDate(), which uses local time: 0 gives "1970-01-01 00:00:00" in
// every time zone. "--" stands for a time the calendar conversion cannot represent.
std::string XXTool::changeTimeStringWith(long seconds) {
    std::time_t when = seconds;
    struct tm t {};
    if (!gmtime_r(&when, &t))
        return "--";
    return DateText(t);
}

std::string XXTool::currentDate() const {
    return formattedDate(std::time(nullptr));
}

std::string XXTool::formattedDate(std::time_t when) const {
    struct tm t {};
    if (!localtime_r(&when, &t))
        return "--";
    return DateText(t);
}

std::optional<std::time_t> XXTool::stringToDate(const std::string &text) const {
    struct tm t {};
    int used = 0;
    // %n stores how many characters were read and is not counted in the result of 6. Comparing it
    // with the size refuses trailing text, and the length of 19 refuses shortened forms such as
    // "2024-1-2 10:00:00".
    if (sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
               &t.tm_hour, &t.tm_min, &t.tm_sec, &used) != 6 ||
        static_cast<size_t>(used) != text.size() || text.size() != 19)
        return std::nullopt;
    // Copied before the year and month are shifted, so the month is compared below as it was
    // typed.
    struct tm given = t;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    std::time_t when = mktime(&t);
    // mktime moves fields that are out of range (a 31st of April): refuse.
    if (when == static_cast<std::time_t>(-1) || t.tm_mday != given.tm_mday ||
        t.tm_mon + 1 != given.tm_mon || t.tm_min != given.tm_min || t.tm_sec != given.tm_sec)
        return std::nullopt;
    return when;
}

void XXTool::transmitStartTime(double seconds) {
    std::lock_guard lock(mutex_);
    start_ = seconds;
}

// The speed is in units of 2^20 bytes per second, measured from the last start time: 20971520
// bytes in 4 seconds give 5. complateSize has to be the amount moved since that start.
void XXTool::transmitEndTime(double seconds, uint64_t complateSize) {
    std::lock_guard lock(mutex_);
    double elapsed = seconds - start_;
    double speed = (complateSize / 1048576.0) / elapsed;
    // No time passed, or nothing moved yet: the last speed stays, so the
    // remaining time never becomes a division by zero.
    if (elapsed > 0 && std::isfinite(speed) && speed > 0)
        speed_ = speed;
}

double XXTool::speed() const {
    std::lock_guard lock(mutex_);
    return speed_;
}

std::string XXTool::timeNeedFromSize(uint64_t size) const {
    // The size is cut to whole units of 2^20 bytes: at speed 5, 300 of them take 60 seconds and
    // give "00:01:00", while anything below one unit gives "00:00:00". Hours grow past two digits
    // when needed.
    long seconds = static_cast<long>(static_cast<double>(size >> 20) / speed());
    char text[64];
    snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
             seconds % 60);
    return text;
}

float XXTool::folderSizeAtPath(const std::string &path) {
    namespace fsys = std::filesystem;
    std::error_code ec;
    float total = 0;
    fsys::recursive_directory_iterator it(path, fsys::directory_options::skip_permission_denied,
                                          ec);
    // A folder that cannot be opened gives 0, and an error while walking ends the walk with the
    // sum so far. Errors on a single file go to size_ec, so they only skip that file.
    for (; !ec && it != fsys::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code size_ec;
        // is_regular_file follows links, so the second test is what keeps linked files out of the
        // sum.
        if (it->is_regular_file(size_ec) && !it->is_symlink(size_ec)) {
            uintmax_t size = it->file_size(size_ec);
            if (!size_ec)
                total += static_cast<float>(size);
        }
    }
    return total;
}

uint64_t XXTool::fileSizeAtPath(const std::string &path) {
    struct stat st;
    // lstat does not follow a link, so a link reports its own size. A failure returns 0, the same
    // as an empty file.
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// ---------------------------------------------------------------------------
// MD5 and names

std::string XXTool::md5ForString(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high half first, so the 16 bytes of an MD5 digest become 32 characters.
    // A failed digest returns an empty string instead.
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

bool XXTool::checkFileName(std::string_view name) {
    // unsafe_name_reason refuses "", ".", "..", '/', '\' and NUL.
    return os::unsafe_name_reason(name) == nullptr && utf8::valid(name) &&
           name.find_first_of("<>*?:\"|") == std::string_view::npos;
}

// ---------------------------------------------------------------------------
// File kinds

static std::string Lower(std::string_view s) {
    // Only ASCII letters change, whatever the locale; other bytes pass through untouched.
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool XXTool::judgeFileType(const std::vector<std::string> &suffixes,
                           std::string_view suffix) const {
    // Both sides are lowered, so the list may be in any case. The suffix is expected without its
    // dot.
    std::string lower = Lower(suffix);
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const std::string &s) { return Lower(s) == lower; });
}

int XXTool::changeFileTypeWithName(std::string_view name) const {
    if (name.empty())
        return kFileOther;
    size_t dot = name.rfind('.');
    // Only the part after the last dot counts. A name without a dot is taken as a suffix itself,
    // so "zip" is an archive, while "notes." has an empty suffix and ends as kFileOther.
    std::string_view suffix = dot == std::string_view::npos ? name : name.substr(dot + 1);
    // In the order they are tried: "m4a" is in both music and video.
    static const std::vector<std::pair<int, std::vector<std::string>>> kinds = {
        {kFilePicture,
         {"xbm", "cur", "png", "jpg", "tif", "ico", "bmp", "gif", "jpe", "jpeg", "heic", "jfif",
          "heif"}},
        {kFileArchive, {"rar", "zip"}},
        {kFileMusic, {"mp3", "m4a", "wav", "aac"}},
        {kFileDocument,
         {"doc", "rtf", "docx", "txt", "pdf", "ppt", "xls", "pptx", "xlsx", "pages", "md"}},
        {kFileVideo, {"mov", "mp4", "rmvb", "avi",  "3gp",  "mkv",  "flv", "wmv", "ts",  "m2ts",
                      "mpg", "swf", "mpv",  "aiff", "caff", "mpeg", "m4v", "ogg", "vob", "m4a"}},
    };
    // The first list that matches wins, so "song.M4A" is kFileMusic and the video list's "m4a" is
    // never reached.
    for (const auto &[type, list] : kinds)
        if (judgeFileType(list, suffix))
            return type;
    return kFileOther;
}

} // namespace mac
