/*
 * Runs a transfer job behind modal GTK windows. RunJobWithWindows opens the progress window, hands
 * the job a watcher whose callbacks move the bar or ask a question over that window, and passes a
 * completion that closes it and shows the end message. The callbacks share one Progress record,
 * and its window pointer turns null once the job has ended. Questions are answered later, from the
 * dialog's response signal, so the function that asks returns at once and the job goes on only
 * through the answer callback.
 */
#include "mac/ui/job_dialogs.h"

#include <chrono>
#include <memory>

#include "mac/core/xx_tool.h"
#include "mac/ui/ui_support.h"
#include "platform/os/file_names.h"

namespace macui {

using mac::XXTool;

namespace {

// Seconds of the steady clock, so setting the system's time during a job can't bend the speed.
// Only the difference of two values means anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The progress window of one job.
struct Progress {
    // The window owns the other widgets, so all four pointers go bad together when it is
    // destroyed; a null window marks that state.
    GtkWidget *window = nullptr, *title = nullptr, *subtitle = nullptr, *bar = nullptr;
    // Reports received so far. The first one starts the clock, and the count decides when the time
    // left is renewed.
    int calls = 0;
    JobWindows kind = JobWindows::Add;
};

std::shared_ptr<Progress> ShowProgress(GtkWindow *parent, JobWindows kind) {
    auto p = std::make_shared<Progress>();
    p->kind = kind;
    p->window = Named(gtk_window_new(GTK_WINDOW_TOPLEVEL), "XXProgressView");
    gtk_window_set_transient_for(GTK_WINDOW(p->window), parent);
    gtk_window_set_modal(GTK_WINDOW(p->window), TRUE);
    // No close button: the window has to last until the job's completion destroys it.
    gtk_window_set_deletable(GTK_WINDOW(p->window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(p->window), 420, -1);
    gtk_window_set_title(GTK_WINDOW(p->window), "CorvaneUSBENC");
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 16);
    p->title = LeftLabel("progressTitle");
    gtk_label_set_ellipsize(GTK_LABEL(p->title), PANGO_ELLIPSIZE_MIDDLE);
    p->subtitle = LeftLabel("progressSubtitle");
    p->bar = Named(gtk_progress_bar_new(), "progressBar");
    GtkWidget *cancel =
        Named(gtk_button_new_with_label(T("String_44").c_str()), "progressCancelBtn");
    gtk_widget_set_halign(cancel, GTK_ALIGN_END);
    // This only asks the manager to cancel. The window stays up until the job reports its end
    // through the completion.
    g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton *, gpointer) {
                         mac::XXDiskFileManager::shareDiskFileManager().cancelJob();
                     }),
                     nullptr);
    for (GtkWidget *w : {p->title, p->subtitle, p->bar, cancel})
        gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(p->window), box);
    gtk_widget_show_all(p->window);
    return p;
}

void Update(Progress &p, const app::JobProgress &progress) {
    // A report after the end of the job finds the window null and is dropped, as the labels and
    // the bar are gone too.
    if (!p.window)
        return;
    XXTool &tool = XXTool::shareTool();
    ++p.calls;
    if (p.calls == 1)
        tool.transmitStartTime(Now());
    // The speed, and from it the time left, from the 20th report on and at
    // every 19th after it.
    if (p.calls >= 20 && (p.calls - 20) % 19 == 0) {
        // Reports 20, 39, 58 and so on get here; those between leave the subtitle as it is, so the
        // estimate doesn't flicker.
        tool.transmitEndTime(Now(), progress.done);
        // The sizes are unsigned: with more done than the total, a plain subtraction would wrap to
        // a huge number, so the rest is taken as 0.
        uint64_t left = progress.total > progress.done ? progress.total - progress.done : 0;
        gtk_label_set_text(GTK_LABEL(p.subtitle),
                           (T("String_62") + " " + tool.timeNeedFromSize(left)).c_str());
    }
    // File names may hold bytes that aren't valid UTF-8, which GTK labels need.
    std::string name = os::repaired_utf8(progress.current);
    if (p.kind == JobWindows::Save)
        name = T("String_64") + "..." + name;
    gtk_label_set_text(GTK_LABEL(p.title), name.c_str());
    // 30 of 120 gives 0.25. A total of 0 shows a full bar instead of dividing by zero, and 150 of
    // 100 is held at 1.0, the most the bar takes.
    double fraction =
        progress.total == 0 ? 1.0 : std::min(1.0, double(progress.done) / double(progress.total));
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(p.bar), fraction);
}

