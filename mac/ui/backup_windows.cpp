/*
 * Builds three modal windows on top of the manager: the backup settings, the progress of a backup
 * and the restore wizard. Each keeps its state in a shared_ptr that the signal closures and the
 * manager's callbacks hold. When a window is destroyed, WatchClose sets the state's window pointer
 * to null, and the callbacks test that pointer before they touch widgets. The settings are edited
 * in a model and written only on OK. The wizard walks through named pages of one GtkStack:
 * introduction, list, question, copy and outcome.
 */
#include "mac/ui/backup_windows.h"

#include <memory>
#include <string>
#include <vector>

#include "mac/core/backup_settings.h"
#include "mac/core/backup_store.h"
#include "mac/core/disk_file_manager.h"
#include "mac/ui/ui_support.h"

namespace macui {

using mac::XXDiskFileManager;

namespace {

XXDiskFileManager &Manager() {
    return XXDiskFileManager::shareDiskFileManager();
}

// Seconds, from a clock that counts microseconds: 2,500,000 gives 2.5. The clock is monotonic, so
// setting the system time during a backup does not disturb the estimate of the time left.
double Now() {
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

GtkWidget *Button(const char *name, const std::string &text) {
    return Named(gtk_button_new_with_label(text.c_str()), name);
}

// The buttons stand at the end of the row in the order given, so {cancel, ok} puts OK outermost.
GtkWidget *ButtonRow(std::initializer_list<GtkWidget *> buttons) {
    GtkWidget *row = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(row), 8);
    for (GtkWidget *b : buttons)
        gtk_container_add(GTK_CONTAINER(row), b);
    return row;
}

// A modal window over parent, named, with a padded column inside.
GtkWidget *ModalWindow(GtkWindow *parent, const char *name, const std::string &title,
                       GtkWidget **column) {
    // The window also goes when its parent does, possibly while a manager call is still running,
    // which is why the callers pair this with WatchClose. Nothing is shown yet: the caller fills
    // *column, connects its handlers and then shows everything.
    GtkWidget *w = Named(gtk_window_new(GTK_WINDOW_TOPLEVEL), name);
    gtk_window_set_transient_for(GTK_WINDOW(w), parent);
    gtk_window_set_modal(GTK_WINDOW(w), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(w), TRUE);
    gtk_window_set_title(GTK_WINDOW(w), title.c_str());
    *column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(*column), 16);
    gtk_container_add(GTK_CONTAINER(w), *column);
    return w;
}

// Runs f with the object while its window is open.
template <class Self>
void Connect(GtkWidget *button, std::shared_ptr<Self> self, void (*f)(Self &)) {
    // Each connection owns one Hold, and with it a share of the object; GLib deletes the Hold when
    // the handler's closure goes. A closure is kept during its own call, so f may destroy the
    // window its button is in. f is a plain function pointer, so a lambda passed here cannot
    // capture and must get everything through Self.
    struct Hold {
        std::shared_ptr<Self> self;
        void (*f)(Self &);
    };
    g_signal_connect_data(
        button, "clicked", G_CALLBACK(+[](GtkButton *, gpointer data) {
            auto *h = static_cast<Hold *>(data);
            h->f(*h->self);
        }),
        new Hold{std::move(self), f},
        [](gpointer data, GClosure *) { delete static_cast<Hold *>(data); }, GConnectFlags(0));
}

// Marks the object closed when its window goes, so that late answers of
// the manager touch nothing.
template <class Self> void WatchClose(GtkWidget *window, const std::shared_ptr<Self> &self) {
    // The handler's own shared_ptr keeps the object alive while it is connected. Callbacks that
    // the manager still holds share the same object and see the null pointer.
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
            (*static_cast<std::shared_ptr<Self> *>(data))->window = nullptr;
        }),
        new std::shared_ptr<Self>(self),
        [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Self> *>(data); },
        GConnectFlags(0));
}

