/*
 * Keeps a note in the vault's configuration while a write is under way, so that a note still there
 * later tells of a write that did not finish. UnfinishedMark sets and clears it around a write.
 * TidyUnfinishedWrite acts on a leftover note by running a cleaning check, and drops the note only
 * once that check leaves nothing behind.
 */
#include "unfinished_note.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "fs/fs.h"

namespace backup {

UnfinishedNote ReadUnfinishedNote() {
    UnfinishedNote note;
    std::unique_ptr<char, decltype(&free)> v(fs_config_get(kUnfinishedNoteKey), free);
    if (!v)
        return note;
    std::string value = v.get();
    // The first colon splits the value, so "add:disk: full" gives writer "add" and reason "disk:
    // full". Without a colon, substr(0, npos) takes the whole value as the writer and the reason
    // stays empty.
    size_t colon = value.find(':');
    note.present = true;
    note.writer = value.substr(0, colon);
    if (colon != std::string::npos)
        note.reason = value.substr(colon + 1);
    return note;
}

bool WriteUnfinishedNote(const std::string &writer, const std::string &reason) {
    std::string value = writer;
    if (!reason.empty()) {
        value += ':';
        for (char c : reason)
            value += c == '\n' || c == '\r' || c == '#' || c == ';' ? ' ' : c;
    }
    return fs_config_set(kUnfinishedNoteKey, value.c_str()) == 0;
}

void ClearUnfinishedNote() {
    if (ReadUnfinishedNote().present)
        fs_config_set(kUnfinishedNoteKey, nullptr);
}

std::string UnfinishedWriterWords(const std::string &writer) {
    if (writer == kProgramUnfinishedWriter)
        return std::string("job of ") + kProgramUnfinishedWriter;
    return "'vaultline " + writer + "'";
}

namespace {

struct TidyCounts {
    const std::function<void(uint64_t, uint64_t)> *progress;
    int untidy = 0; // unused objects and leftover files not removed
};

// Nets finds against removals: three leftovers reported and two removed leave untidy at 1, which
// TidyUnfinishedWrite treats as a failure.
extern "C" void OnTidyProblem(void *ctx, int kind, const char *, const char *) {
    auto *counts = static_cast<TidyCounts *>(ctx);
    if (kind == FS_CHECK_UNREFERENCED || kind == FS_CHECK_LEFTOVER)
        counts->untidy++;
    else if (kind == FS_CHECK_REMOVED)
        counts->untidy--;
}

extern "C" void OnTidyProgress(void *ctx, uint64_t done, uint64_t total) {
    auto *counts = static_cast<TidyCounts *>(ctx);
    if (*counts->progress)
        (*counts->progress)(done, total);
}

} // namespace

TidyResult TidyUnfinishedWrite(const std::function<void(uint64_t, uint64_t)> &progress) {
    if (!ReadUnfinishedNote().present)
        return TidyResult::NothingNoted;
    TidyCounts counts{&progress};
    fs_check_callbacks cb = {OnTidyProblem, OnTidyProgress, &counts};
    int damaged = fs_check(FS_CHECK_CLEAN, &cb);
    if (damaged < 0)
        return TidyResult::Failed;
    // Returning before the clear keeps the note, so a later call runs the check again.
    if (damaged > 0)
        return TidyResult::Damaged;
    if (counts.untidy > 0) {
        errno = EIO; // the clean could not remove everything
        return TidyResult::Failed;
    }
    ClearUnfinishedNote();
    return TidyResult::Tidied;
}

// marked_ is set only if this object wrote the note. A note already present, from an earlier write
// or an enclosing mark, therefore outlives this object's destructor.
UnfinishedMark::UnfinishedMark(const std::string &writer) {
    // Best effort: a vault whose configuration cannot be written still
    // takes files.
    if (!ReadUnfinishedNote().present)
        marked_ = WriteUnfinishedNote(writer);
}

UnfinishedMark::~UnfinishedMark() {
    if (marked_)
        ClearUnfinishedNote();
}

} // namespace backup
