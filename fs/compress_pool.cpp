// Spare compression streams, kept per thread.
#ifdef _WIN32
#include <windows.h>
#endif

#include <vector>

#include "compress.h"

namespace {
constexpr size_t max_spares = 2;

struct spare_streams {
    std::vector<std::unique_ptr<deflater>> deflaters;
    std::vector<std::unique_ptr<inflater>> inflaters;
};

#ifdef _WIN32
// mingw-w64 runs the destructors of thread_local objects after winpthreads
// has freed the thread's storage, so a thread that ends with spares crashes
// on them. A fiber-local slot's callback frees them at thread exit instead.
spare_streams &spares() {
    static const DWORD slot = FlsAlloc([](void *p) { delete static_cast<spare_streams *>(p); });
    auto *s = static_cast<spare_streams *>(FlsGetValue(slot));
    if (!s) {
        s = new spare_streams;
        FlsSetValue(slot, s);
    }
    return *s;
}
#else
spare_streams &spares() {
    thread_local spare_streams mine;
    return mine;
}
#endif

template <typename T> std::unique_ptr<T> take(std::vector<std::unique_ptr<T>> &spares) {
    if (spares.empty())
        return nullptr;
    std::unique_ptr<T> s = std::move(spares.back());
    spares.pop_back();
    // Reset here, so a spare starts as a new stream whatever its last user left in it.
    s->reset();
    return s;
}

template <typename T> void keep(std::vector<std::unique_ptr<T>> &spares, std::unique_ptr<T> s) {
    // A null or surplus stream is not kept; the surplus one is freed when s goes out of scope.
    if (s && spares.size() < max_spares)
        spares.push_back(std::move(s));
}
} // namespace

std::unique_ptr<deflater> take_deflater() {
    auto d = take(spares().deflaters);
    return d ? std::move(d) : make_deflater();
}

std::unique_ptr<inflater> take_inflater() {
    auto i = take(spares().inflaters);
    return i ? std::move(i) : make_inflater();
}

void give_back(std::unique_ptr<deflater> d) {
    keep(spares().deflaters, std::move(d));
}
void give_back(std::unique_ptr<inflater> i) {
    keep(spares().inflaters, std::move(i));
}