// ---------------------------------------------------------------------------
// The settings dialog

struct LocationSetting {
    GtkWindow *parent = nullptr;
    GtkWidget *window = nullptr;
    GtkWidget *choices = nullptr; // the backup location's two buttons, stored first
    GtkWidget *documents = nullptr, *appData = nullptr;
    GtkWidget *autoSwitch = nullptr, *number = nullptr, *ok = nullptr;
    // These defaults stand only until Fill replaces the whole model with the stored settings. OK
    // is off until then, so they cannot be saved.
    mac::LocationSettingModel model{mac::BackupSettings{}};
    // Set at the end of Fill. While it is false the toggle handlers return at once, so the changes
    // Fill makes to the buttons are not taken for the user's.
    bool shown = false;

    void ShowNumber() {
        gtk_label_set_text(GTK_LABEL(number),
                           (std::to_string(model.settings().number) + T("String_173")).c_str());
    }
    // The tooltip names the folder the chosen location stands for, so it has to be worked out
    // again after each change of location.
    void ShowRootTip() {
        std::string root = mac::BackupRootFor(model.settings().location, Manager().backupFolders());
        gtk_widget_set_tooltip_text(choices, root.c_str());
    }
    void ShowAutoSwitch() {
        bool on = model.settings().autoBackup;
        gtk_image_set_from_icon_name(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(autoSwitch))),
                                     on ? "emblem-default" : "window-close", GTK_ICON_SIZE_BUTTON);
    }
    void Fill(const mac::BackupSettings &stored) {
        model = mac::LocationSettingModel(stored);
        // The stored location is listed first and chosen.
        bool app = stored.location == mac::kLocationAppData;
        gtk_box_reorder_child(GTK_BOX(choices), app ? appData : documents, 0);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app ? appData : documents), TRUE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(autoSwitch), stored.autoBackup);
        // Needed here because the switch's own handler, which normally updates the icon, does
        // nothing while shown is false.
        ShowAutoSwitch();
        ShowNumber();
        ShowRootTip();
        gtk_widget_set_sensitive(ok, TRUE);
        shown = true;
    }
};

// Takes the settings and the parent out first, because the dialog is destroyed before the manager
// answers. The reminder therefore appears over the parent, and it reports success only when
// w.all() holds.
void Save(LocationSetting &s) {
    mac::BackupSettings settings = s.model.settings();
    GtkWindow *parent = s.parent;
    gtk_widget_destroy(s.window);
    Manager().saveBackupSettings(settings, [parent](const mac::BackupSettingsWritten &w) {
        ShowReminder(parent, w.all() ? Reminder::Success : Reminder::Error,
                     T(w.all() ? "String_86" : "String_87"));
    });
}

GtkWidget *Row(GtkWidget *column, const char *titleName, const std::string &title) {
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget *label = LeftLabel(titleName);
    gtk_label_set_text(GTK_LABEL(label), title.c_str());
    gtk_widget_set_size_request(label, 150, -1);
    gtk_box_pack_start(GTK_BOX(row), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), row, FALSE, FALSE, 0);
    return row;
}

} // namespace

