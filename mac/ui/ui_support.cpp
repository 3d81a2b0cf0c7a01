#include "mac/ui/ui_support.h"

#include "mac/core/xx_tool.h"
#include "mac/ui/app_context.h"
#include "platform/gtk/main_loop.h"

namespace macui {

std::string T(const std::string &key) {
    return mac::XXTool::shareTool().acquireLocallizedStringFromKey(key);
}

GtkWidget *Named(GtkWidget *w, const char *name) {
    gtk_widget_set_name(w, name);
    return w;
}

GtkWidget *LeftLabel(const char *name) {
    GtkWidget *l = Named(gtk_label_new(""), name);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    return l;
}

std::string EntryText(GtkWidget *entry) {
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

std::string AgreementText() {
    std::string text = T("String_127");
    for (size_t at; (at = text.find("|_|")) != std::string::npos;)
        text.replace(at, 3, "\n\n");
    return text;
}

namespace {

GtkWidget *MessageDialog(GtkWindow *parent, GtkMessageType type, const std::string &text) {
    GtkWidget *d = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
        GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(d), "CorvaneUSBENC");
    // The message's own label, for the probe.
    GtkWidget *area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
    GList *children = gtk_container_get_children(GTK_CONTAINER(area));
    if (children)
        gtk_widget_set_name(GTK_WIDGET(children->data), "reminderText");
    g_list_free(children);
    return d;
}

struct Pending {
    std::function<void()> then;
    std::function<void(bool)> answer;
};

} // namespace

void ShowReminder(GtkWindow *parent, Reminder kind, const std::string &text,
                  std::function<void()> then) {
    GtkMessageType type = kind == Reminder::Success ? GTK_MESSAGE_INFO
                          : kind == Reminder::Error ? GTK_MESSAGE_ERROR
                          : kind == Reminder::Info  ? GTK_MESSAGE_INFO
                                                    : GTK_MESSAGE_OTHER;
    GtkWidget *d = MessageDialog(parent, type, text);
    Named(d, "XXReminderView");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_1").c_str(), GTK_RESPONSE_OK),
          "reminderOkBtn");
    auto *pending = new Pending{std::move(then), {}};
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog *dialog, int, gpointer data) {
            auto *p = static_cast<Pending *>(data);
            std::function<void()> then = p->then;
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (then)
                then();
        }),
        pending, [](gpointer data, GClosure *) { delete static_cast<Pending *>(data); },
        GConnectFlags(0));
    gtk_widget_show_all(d);
}

void AskQuestion(GtkWindow *parent, const std::string &title, const std::string &text,
                 const std::string &okText, const std::string &cancelText,
                 std::function<void(bool)> answer) {
    GtkWidget *d = MessageDialog(parent, GTK_MESSAGE_QUESTION, text);
    Named(d, "XXTwoBtnReminderView");
    if (!title.empty())
        gtk_window_set_title(GTK_WINDOW(d), title.c_str());
    Named(gtk_dialog_add_button(GTK_DIALOG(d), cancelText.c_str(), GTK_RESPONSE_CANCEL),
          "questionCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), okText.c_str(), GTK_RESPONSE_OK), "questionOkBtn");
    auto *pending = new Pending{{}, std::move(answer)};
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog *dialog, int response, gpointer data) {
            auto *p = static_cast<Pending *>(data);
            std::function<void(bool)> answer = p->answer;
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (answer)
                answer(response == GTK_RESPONSE_OK);
        }),
        pending, [](gpointer data, GClosure *) { delete static_cast<Pending *>(data); },
        GConnectFlags(0));
    gtk_widget_show_all(d);
}

