// desktop-peer: a stand-in for the desktop's file manager in tests, written
// with plain GTK 3 (no part of the toolkit), so that drags between it and the
// toolkit's windows cross a real process boundary over X.
//
//   desktop-peer [--at X,Y] source FILE...
//       a window titled "desktop-peer source" that drags the FILEs out as
//       text/uri-list and x-special/gnome-copied-files (copy or move allowed);
//       logs "sent TARGET DATA" per rendered target and "dragend ACTION"
//       (copy, move or none) when the drag ends
//   desktop-peer [--at X,Y] target OUTPUT_DIR
//       a window titled "desktop-peer target" that takes drops of
//       text/uri-list as a copy: logs "received TARGET DATA", then for each
//       address "copied NAME" (the file copied into OUTPUT_DIR) or
//       "skipped ADDRESS: REASON" (not a file:// address, unreadable, or a
//       file of that name already there: nothing is overwritten)
//
// The log goes to standard output, one line each, data with \r and \n
// escaped; the first line is "window XID" once the window is on the screen.
// Nothing dropped is ever deleted at its source, whatever the action.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Peer {
    bool source = false;
    std::vector<std::string> uris; // source: what a drag carries
    std::string outputDir;         // target: where dropped files are copied
    bool dragFailed = false;
};

void Log(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Escaped(const char *data, gint length) {
    std::string out;
    for (gint i = 0; i < length; ++i) {
        char c = data[i];
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

const char *ActionName(GdkDragAction action) {
    return action == GDK_ACTION_COPY ? "copy" : action == GDK_ACTION_MOVE ? "move" : "none";
}

// ---- the source -----------------------------------------------------------

enum SourceTarget : guint { kUriList, kCopiedFiles };

void OnDataGet(GtkWidget *, GdkDragContext *, GtkSelectionData *selection, guint info, guint,
               gpointer data) {
    const Peer &peer = *static_cast<Peer *>(data);
    std::string text = info == kUriList ? "" : "copy";
    for (const std::string &uri : peer.uris)
        text += info == kUriList ? uri + "\r\n" : "\n" + uri;
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar *>(text.data()),
                           static_cast<gint>(text.size()));
    gchar *target = gdk_atom_name(gtk_selection_data_get_target(selection));
    Log(std::string("sent ") + target + " " + Escaped(text.data(), static_cast<gint>(text.size())));
    g_free(target);
}

gboolean OnDragFailed(GtkWidget *, GdkDragContext *, GtkDragResult, gpointer data) {
    static_cast<Peer *>(data)->dragFailed = true;
    return TRUE; // no animation of the icon flying back
}

void OnDragEnd(GtkWidget *, GdkDragContext *context, gpointer data) {
    Peer &peer = *static_cast<Peer *>(data);
    bool done = !peer.dragFailed && gdk_drag_drop_succeeded(context);
    Log(std::string("dragend ") +
        (done ? ActionName(gdk_drag_context_get_selected_action(context)) : "none"));
    peer.dragFailed = false;
}

void MakeSource(GtkWidget *box, Peer &peer) {
    GtkTargetEntry targets[] = {
        {const_cast<gchar *>("text/uri-list"), 0, kUriList},
        {const_cast<gchar *>("x-special/gnome-copied-files"), 0, kCopiedFiles},
    };
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, G_N_ELEMENTS(targets),
                        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(OnDataGet), &peer);
    g_signal_connect(box, "drag-failed", G_CALLBACK(OnDragFailed), &peer);
    g_signal_connect(box, "drag-end", G_CALLBACK(OnDragEnd), &peer);
}

// ---- the target -----------------------------------------------------------

// Copies one dropped address into the output folder; the reason when not.
std::string CopyIn(const Peer &peer, const char *uri) {
    gchar *scheme = g_uri_parse_scheme(uri);
    bool isFile = scheme && g_ascii_strcasecmp(scheme, "file") == 0;
    g_free(scheme);
    if (!isFile)
        return std::string("skipped ") + uri + ": not a file:// address";
    GFile *from = g_file_new_for_uri(uri);
    gchar *name = g_file_get_basename(from);
    gchar *path = g_build_filename(peer.outputDir.c_str(), name, nullptr);
    GFile *to = g_file_new_for_path(path);
    GError *error = nullptr;
    std::string result = g_file_copy(from, to, G_FILE_COPY_NONE, nullptr, nullptr, nullptr, &error)
                             ? std::string("copied ") + name
                             : std::string("skipped ") + uri + ": " + error->message;
    if (error)
        g_error_free(error);
    g_object_unref(to);
    g_free(path);
    g_free(name);
    g_object_unref(from);
    return result;
}

gboolean OnDrop(GtkWidget *widget, GdkDragContext *context, gint, gint, guint time, gpointer) {
    GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
    if (gtk_drag_dest_find_target(widget, context, nullptr) != uriList) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return TRUE;
    }
    gtk_drag_get_data(widget, context, uriList, time);
    return TRUE;
}