// Shows the dialog at once with OK off, then asks the manager for the stored settings; Fill puts
// them in and turns OK on. Edits change only the model, so Cancel just destroys the window and
// nothing is written.
void showRsumeLocationSetting(GtkWindow *parent) {
    auto s = std::make_shared<LocationSetting>();
    s->parent = parent;
    GtkWidget *column = nullptr;
    s->window = ModalWindow(parent, "XXLocationSettingView", T("String_154"), &column);
    gtk_window_set_default_size(GTK_WINDOW(s->window), 440, -1);

    GtkWidget *location = Row(column, "backupLocationTitle", T("String_134"));
    s->choices = Named(gtk_box_new(GTK_ORIENTATION_VERTICAL, 2), "backupLocationChooser");
    s->documents = Named(gtk_radio_button_new_with_label(nullptr, T("String_135").c_str()),
                         "locationDocumentsBtn");
    // Joins the group of the first button, so that choosing one clears the other. Fill later moves
    // the stored choice to the top.
    s->appData = Named(gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(s->documents),
                                                                   T("String_136").c_str()),
                       "locationAppDataBtn");
    gtk_box_pack_start(GTK_BOX(s->choices), s->documents, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(s->choices), s->appData, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(location), s->choices, FALSE, FALSE, 0);

    GtkWidget *install = Row(column, "installLocationTitle", T("String_137"));
    GtkWidget *fix = Named(gtk_combo_box_text_new(), "installLocationChooser");
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(fix), T("String_55").c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(fix), 0);
    gtk_box_pack_start(GTK_BOX(install), fix, FALSE, FALSE, 0);

    GtkWidget *kept = Row(column, "backupNumberTitle", T("String_155"));
    s->autoSwitch = Named(gtk_toggle_button_new(), "autoBackupSwitch");
    // ShowAutoSwitch fetches this image from the button and changes its icon, so the button must
    // have one before Fill runs.
    gtk_button_set_image(GTK_BUTTON(s->autoSwitch), gtk_image_new());
    s->number = Named(gtk_label_new(""), "backupNumberLabel");
    GtkWidget *up = Button("backupNumberUp", "▲");
    GtkWidget *down = Button("backupNumberDown", "▼");
    for (GtkWidget *w : {s->autoSwitch, s->number, up, down})
        gtk_box_pack_start(GTK_BOX(kept), w, FALSE, FALSE, 0);

    GtkWidget *cancel = Button("locationCancelBtn", T("Cancel"));
    s->ok = Button("locationOkBtn", T("String_1"));
    gtk_widget_set_sensitive(s->ok, FALSE); // until the stored values show
    gtk_box_pack_end(GTK_BOX(column), ButtonRow({cancel, s->ok}), FALSE, FALSE, 0);

    // Also keeps s alive for the toggle handlers below, which get only the bare pointer.
    WatchClose(s->window, s);
    // A change of choice toggles two radio buttons, the one going off and the one coming on. Only
    // the second is acted on, so the model is set once per change.
    auto chosen = +[](GtkToggleButton *b, gpointer data) {
        auto *self = static_cast<LocationSetting *>(data);
        if (!self->shown || !gtk_toggle_button_get_active(b))
            return;
        self->model.setLocation(GTK_WIDGET(b) == self->appData ? mac::kLocationAppData
                                                               : mac::kLocationDocuments);
        self->ShowRootTip();
    };
    g_signal_connect(s->documents, "toggled", G_CALLBACK(chosen), s.get());
    g_signal_connect(s->appData, "toggled", G_CALLBACK(chosen), s.get());
    g_signal_connect(s->autoSwitch, "toggled", G_CALLBACK(+[](GtkToggleButton *b, gpointer data) {
                         auto *self = static_cast<LocationSetting *>(data);
                         if (!self->shown)
                             return;
                         self->model.setAutoBackup(gtk_toggle_button_get_active(b));
                         self->ShowAutoSwitch();
                     }),
                     s.get());
    // Self is named outright because a lambda converts to the function pointer only when the
    // parameter type is already known; it could not be deduced from the lambda.
    Connect<LocationSetting>(up, s, [](LocationSetting &self) {
        self.model.up();
        self.ShowNumber();
    });
    Connect<LocationSetting>(down, s, [](LocationSetting &self) {
        self.model.down();
        self.ShowNumber();
    });
    Connect<LocationSetting>(cancel, s,
                             [](LocationSetting &self) { gtk_widget_destroy(self.window); });
    Connect<LocationSetting>(s->ok, s, Save);
    gtk_widget_show_all(s->window);

    // The callback holds s, so the object outlives a dialog that was cancelled before the answer
    // came; the null window then skips Fill.
    Manager().acquireBackupSettings([s](const mac::BackupSettings &stored) {
        if (s->window)
            s->Fill(stored);
    });
}

