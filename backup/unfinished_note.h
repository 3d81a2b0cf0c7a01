// The note of an unfinished write in the vault's configuration, which the
// vaultline tool and the desktop program both keep and both understand.
//
// A long write (the tool's add, rm and mount; the program's transfers into
// the vault, deletes and write-backs) notes that it is under way before it
// changes anything and removes the note when it has ended. A write cut off
// meanwhile (killed, power lost) may leave objects nothing names and
// temporary files; the note that stays explains them, so the next program
// on the vault tells of them or tidies them (the core's check with
// FS_CHECK_CLEAN) and only then removes the note.
//
// The value: the writer, then ':' and a reason when that writer's changes
// could not be recorded on the drive. The tool's writers are its command
// names ("add", "mount:the drive refused"); the program's is
// kProgramUnfinishedWriter. A note already there is never replaced by a new
// writer's: its leftovers are still there.
//
// Every call needs the vault mounted; writing needs the writer's lock.
#ifndef BACKUP_UNFINISHED_NOTE_H
#define BACKUP_UNFINISHED_NOTE_H

#include <cstdint>
#include <functional>
#include <string>

namespace backup {

constexpr const char *kUnfinishedNoteKey = "vaultline.unfinished";
// The writer the desktop program notes for any of its jobs.
constexpr const char *kProgramUnfinishedWriter = "corvane-vaultline";

struct UnfinishedNote {
    bool present = false;
    std::string writer; // "" when the note is absent
    std::string reason; // "" unless the writer's changes were not recorded
};

UnfinishedNote ReadUnfinishedNote();
// Writes the note as given (replacing one there); reason's line ends and
// comment characters become spaces, since a configuration value ends at
// them. false when the configuration could not be written.
bool WriteUnfinishedNote(const std::string &writer, const std::string &reason = "");
// Removes the note when there is one.
void ClearUnfinishedNote();

// Who left a note, in words that follow "a" or "an earlier": "'vaultline
// add'" for the tool's commands, "job of corvane-vaultline" for the
// program's.
std::string UnfinishedWriterWords(const std::string &writer);

// What a noted write left, removed as 'vaultline check --clean' removes it:
// the core's check with FS_CHECK_CLEAN on the mounted, logged-in vault
// (writer's lock held), then the note goes when nothing unused or left over
// remains. A damaged vault keeps everything, the note too: an object
// nothing names may then be a lost folder's data.
enum class TidyResult { NothingNoted, Tidied, Damaged, Failed /* errno */ };
TidyResult
TidyUnfinishedWrite(const std::function<void(uint64_t done, uint64_t total)> &progress = {});

// The note of one job: written when the job starts and no note is there,
// removed when the job ends, unless Keep was called (the job did not end
// cleanly) or the note was there before.
class UnfinishedMark {
  public:
    explicit UnfinishedMark(const std::string &writer);
    ~UnfinishedMark();
    UnfinishedMark(const UnfinishedMark &) = delete;
    UnfinishedMark &operator=(const UnfinishedMark &) = delete;
    void Keep() { marked_ = false; }

  private:
    bool marked_ = false;
};

} // namespace backup

#endif
