// The staging folder: where vault items are decrypted when another
// program asks for them as files (a paste into a file manager, a drop on
// it). It is a private folder of this run (0700, under the runtime folder),
// emptied at start and removed at the end, so the desktop's clipboard never
// points at decrypted files once the program is gone. Exporting only ever
// reads the vault: a cut pasted into a file manager copies, because this
// program cannot learn whether the paste happened.
//
// One export is made per offer (a clipboard generation, a drag) and reused
// while its files are there; a new export of the same kind removes the
// earlier ones. Items of the same name (from different folders, as a search
// shows them) go into numbered subfolders, so none replaces another.
#ifndef APP_EXPORT_STAGING_H
#define APP_EXPORT_STAGING_H

#include <map>
#include <string>
#include <vector>

namespace app {

class ExportStaging {
  public:
    // root exists and is private to this user.
    explicit ExportStaging(std::string root) : root_(std::move(root)) {}
    const std::string &Root() const { return root_; }

    // One transfer of an export: vault items into a computer folder.
    struct Batch {
        std::string folder;
        std::vector<std::string> items;
    };
    // The batches that export items into folder: the first item of each
    // name directly, a second of the same name into "2", and so on.
    static std::vector<Batch> PlanBatches(const std::string &folder,
                                          const std::vector<std::string> &items);
    // Where each item of the batches lands, in the order of items.
    static std::vector<std::string> StagedPaths(const std::string &folder,
                                                const std::vector<std::string> &items);

    // The files of an earlier export of key ("clip-3", "drag-5") when all of
    // them are still there; empty otherwise.
    std::vector<std::string> Reusable(const std::string &key) const;
    // Starts the export of key: earlier exports of its kind (the text before
    // the '-') are removed, and the empty folders of the batches made.
    // Returns the export's folder, or empty when it cannot be made.
    std::string Begin(const std::string &key, const std::vector<Batch> &batches);
    // The export of key ended: the staged paths that are there are kept
    // for reuse and returned.
    std::vector<std::string> Finish(const std::string &key, const std::vector<std::string> &staged);

    // Removes everything below the root (a crashed run's leftovers at
    // start; everything at the end). false when something stays.
    bool Clear();

  private:
    std::string root_;
    std::map<std::string, std::vector<std::string>> done_; // by key
};

} // namespace app

#endif