void AskText(GtkWindow *parent, const std::string &placeholder, const std::string &text,
             std::function<void(const std::string &)> answer) {
    GtkWidget *d = gtk_dialog_new();
    Named(d, "XXSingleInputAlertView");
    gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_window_set_title(GTK_WINDOW(d), "CorvaneUSBENC");
    GtkWidget *entry = Named(gtk_entry_new(), "inputField");
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), placeholder.c_str());
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), entry, FALSE, FALSE, 8);
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("Cancel").c_str(), GTK_RESPONSE_CANCEL),
          "inputCancelBtn");
    Named(gtk_dialog_add_button(GTK_DIALOG(d), T("String_1").c_str(), GTK_RESPONSE_OK),
          "inputOkBtn");
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    auto *held = new std::function<void(const std::string &)>(std::move(answer));
    g_object_set_data(G_OBJECT(d), "entry", entry);
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog *dialog, int response, gpointer data) {
            auto answer = *static_cast<std::function<void(const std::string &)> *>(data);
            std::string text =
                gtk_entry_get_text(GTK_ENTRY(g_object_get_data(G_OBJECT(dialog), "entry")));
            gtk_widget_destroy(GTK_WIDGET(dialog));
            if (response == GTK_RESPONSE_OK && answer)
                answer(text);
        }),
        held,
        [](gpointer data, GClosure *) {
            delete static_cast<std::function<void(const std::string &)> *>(data);
        },
        GConnectFlags(0));
    gtk_widget_show_all(d);
}

void After(int delayMs, std::function<void()> task) {
    auto *held = new std::function<void()>(std::move(task));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delayMs > 0 ? delayMs : 0),
        [](gpointer data) -> gboolean {
            if (!AppContext::Get().Ending())
                (*static_cast<std::function<void()> *>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

void AcceptDrops(GtkWidget *w, const GtkTargetEntry *targets, int count) {
    gtk_drag_dest_set(w, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT),
                      targets, count, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(w, "drag-drop",
                     G_CALLBACK(+[](GtkWidget *w, GdkDragContext *context, gint, gint, guint time,
                                    gpointer) -> gboolean {
                         GdkAtom target = gtk_drag_dest_find_target(w, context, nullptr);
                         if (target == GDK_NONE)
                             gtk_drag_finish(context, FALSE, FALSE, time);
                         else
                             gtk_drag_get_data(w, context, target, time);
                         return TRUE; // the tree view's own handling does not run
                     }),
                     nullptr);
}

bool FirstDelivery(GdkDragContext *context, guint time) {
    if (g_object_get_data(G_OBJECT(context), "corvane-delivered"))
        return false;
    g_object_set_data(G_OBJECT(context), "corvane-delivered", GINT_TO_POINTER(1));
    // A copy for the source, whatever the drop does with it: nothing is
    // deleted where it came from.
    gtk_drag_finish(context, TRUE, FALSE, time);
    return true;
}

void PostToWindows(std::function<void()> task) {
    gtkui::PostToMainLoop([task = std::move(task)] {
        if (!AppContext::Get().Ending())
            task();
    });
}

namespace {

// Keeps at most 32 characters (not bytes) of what is typed or pasted.
void CutTo32(GtkEditable *editable, gpointer) {
    const char *text = gtk_entry_get_text(GTK_ENTRY(editable));
    if (g_utf8_strlen(text, -1) <= 32)
        return;
    const char *end = g_utf8_offset_to_pointer(text, 32);
    std::string kept(text, end);
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(CutTo32), nullptr);
    gtk_entry_set_text(GTK_ENTRY(editable), kept.c_str());
    gtk_editable_set_position(editable, -1);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(CutTo32), nullptr);
}

} // namespace

GtkWidget *PasswordFormGrid(std::initializer_list<std::pair<GtkWidget *, GtkWidget *>> rows,
                            GtkWidget *tip, GtkWidget *strength, GtkWidget *spinner,
                            GtkWidget *ok) {
    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 16);
    int row = 0;
    for (const auto &[label, field] : rows) {
        gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), field, 1, row++, 1, 1);
    }
    gtk_grid_attach(GTK_GRID(grid), tip, 1, row++, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), strength, 1, row++, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), spinner, 0, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), ok, 1, row, 1, 1);
    return grid;
}

GtkWidget *ShortField(const char *name) {
    GtkWidget *e = Named(gtk_entry_new(), name);
    g_signal_connect(e, "changed", G_CALLBACK(CutTo32), nullptr);
    return e;
}

GtkWidget *PasswordField(const char *name) {
    GtkWidget *e = ShortField(name);
    gtk_entry_set_visibility(GTK_ENTRY(e), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
    return e;
}

} // namespace macui