// ---------------------------------------------------------------------------
// The backup

namespace {

struct BackupDialog {
    GtkWidget *window = nullptr, *subtitle = nullptr, *bar = nullptr;
    mac::BackupTimeLeft timeLeft;
};

} // namespace

// The window has no close button, and Cancel only asks the manager to stop. The window is removed
// by the final callback, so it stays up until the backup has really ended, whatever the outcome.
void backUpData(GtkWindow *parent) {
    auto d = std::make_shared<BackupDialog>();
    GtkWidget *column = nullptr;
    d->window = ModalWindow(parent, "XXBackupProgressView", T("String_60"), &column);
    gtk_window_set_deletable(GTK_WINDOW(d->window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(d->window), 400, -1);
    GtkWidget *title = LeftLabel("backupProgressTitle");
    gtk_label_set_text(GTK_LABEL(title), T("String_60").c_str());
    d->subtitle = LeftLabel("backupProgressSubtitle");
    gtk_label_set_text(GTK_LABEL(d->subtitle), T("String_61").c_str());
    d->bar = Named(gtk_progress_bar_new(), "backupProgressBar");
    GtkWidget *cancel = Button("backupCancelBtn", T("Cancel"));
    for (GtkWidget *w : {title, d->subtitle, d->bar})
        gtk_box_pack_start(GTK_BOX(column), w, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), ButtonRow({cancel}), FALSE, FALSE, 0);
    g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton *b, gpointer) {
                         // One request is enough; the button stays off until the window goes.
                         gtk_widget_set_sensitive(GTK_WIDGET(b), FALSE);
                         Manager().cancelBackup();
                     }),
                     nullptr);
    WatchClose(d->window, d);
    gtk_widget_show_all(d->window);

    Manager().backUpDiskDataProgressBlock(
        [d](uint64_t total, uint64_t done) {
            if (!d->window)
                return;
            // report may give no text; the subtitle then keeps its last one, while the bar moves
            // with every call.
            if (auto text = d->timeLeft.report(total, done, Now()))
                gtk_label_set_text(GTK_LABEL(d->subtitle), text->c_str());
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(d->bar), mac::CopyFraction(total, done));
        },
        [d, parent](bool success, const std::string &error, const std::string &text) {
            // The window goes before the reminder is shown over the parent. If it went earlier,
            // with its parent, there is nothing left to destroy.
            if (d->window)
                gtk_widget_destroy(d->window);
            if (success)
                ShowReminder(parent, Reminder::Success, text.empty() ? T("String_63") : text);
            else
                ShowReminder(parent, Reminder::Error, error);
        });
}

// ---------------------------------------------------------------------------
// The restore wizard

namespace {

// The columns of the list's model, not their order on screen. kColPath is never displayed: it
// carries the folder that SelectedPath reads back. kColCount must match the number of types given
// to gtk_list_store_new, here five.
enum RecordColumn { kColDate, kColName, kColAge, kColSize, kColPath, kColCount };

struct RsumeWizard {
    GtkWindow *parent = nullptr;
    GtkWidget *window = nullptr, *stack = nullptr, *list = nullptr, *next2 = nullptr;
    GtkWidget *bar = nullptr, *percent = nullptr, *stop = nullptr;
    GtkWidget *resultTitle = nullptr, *resultText = nullptr;
    // Not owned: the tree view holds the only lasting reference, so this may be used only while
    // the window exists.
    GtkListStore *store = nullptr;
    std::function<void()> lock;
    // tried is set when a restore starts, restored when one succeeds; Close decides from the two
    // whether to call lock.
    bool tried = false, restored = false;
    std::weak_ptr<RsumeWizard> me; // for the manager's answers, which may outlive the window

