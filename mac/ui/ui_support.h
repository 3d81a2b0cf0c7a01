// What every window of the program shares: texts by key in the active
// language, widgets named for the probe, messages, and the short waits
// before a vault call. The vault calls themselves run on the manager's
// queue, which hands their completions to the main loop.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace macui {

// The text of key in the active language (the key itself when the table
// has none).
std::string T(const std::string &key);

// w, named name (what the probe and the journeys find it by).
GtkWidget *Named(GtkWidget *w, const char *name);

// A message's kinds, which pick its icon: success, information, error, or
// none (the password hint).
enum class Reminder { Success, Info, Error, Plain };

// A one-button message over parent ("String_1"); then runs after it was
// dismissed, by its button or its close button.
void ShowReminder(GtkWindow *parent, Reminder kind, const std::string &text,
                  std::function<void()> then = {});

// A two-button question; answer(true) for OK.
void AskQuestion(GtkWindow *parent, const std::string &title, const std::string &text,
                 const std::string &okText, const std::string &cancelText,
                 std::function<void(bool)> answer);

// Runs task on the main loop after delayMs (a vault call waits a moment
// so that its activity indicator shows first); nothing runs once the
// program ends.
void After(int delayMs, std::function<void()> task);

// Where the manager's completions and the drive events go: the main loop,
// and nowhere once the program has begun to end (its windows are going).
void PostToWindows(std::function<void()> task);

// Makes w a drop target of targets that asks for the data once, on the
// drop itself (a tree view that is also a drag source would otherwise be
// handed it twice), and finishes the drop after "drag-data-received".
void AcceptDrops(GtkWidget *w, const GtkTargetEntry *targets, int count);
// In "drag-data-received": whether this delivery is the drop's (once per
// drag), and the drop is then finished.
bool FirstDelivery(GdkDragContext *context, guint time);

// A label named name, its text at the start of its line.
GtkWidget *LeftLabel(const char *name);
// What an entry holds.
std::string EntryText(GtkWidget *entry);
// The agreement's text, its paragraphs apart ("|_|" in the table).
std::string AgreementText();

// A one-line input over parent (placeholder and first text given); answer
// gets the text on OK.
void AskText(GtkWindow *parent, const std::string &placeholder, const std::string &text,
             std::function<void(const std::string &)> answer);

// A password form's grid: each label beside its field, then under the
// fields the rule tip, the strength, and the activity indicator beside OK.
GtkWidget *PasswordFormGrid(std::initializer_list<std::pair<GtkWidget *, GtkWidget *>> rows,
                            GtkWidget *tip, GtkWidget *strength, GtkWidget *spinner, GtkWidget *ok);

// A password field: characters hidden, at most 32 characters kept.
GtkWidget *PasswordField(const char *name);
// A text field that keeps at most 32 characters.
GtkWidget *ShortField(const char *name);

} // namespace macui
