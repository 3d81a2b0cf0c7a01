#include "vault_rename.h"

#include <cerrno>

#include "fs/fs.h"
#include "fs/fs_format.h"
#include "paths.h"
#include "side.h"

namespace app {

bool IsCaseOnlyRename(const std::string &from, const std::string &to) {
    if (from == to || IsSamePath(PathParent(from), PathParent(to)) != 0)
        return false;
    return fs_names_equal(PathFileName(from), PathFileName(to));
}

// A name in folder that nothing uses, for a rename in two steps.
static std::string SpareName(const std::string &folder, const std::string &name) {
    for (int n = 0;; ++n) {
        std::string spare = JoinPath(folder, name + ".renaming-" + std::to_string(n));
        if (!SideExists({spare, false}) || n > 100)
            return spare; // past 100 the rename reports the clash
    }
}

int RenameVaultEntry(const std::string &from, const std::string &to) {
    if (from == to)
        return 0;
    if (!IsCaseOnlyRename(from, to))
        return fs_rename(from.c_str(), to.c_str());
    const std::string spare = SpareName(PathParent(to), PathFileName(to));
    if (fs_rename(from.c_str(), spare.c_str()) < 0)
        return -1;
    if (fs_rename(spare.c_str(), to.c_str()) == 0)
        return 0;
    int err = errno;
    fs_rename(spare.c_str(), from.c_str());
    errno = err;
    return -1;
}

} // namespace app
