// A string table: the texts of one language by key.
//
// File format (UTF-8, LF): one entry a line, the key, one TAB, the text.
// Blank lines and lines starting with '#' are left out. In the text, "\n"
// stands for a line break, "\t" for a tab and "\\" for a backslash; any
// other backslash is an error. Keys are unique and hold no space or tab.
// Texts that take values use printf conversions ("%s" for a text, "%d",
// "%ld", "%.2f", ...; "%%" is a percent sign), the same in every table.
#ifndef MAC_CORE_STRING_TABLE_H
#define MAC_CORE_STRING_TABLE_H

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mac {

class StringTable {
  public:
    // The table in text (a file's bytes, or what the program embeds).
    // nullopt with a line-numbered reason in *error when it does not parse.
    static std::optional<StringTable> fromText(std::string_view text, std::string *error = nullptr);
    static std::optional<StringTable> fromFile(const std::string &path,
                                               std::string *error = nullptr);

    // nullptr when the table has no such key.
    const std::string *find(std::string_view key) const;
    const std::map<std::string, std::string, std::less<>> &entries() const { return entries_; }

  private:
    std::map<std::string, std::string, std::less<>> entries_;
};

// The printf conversions of a text, in order ("%s", "%.2f", "%ld"; "%%"
// is none). A text whose '%' starts no conversion gives "%?" there.
std::vector<std::string> printfConversions(std::string_view text);

} // namespace mac

#endif