// A question of the job: text, buttons by name and text (response ids in
// order from 1), the "for the rest" box; answer gets the button's place
// (0 when the window was closed) and the box.
void AskJob(GtkWindow *parent, const std::string &text,
            std::vector<std::pair<const char *, std::string>> buttons,
            std::function<void(int, bool)> answer, bool withBox = true) {
    GtkWidget *d = Named(gtk_dialog_new(), "XXTransmissionErrorView");
    gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_window_set_title(GTK_WINDOW(d), "CorvaneUSBENC");
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    GtkWidget *label = LeftLabel("transmissionText");
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    GtkWidget *all =
        Named(gtk_check_button_new_with_label(T("ApplyToAll").c_str()), "applyToAllCheck");
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), all, FALSE, FALSE, 0);
    // Kept out of gtk_widget_show_all below, a box that isn't wanted stays hidden and unticked, so
    // answer gets false for it.
    gtk_widget_set_no_show_all(all, !withBox);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), box, TRUE, TRUE, 0);
    // Counting from 1 keeps the buttons clear of GTK's own response ids, which are negative.
    int id = 1;
    for (const auto &[name, label] : buttons)
        Named(gtk_dialog_add_button(GTK_DIALOG(d), label.c_str(), id++), name);
    g_object_set_data(G_OBJECT(d), "all", all);
    // The response comes after this function has returned, so the answer lives on the heap; the
    // signal connection frees it through its destroy notify.
    auto *held = new std::function<void(int, bool)>(std::move(answer));
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog *dialog, int response, gpointer data) {
            // The answer is copied and the box read before the dialog is destroyed, because both
            // can go with it.
            auto answer = *static_cast<std::function<void(int, bool)> *>(data);
            bool ticked = gtk_toggle_button_get_active(
                GTK_TOGGLE_BUTTON(g_object_get_data(G_OBJECT(dialog), "all")));
            gtk_widget_destroy(GTK_WIDGET(dialog));
            // Closing the window gives a negative id, which becomes 0. The answer runs with the
            // dialog already gone, so a further question doesn't open on top of it.
            answer(response > 0 ? response : 0, ticked);
        }),
        held,
        [](gpointer data, GClosure *) {
            delete static_cast<std::function<void(int, bool)> *>(data);
        },
        GConnectFlags(0));
    gtk_widget_show_all(d);
}

std::string FailedText(const JobStart &job, const std::string &name, bool isDirectory) {
    switch (job.kind) {
    case JobWindows::Add:
        return name + " " + T(isDirectory ? "String_90" : "String_91");
    case JobWindows::Save:
        return name + " " + T(isDirectory ? "String_70" : "String_72");
    case JobWindows::CopyOrMove:
        // Copy and move share the text below, which names the action and makes no difference
        // between folder and file.
        break;
    }
    return name + " " + T(job.isCopy ? "String_13" : "String_14") + T("String_76");
}

