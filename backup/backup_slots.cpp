#include "backup_slots.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "fs/fs_format.h"
#include "platform/os/host.h"
#include "platform/os/special_folders.h"
#include "vault_folder.h"

namespace backup {

namespace {

constexpr std::string_view kSlotPrefix = "Backup_";

// The settings' values are compared without regard to ASCII letter case.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace

SpecialFolders UserSpecialFolders() {
    return {os::documents_folder(), os::app_data_folder()};
}

bool LocationIsAppData(SettingsReader &store) {
    std::string v;
    return store.Get(kKeyBackupLocation, &v) && SameIgnoringAsciiCase(v, "appData");
}

std::string BackupBaseFolder(SettingsReader &store, const SpecialFolders &folders) {
    return JoinFolder(LocationIsAppData(store) ? folders.appData : folders.documents,
                      kBackupBaseName);
}

int ParseCount(std::string_view text) {
    if (text.empty())
        return -1;
    // Wider than int and checked after each digit: n is at most INT_MAX before the next step, so n
    // * 10 + 9 still fits. "2147483648" gives -1 instead of wrapping.
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
        if (n > INT_MAX)
            return -1;
    }
    return static_cast<int>(n);
}

BackupRetention ReadRetention(SettingsReader &store) {
    BackupRetention r;
    std::string v;
    r.on = store.Get(kKeyAutoBackup, &v) && v == "yes";
    // A missing key leaves the limit at 0, and an unusable text such as "3 " parses to -1 and is
    // raised to 0.
    if (r.on && store.Get(kKeyBackNumber, &v))
        r.limit = std::max(ParseCount(v), 0);
    return r;
}

bool ShouldBackUp(SettingsReader &store) {
    BackupRetention r = ReadRetention(store);
    return !r.on || r.limit >= 1;
}

int ParseSlotName(std::string_view name) {
    if (name.substr(0, kSlotPrefix.size()) != kSlotPrefix)
        return -1;
    std::string_view digits = name.substr(kSlotPrefix.size());
    // The length test lets "Backup_0" itself through.
    if (digits.size() > 1 && digits[0] == '0')
        return -1; // "Backup_01" is not the name slot 1 is written with
    return ParseCount(digits);
}

std::string SlotName(int number) {
    return std::string(kSlotPrefix) + std::to_string(number);
}

std::vector<BackupSlot> ListBackupSlots(const std::string &base) {
    std::vector<BackupSlot> slots;
    std::vector<std::string> names;
    if (os_host.list_dir(base.c_str(), &names) < 0)
        return slots;
    for (const std::string &name : names) {
        int number = ParseSlotName(name);
        std::string path = JoinFolder(base, name);
        struct stat st;
        if (number < 0 || os_host.lstat(path.c_str(), &st) < 0 || !S_ISDIR(st.st_mode))
            continue;
        struct stat mark;
        bool damaged = os_host.lstat(JoinFolder(path, kDamagedMarkName).c_str(), &mark) == 0;
        slots.push_back({number, path, static_cast<int64_t>(st.st_mtime), damaged});
    }
    std::sort(slots.begin(), slots.end(),
              [](const BackupSlot &a, const BackupSlot &b) { return a.number < b.number; });
    return slots;
}

SlotChoice ChooseBackupSlot(const std::vector<BackupSlot> &slots,
                            const BackupRetention &retention) {
    SlotChoice choice;
    if (retention.on && retention.limit < 1)
        return choice;
    auto find = [&](int number) {
        return std::find_if(slots.begin(), slots.end(),
                            [number](const BackupSlot &s) { return s.number == number; });
    };
    const BackupSlot *oldest = nullptr;
    // Without retention the loop has no bound and ends at the first free number. With a limit of
    // 3, slots numbered 3 and up are neither counted nor replaced. If slots 0, 1 and 2 were
    // created at 50, 20 and 20, slot 1 is chosen: the strict comparison keeps the lower number on
    // a tie.
    for (int i = 0; !retention.on || i < retention.limit; ++i) {
        auto it = find(i);
        if (it == slots.end()) {
            choice.number = i;
            return choice;
        }
        if (!oldest || it->created < oldest->created)
            oldest = &*it;
    }
    // Not null here: the limit is at least 1, and each number below it was found.
    choice.number = oldest->number;
    choice.replaces = true;
    return choice;
}

std::string BackupCopyIn(const std::string &slot) {
    return JoinFolder(slot, FS_VAULT_DIR_NAME);
}

} // namespace backup
