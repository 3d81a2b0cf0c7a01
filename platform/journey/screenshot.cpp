// Saves what the X display shows as a PNG: the journey tests keep a picture
// of every page they pass.
//
//   screenshot OUT.png [X Y W H]
#include <gdk/gdk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUT.png [X Y W H]\n", argv[0]);
        return 2;
    }
    if (!gdk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "screenshot: no display\n");
        return 1;
    }
    GdkWindow *root = gdk_get_default_root_window();
    int x = 0, y = 0, w = gdk_window_get_width(root), h = gdk_window_get_height(root);
    if (argc == 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = std::atoi(argv[4]);
        h = std::atoi(argv[5]);
    }
    GdkPixbuf *shot = gdk_pixbuf_get_from_window(root, x, y, w, h);
    if (!shot || !gdk_pixbuf_save(shot, argv[1], "png", nullptr, nullptr)) {
        std::fprintf(stderr, "screenshot: cannot save %s\n", argv[1]);
        return 1;
    }
    g_object_unref(shot);
    return 0;
}