    void Page(const char *name) { gtk_stack_set_visible_child_name(GTK_STACK(stack), name); }
    // The path of the chosen row, or "" when none is chosen. gtk_tree_model_get hands out a copy
    // of the string, hence the g_free after it is copied again.
    std::string SelectedPath() const {
        GtkTreeModel *model = nullptr;
        GtkTreeIter iter;
        if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)),
                                             &model, &iter))
            return {};
        gchar *path = nullptr;
        gtk_tree_model_get(model, &iter, kColPath, &path, -1);
        std::string out = path ? path : "";
        g_free(path);
        return out;
    }
    // A total of 0, as Restore passes before the first report, shows an empty bar and does not ask
    // CopyFraction.
    void Progress(uint64_t total, uint64_t done) {
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar),
                                      total == 0 ? 0.0 : mac::CopyFraction(total, done));
        gtk_label_set_text(GTK_LABEL(percent), mac::RestorePercentText(total, done).c_str());
    }
};

// Calls lock only after a restore was tried, and then only if it succeeded or the manager is no
// longer logged in. A wizard left on the list or the question does not call it, nor does a failed
// restore that kept the login.
void Close(RsumeWizard &w) {
    if (!w.window)
        return;
    gtk_widget_destroy(w.window);
    if (w.tried && w.lock && (w.restored || !Manager().isLogin()))
        w.lock();
}

void LoadRecords(RsumeWizard &w, const std::vector<mac::BackupFolder> &folders) {
    gtk_list_store_clear(w.store);
    // Read once, so that the ages of all rows are measured from the same moment.
    const std::time_t now = std::time(nullptr);
    for (const mac::BackupFolder &f : folders) {
        mac::BackupRecord r = mac::MakeBackupRecord(f, now);
        GtkTreeIter iter;
        gtk_list_store_append(w.store, &iter);
        gtk_list_store_set(w.store, &iter, kColDate, r.date.c_str(), kColName, r.name.c_str(),
                           kColAge, r.age.c_str(), kColSize, r.size.c_str(), kColPath,
                           r.path.c_str(), -1);
    }
    // No row of the fresh list is chosen yet; the selection handler turns the button on.
    gtk_widget_set_sensitive(w.next2, FALSE);
    w.Page("rsumePageTwo");
}

// Reads the selection made on page two, which is still there under the question page. From here
// the window cannot be closed until the outcome is shown: deletable goes off, and the delete-event
// handler checks that same flag.
void Restore(RsumeWizard &self) {
    const std::string path = self.SelectedPath();
    if (path.empty())
        return;
    self.tried = true;
    gtk_window_set_deletable(GTK_WINDOW(self.window), FALSE);
    self.Progress(0, 0);
    self.Page("rsumePageFour");
    // The callbacks need a share of their own, since self is only a reference; me gives it without
    // another parameter.
    std::shared_ptr<RsumeWizard> w = self.me.lock();
    Manager().RestoreDiskDataWithSelectedPath(
        path,
        [w](uint64_t total, uint64_t done) {
            if (w->window)
                w->Progress(total, done);
        },
        [w](bool success, const std::string &error, const std::string &) {
            // Recorded at once, before the pause, so the result is known even if the outcome page
            // is never shown.
            w->restored = success;
            if (!success)
                g_message("restore: %s", error.c_str());
            // The copy page stays for another half second before the outcome replaces it. The
            // window is tested after the pause, as it may have gone with its parent meanwhile.
            After(500, [w, success, error] {
                if (!w->window)
                    return;
                gtk_label_set_text(GTK_LABEL(w->resultTitle),
                                   T(success ? "String_111" : "String_123").c_str());
                gtk_label_set_text(GTK_LABEL(w->resultText),
                                   success ? T("String_110").c_str() : error.c_str());
                // Closing is allowed again only now, together with the page that has the finishing
                // button.
                gtk_window_set_deletable(GTK_WINDOW(w->window), TRUE);
                w->Page("rsumePageFive");
            });
        });
}

