#include "paste_model.h"

#include "app/program_token.h"
#include "disk_file_manager.h"

namespace mac {

namespace {

constexpr std::string_view kHeader = "corvane-usbenc records 1";

// A path on one line: backslashes and line ends escaped.
std::string Escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else
            return std::nullopt;
    }
    return out;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

const std::string &RunToken() {
    static const std::string token = app::MakeProgramToken();
    return token;
}

std::string EncodeRecords(const std::string &token, const std::string &drive,
                          const std::vector<PasteRecord> &records) {
    std::string out = std::string(kHeader) + "\n" + token + "\n" + Escape(drive) + "\n";
    for (const PasteRecord &r : records)
        out += std::string(r.isDir ? "D" : "F") + (r.isCopy ? "C" : "X") + Escape(r.path) + "\n";
    return out;
}

std::optional<std::vector<PasteRecord>>
DecodeRecords(std::string_view content, const std::string &token, const std::string &drive) {
    std::vector<std::string_view> lines = Lines(content);
    if (lines.size() < 3 || lines[0] != kHeader || token.empty() || lines[1] != token)
        return std::nullopt;
    std::optional<std::string> from = Unescape(lines[2]);
    if (!from || *from != drive)
        return std::nullopt;
    std::vector<PasteRecord> records;
    for (size_t i = 3; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.size() < 3 || (line[0] != 'D' && line[0] != 'F') ||
            (line[1] != 'C' && line[1] != 'X'))
            return std::nullopt;
        std::optional<std::string> path = Unescape(line.substr(2));
        if (!path)
            return std::nullopt;
        records.push_back({line[0] == 'D', *path, line[1] == 'C'});
    }
    return records;
}

std::vector<PasteRecord> RecordsOf(const std::vector<ProtectWrapperPtr> &selected, bool isCopy) {
    std::vector<PasteRecord> records;
    for (const ProtectWrapperPtr &w : selected)
        if (w && !w->isRootContainerWrapper && !w->isRootWrapper)
            records.push_back({w->isDirectory, w->fullPath(), isCopy});
    return records;
}

std::vector<ProtectWrapperPtr> FindRecords(const ProtectWrapperPtr &container,
                                           const std::vector<PasteRecord> &records) {
    std::vector<ProtectWrapperPtr> found;
    for (const PasteRecord &r : records)
        if (ProtectWrapperPtr w = findProtectWrapper(container, r.path, r.isDir))
            found.push_back(w);
    return found;
}

} // namespace mac
