#include "transfer_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "backup/vault_folder.h"
#include "fs/fs.h"
#include "fs/fs_format.h"
#include "platform/os/file_names.h"
#include "platform/os/host.h"
#include "platform/os/safe_write.h"
#include "session.h"
#include "side.h"
#include "text/utf8.h"

using namespace backup;

namespace app {

// Why an entry of this kind is left out of a copy.
static const char *SpecialKindReason(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe), not a file: left out";
    if (S_ISSOCK(mode))
        return "a socket, not a file: left out";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file: left out";
    return "not a regular file or folder: left out";
}

SourceRules RulesForJob(bool sourceOnComputer, bool deleting, bool destinationOnComputer) {
    SourceRules rules;
    rules.deleting = deleting;
    rules.intoVault = !deleting && !destinationOnComputer;
    struct stat st;
    if (rules.intoVault && sourceOnComputer && !SessionDrive().empty() &&
        os_host.stat(VaultFolderOf(SessionDrive()).c_str(), &st) == 0) {
        rules.vaultKnown = true;
        rules.vaultDevice = st.st_dev;
        rules.vaultInode = st.st_ino;
    }
    return rules;
}

// Why a job into the vault leaves out the entry name (on the computer, with
// its status st), or nullptr.
static const char *IntoVaultReason(const SourceRules &rules, const std::string &name,
                                   const struct stat *st) {
    if (!rules.intoVault)
        return nullptr;
    if (name.find('\\') != std::string::npos)
        return "a name with '\\', which the vault cannot hold: left out";
    if (name.find('?') != std::string::npos)
        return "a name with '?', which the vault cannot hold: left out";
    if (!utf8::valid(name))
        return "a name that is not UTF-8 text, which the vault cannot hold: left out";
    if (st && rules.vaultKnown && S_ISDIR(st->st_mode) && st->st_dev == rules.vaultDevice &&
        st->st_ino == rules.vaultInode)
        return "the vault's own folder, which is never copied into the vault: left out";
    return nullptr;
}

// The last name of a path as its side writes it: on the computer only '/'
// separates (a backslash belongs to the name); a vault name holds neither.
static std::string OwnName(const std::string &path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return std::string();
    size_t slash = path.rfind('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1,
                       end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

bool DescribeSource(const std::string &path, bool onComputer, const SourceRules &rules,
                    SourceItem *item, std::string *why) {
    const bool deleting = rules.deleting;
    item->path = path;
    item->name = OwnName(path);
    item->isDirectory = false;
    item->size = 0;
    if (!onComputer) {
        item->isDirectory = SideIsDir({path, false});
        if (!item->isDirectory)
            item->size = SideFileSize({path, false});
        return true;
    }
    struct stat st;
    int r = deleting ? os_host.lstat(path.c_str(), &st) : os_host.stat(path.c_str(), &st);
    if (const char *leftOut = IntoVaultReason(rules, item->name, r == 0 ? &st : nullptr)) {
        *why = leftOut;
        return false;
    }
    if (r < 0)
        return true; // missing: its open fails and says so
    item->isDirectory = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode))
        item->size = static_cast<uint64_t>(st.st_size);
    else if (!item->isDirectory && !deleting) {
        *why = SpecialKindReason(st.st_mode);
        return false;
    }
    return true;
}

// One computer entry: false (with why) when a copy leaves it out.
static bool ComputerChild(const std::string &full, const std::string &name,
                          const SourceRules &rules, SourceItem *item, std::string *why) {
    const bool deleting = rules.deleting;
    struct stat st;
    if (os_host.lstat(full.c_str(), &st) < 0) {
        *why = "vanished while the folder was read";
        return false;
    }
    if (const char *leftOut = IntoVaultReason(rules, name, &st)) {
        *why = leftOut;
        return false;
    }
    item->path = full;
    item->name = name;
    item->isDirectory = S_ISDIR(st.st_mode);
    item->size = 0;
    if (deleting || item->isDirectory) // a delete removes a link as itself
        return true;
    if (S_ISLNK(st.st_mode)) {
        if (os_host.stat(full.c_str(), &st) < 0) {
            *why = "a link to nothing: left out";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            *why = "a link to a folder, which is not followed: left out";
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        *why = SpecialKindReason(st.st_mode);
        return false;
    }
    item->size = static_cast<uint64_t>(st.st_size);
    return true;
}

static bool ListComputerFolder(const std::string &path, const SourceRules &rules,
                               SourceListing *out) {
    std::vector<std::string> names;
    if (os_host.list_dir(path.c_str(), &names) < 0)
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        if (rules.skipHidden && name.front() == '.')
            continue;
        std::string full = JoinOnSide(path, name, true);
        SourceItem item;
        std::string why;
        if (ComputerChild(full, name, rules, &item, &why))
            out->children.push_back(std::move(item));
        else
            out->leftOut.push_back({full, why});
    }
    return true;
}