// The drop succeeds when every address was copied; the source is never asked
// to delete anything.
void OnDataReceived(GtkWidget *, GdkDragContext *context, gint, gint, GtkSelectionData *selection,
                    guint, guint time, gpointer data) {
    const Peer &peer = *static_cast<Peer *>(data);
    gint length = gtk_selection_data_get_length(selection);
    const auto *bytes = reinterpret_cast<const char *>(gtk_selection_data_get_data(selection));
    gchar *target = gdk_atom_name(gtk_selection_data_get_target(selection));
    Log(std::string("received ") + target + " " +
        (length >= 0 ? Escaped(bytes, length) : std::string("(refused)")));
    g_free(target);
    bool allCopied = length > 0;
    if (length > 0) {
        std::string text(bytes, static_cast<std::size_t>(length));
        gchar **uris = g_uri_list_extract_uris(text.c_str());
        for (gchar **uri = uris; *uri; ++uri) {
            std::string line = CopyIn(peer, *uri);
            allCopied &= line.rfind("copied ", 0) == 0;
            Log(line);
        }
        g_strfreev(uris);
    }
    gtk_drag_finish(context, allCopied, FALSE, time);
}

void MakeTarget(GtkWidget *box, Peer &peer) {
    GtkTargetEntry targets[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};
    // GTK answers the motion (a copy); the drop and its data are handled here.
    gtk_drag_dest_set(
        box, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT),
        targets, G_N_ELEMENTS(targets), GDK_ACTION_COPY);
    g_signal_connect(box, "drag-drop", G_CALLBACK(OnDrop), &peer);
    g_signal_connect(box, "drag-data-received", G_CALLBACK(OnDataReceived), &peer);
}

// ---- the window -------------------------------------------------------------

gboolean OnMapped(GtkWidget *window, GdkEvent *, gpointer) {
    Log("window " + std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(window))));
    return FALSE;
}

int Usage(const char *program) {
    std::fprintf(stderr,
                 "usage: %s [--at X,Y] source FILE...\n"
                 "       %s [--at X,Y] target OUTPUT_DIR\n",
                 program, program);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "desktop-peer: no display\n");
        return 1;
    }
    int arg = 1, x = 600, y = 40;
    if (arg + 1 < argc && std::string(argv[arg]) == "--at") {
        if (std::sscanf(argv[arg + 1], "%d,%d", &x, &y) != 2)
            return Usage(argv[0]);
        arg += 2;
    }
    if (arg + 1 >= argc)
        return Usage(argv[0]);
    std::string mode = argv[arg++];
    Peer peer;
    if (mode == "source") {
        peer.source = true;
        for (; arg < argc; ++arg) {
            gchar *absolute = g_canonicalize_filename(argv[arg], nullptr);
            gchar *uri = g_filename_to_uri(absolute, nullptr, nullptr);
            g_free(absolute);
            if (!uri) {
                std::fprintf(stderr, "desktop-peer: %s cannot be named as a file:// address\n",
                             argv[arg]);
                return 1;
            }
            peer.uris.emplace_back(uri);
            g_free(uri);
        }
    } else if (mode == "target" && arg + 1 == argc) {
        peer.outputDir = argv[arg];
        if (!g_file_test(peer.outputDir.c_str(), G_FILE_TEST_IS_DIR)) {
            std::fprintf(stderr, "desktop-peer: %s is not a folder\n", peer.outputDir.c_str());
            return 1;
        }
    } else {
        return Usage(argv[0]);
    }

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    std::string title = "desktop-peer " + mode;
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), 240, 160);
    gtk_window_move(GTK_WINDOW(window), x, y);
    GtkWidget *box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(box), gtk_label_new(title.c_str()));
    gtk_container_add(GTK_CONTAINER(window), box);
    if (peer.source)
        MakeSource(box, peer);
    else
        MakeTarget(box, peer);
    g_signal_connect(window, "map-event", G_CALLBACK(OnMapped), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