// The name is the key that Page() uses later, so both places must spell it alike.
GtkWidget *WizardPage(RsumeWizard &w, const char *name, GtkWidget *body, GtkWidget *buttons) {
    GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_box_pack_start(GTK_BOX(page), body, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(page), buttons, FALSE, FALSE, 0);
    gtk_stack_add_named(GTK_STACK(w.stack), page, name);
    return page;
}

GtkWidget *Text(const char *name, const std::string &text) {
    GtkWidget *l = LeftLabel(name);
    gtk_label_set_text(GTK_LABEL(l), text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 60);
    gtk_widget_set_valign(l, GTK_ALIGN_START);
    return l;
}

// Ties a view column to a model column by number. The order of these calls sets the order on
// screen: name, age, size, date.
void AddColumn(GtkWidget *list, const std::string &title, int column) {
    gtk_tree_view_append_column(
        GTK_TREE_VIEW(list),
        gtk_tree_view_column_new_with_attributes(title.c_str(), gtk_cell_renderer_text_new(),
                                                 "text", column, nullptr));
}

} // namespace

void restoreData(GtkWindow *parent, std::function<void()> lock) {
    // Held by its buttons' closures and the manager's answers, which come
    // before the window can be closed once a restore runs.
    auto w = std::make_shared<RsumeWizard>();
    // A weak pointer, because a shared one inside the object itself would keep it alive forever.
    w->me = w;
    w->parent = parent;
    w->lock = std::move(lock);
    GtkWidget *column = nullptr;
    w->window = ModalWindow(parent, "XXRsumeDataView", T("String_28"), &column);
    gtk_window_set_default_size(GTK_WINDOW(w->window), 620, 380);
    w->stack = Named(gtk_stack_new(), "rsumePages");
    gtk_box_pack_start(GTK_BOX(column), w->stack, TRUE, TRUE, 0);

    // 1. What a restore does.
    GtkWidget *next1 = Button("rsumeNextBtn1", T("String_161"));
    GtkWidget *cancel1 = Button("rsumeCancelBtn1", T("Cancel"));
    WizardPage(*w, "rsumePageOne", Text("rsumeIntroText", T("RestoreIntro")),
               ButtonRow({cancel1, next1}));

    // 2. The backups.
    w->store = gtk_list_store_new(kColCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                  G_TYPE_STRING, G_TYPE_STRING);
    w->list = Named(gtk_tree_view_new_with_model(GTK_TREE_MODEL(w->store)), "rsumeBackupList");
    // The view took its own reference to the model, so dropping this one makes the store go with
    // the view.
    g_object_unref(w->store);
    AddColumn(w->list, T("String_139"), kColName);
    AddColumn(w->list, T("AgeColumn"), kColAge);
    AddColumn(w->list, T("String_141"), kColSize);
    AddColumn(w->list, T("String_140"), kColDate);
    GtkWidget *scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scroll), w->list);
    GtkWidget *body2 = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_box_pack_start(GTK_BOX(body2), Text("rsumeChooseText", T("RestoreChoose")), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(body2), scroll, TRUE, TRUE, 0);
    w->next2 = Button("rsumeNextBtn2", T("String_161"));
    GtkWidget *return2 = Button("rsumeReturnBtn2", T("ReturnButton"));
    GtkWidget *cancel2 = Button("rsumeCancelBtn2", T("Cancel"));
    WizardPage(*w, "rsumePageTwo", body2, ButtonRow({cancel2, return2, w->next2}));

    // 3. The question.
    GtkWidget *restore = Button("rsumeRestoreBtn", T("RestoreButton"));
    GtkWidget *return3 = Button("rsumeReturnBtn3", T("ReturnButton"));
    GtkWidget *cancel3 = Button("rsumeCancelBtn3", T("Cancel"));
    WizardPage(*w, "rsumePageThree", Text("rsumeConfirmText", T("RestoreConfirm")),
               ButtonRow({cancel3, return3, restore}));

    // 4. The copy.
    GtkWidget *body4 = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    w->bar = Named(gtk_progress_bar_new(), "rsumeProgressBar");
    w->percent = LeftLabel("rsumePercentLabel");
    gtk_box_pack_start(GTK_BOX(body4), Text("rsumeWorkingText", T("RestoreWorking")), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(body4), w->bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body4), w->percent, FALSE, FALSE, 0);
    w->stop = Button("rsumeStopBtn", T("String_71"));
    WizardPage(*w, "rsumePageFour", body4, ButtonRow({w->stop}));

    // 5. The outcome.
    GtkWidget *body5 = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    w->resultTitle = LeftLabel("rsumeResultTitle");
    w->resultText = Text("rsumeResultText", "");
    gtk_box_pack_start(GTK_BOX(body5), w->resultTitle, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(body5), w->resultText, FALSE, FALSE, 0);
    GtkWidget *done = Button("rsumeFinishBtn", T("String_1"));
    WizardPage(*w, "rsumePageFive", body5, ButtonRow({done}));

    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(w->list)), "changed",
                     G_CALLBACK(+[](GtkTreeSelection *s, gpointer data) {
                         gtk_widget_set_sensitive(static_cast<RsumeWizard *>(data)->next2,
                                                  gtk_tree_selection_count_selected_rows(s) > 0);
                     }),
                     w.get());
    g_signal_connect(w->window, "delete-event",
                     G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer data) {
                         auto *self = static_cast<RsumeWizard *>(data);
                         // While the copy runs the window stays.
                         if (!gtk_window_get_deletable(GTK_WINDOW(self->window)))
                             return TRUE;
                         Close(*self);
                         return TRUE;
                     }),
                     w.get());
    WatchClose(w->window, w);
    auto close = [](RsumeWizard &self) { Close(self); };
    for (GtkWidget *b : {cancel1, cancel2, cancel3, done})
        Connect<RsumeWizard>(b, w, close);
    Connect<RsumeWizard>(next1, w, [](RsumeWizard &self) {
        // The whole window is off while the manager lists the backups, so a second click cannot
        // ask again. The answer turns it back on and LoadRecords moves to page two. Going back to
        // page one and on again reads the list anew.
        gtk_widget_set_sensitive(self.window, FALSE);
        std::shared_ptr<RsumeWizard> p = self.me.lock();
        Manager().allBackUpFolders([p](const std::vector<mac::BackupFolder> &folders) {
            if (!p->window)
                return;
            gtk_widget_set_sensitive(p->window, TRUE);
            LoadRecords(*p, folders);
        });
    });
    // Tests the selection itself and does not rely on the button's state alone, so the question
    // never appears without a backup chosen.
    Connect<RsumeWizard>(w->next2, w, [](RsumeWizard &self) {
        if (!self.SelectedPath().empty())
            self.Page("rsumePageThree");
    });
    Connect<RsumeWizard>(return2, w, [](RsumeWizard &self) { self.Page("rsumePageOne"); });
    Connect<RsumeWizard>(return3, w, [](RsumeWizard &self) { self.Page("rsumePageTwo"); });
    Connect<RsumeWizard>(restore, w, Restore);
    // Only asks for the stop. The page changes when the end callback in Restore reports the
    // outcome, and as no page leads back to this one, the button need not be turned on again.
    Connect<RsumeWizard>(w->stop, w, [](RsumeWizard &self) {
        gtk_widget_set_sensitive(self.stop, FALSE);
        Manager().cancelRestore();
    });
    gtk_widget_show_all(w->window);
    // GtkStack switches only to a child that is visible, so this comes after everything is shown.
    w->Page("rsumePageOne");
}

} // namespace macui