static bool ListVaultFolder(const std::string &path, SourceListing *out) {
    fs_dir *d = fs_opendir(path.c_str());
    if (!d)
        return false;
    std::vector<const fs_dirent *> entries;
    while (const fs_dirent *e = fs_readdir(d)) // one entry per file, whatever its size
        entries.push_back(e);
    // Equal names apart from case end up side by side.
    std::stable_sort(entries.begin(), entries.end(), [](const fs_dirent *a, const fs_dirent *b) {
        return fs_name_compare(a->name, b->name) < 0;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        const fs_dirent *e = entries[i];
        std::string full = JoinOnSide(path, e->name, false);
        bool twin = (i > 0 && fs_names_equal(e->name, entries[i - 1]->name)) ||
                    (i + 1 < entries.size() && fs_names_equal(e->name, entries[i + 1]->name));
        if (const char *why = os::unsafe_name_reason(e->name))
            out->leftOut.push_back({full, std::string("refused name (") + why + "): left out"});
        else if (twin)
            out->leftOut.push_back(
                {full, "another entry of its folder has this name apart from letter case (the "
                       "vault is damaged): left out"});
        else
            out->children.push_back({full, e->name, e->type == FS_DIRENT_DIR, e->size});
    }
    fs_closedir(d);
    return true;
}

bool ListSourceFolder(const std::string &path, bool onComputer, const SourceRules &rules,
                      SourceListing *out) {
    return onComputer ? ListComputerFolder(path, rules, out) : ListVaultFolder(path, out);
}

bool VaultLoopGuard::Enter(const std::string &path) {
    std::array<uint8_t, 20> id;
    if (fs_folder_id(path.c_str(), id.data()) < 0)
        return true; // listing it fails and says why
    return open_.insert(id).second;
}

bool VaultLoopGuard::IsOpen(const std::string &path) const {
    std::array<uint8_t, 20> id;
    return fs_folder_id(path.c_str(), id.data()) == 0 && open_.count(id) > 0;
}

void VaultLoopGuard::Leave(const std::string &path) {
    std::array<uint8_t, 20> id;
    if (fs_folder_id(path.c_str(), id.data()) == 0)
        open_.erase(id);
}

void VaultReadAhead::Add(const std::string &path) {
    paths_.push_back(path);
    if (paths_.size() >= 256)
        Flush();
}

void VaultReadAhead::Flush() {
    if (paths_.empty())
        return;
    std::vector<const char *> paths;
    paths.reserve(paths_.size());
    for (const std::string &path : paths_)
        paths.push_back(path.c_str());
    fs_read_ahead(paths.data(), paths.size()); // only ever a help
    paths_.clear();
}

uint64_t SourceTreeBytes(const SourceItem &item, bool onComputer, const SourceRules &rules,
                         const std::atomic<bool> &cancel, VaultLoopGuard &guard,
                         VaultReadAhead *ahead) {
    if (!item.isDirectory) {
        if (ahead && !onComputer)
            ahead->Add(item.path);
        return item.size;
    }
    if (!onComputer && !guard.Enter(item.path))
        return 0;
    SourceListing listing;
    uint64_t total = 0;
    if (ListSourceFolder(item.path, onComputer, rules, &listing))
        for (const SourceItem &child : listing.children) {
            if (cancel)
                break;
            total += SourceTreeBytes(child, onComputer, rules, cancel, guard, ahead);
        }
    if (!onComputer)
        guard.Leave(item.path);
    return total;
}

} // namespace app