void TellEnd(GtkWindow *parent, const JobStart &job, const mac::XXDiskResultObjct &r) {
    // The pointer form of any_cast gives null, not an exception, when the result holds something
    // else.
    const auto *end = std::any_cast<mac::JobEnd>(&r.successValue);
    if (r.isSuccess()) {
        // Indexed by the value of JobWindows (Add 0, Save 1, CopyOrMove 2), so the two orders must
        // change together.
        static const char *const done[] = {"String_171", "String_172", "String_65"};
        std::string text = T(done[static_cast<int>(job.kind)]);
        // A job can succeed and still have left items out; they are listed under the message, one
        // path to a line.
        if (end && !end->outcome.leftOut.empty()) {
            text += "\n\n" + T("LeftOutItems");
            for (const app::LeftOutItem &item : end->outcome.leftOut)
                text += "\n" + os::repaired_utf8(item.path);
        }
        ShowReminder(parent, Reminder::Success, text);
        return;
    }
    const std::string &code = r.errorCodeText();
    if (code == "11")
        return; // the user ended it: nothing more to say
    if (code == "9") {
        ShowReminder(parent, Reminder::Error, T("String_77"));
        return;
    }
    // Code 7 picks the folder's wording and code 8 the file's.
    if (code == "7" || code == "8") {
        ShowReminder(parent, Reminder::Error,
                     FailedText(job, os::repaired_utf8(r.errorFileName), code == "7"));
        return;
    }
    ShowReminder(parent, Reminder::Error, r.errorTips());
}

} // namespace

void RunJobWithWindows(GtkWindow *parent, JobStart job) {
    std::shared_ptr<Progress> progress = ShowProgress(parent, job.kind);
    // Questions sit over the progress window, itself modal over parent. The pointer is good only
    // until the completion destroys that window.
    GtkWindow *owner = GTK_WINDOW(progress->window);
    mac::JobWatcher watcher;
    watcher.progress = [progress](const app::JobProgress &p) { Update(*progress, p); };
    watcher.conflict = [owner](const std::string &name, bool isDirectory, auto answer) {
        AskJob(owner, os::repaired_utf8(name) + " " + T(isDirectory ? "String_66" : "String_69"),
               {{"keepBothBtn", T("String_67")},
                {"replaceBtn", T("JobReplace")},
                {"skipBtn", T("String_68")}},
               [answer](int button, bool all) {
                   // Indexed by the button's place: 0 closed, 1 keep both, 2 replace, 3 skip. The
                   // order must match the button list above.
                   static const app::ConflictChoice choices[] = {
                       app::ConflictChoice::Cancel, app::ConflictChoice::KeepBoth,
                       app::ConflictChoice::Replace, app::ConflictChoice::Skip};
                   // A closed window cancels, and a ticked box is then ignored.
                   answer(app::ConflictAnswer{choices[button], all && button != 0});
               });
    };
    // The failure question and the completion run later and need the job's description, so they
    // share this copy.
    auto kind = std::make_shared<JobStart>(job);
    watcher.failure = [owner, kind](const app::TransferFailure &f, bool isDirectory, auto answer) {
        AskJob(owner, FailedText(*kind, os::repaired_utf8(app::LastPathName(f.path)), isDirectory),
               {{"stopBtn", T("String_71")}, {"skipBtn", T("String_68")}},
               [answer](int button, bool all) {
                   // Only the second button skips. Stop (1) and a closed window (0) both stop the
                   // job, whatever the box says.
                   answer(button == 2
                              ? (all ? app::FailureChoice::SkipAll : app::FailureChoice::Skip)
                              : app::FailureChoice::Stop);
               });
    };
    // Of several entries, a folder into itself: skipped with every other
    // such folder, or the job stops.
    watcher.intoItself = [owner](const std::string &, auto answer) {
        AskJob(
            owner, T("String_77"), {{"stopBtn", T("String_71")}, {"skipBtn", T("String_68")}},
            [answer](int button, bool) { answer(button == 2); }, false);
    };
    job.start(watcher, [parent, progress, kind](const mac::XXDiskResultObjct &r) {
        // The progress window goes first, so its modal hold is over before the message opens on
        // parent. The caller's ended then refreshes what is shown, and the message comes last.
        gtk_widget_destroy(progress->window);
        progress->window = nullptr;
        if (kind->ended)
            kind->ended(r);
        TellEnd(parent, *kind, r);
    });
}

} // namespace macui
