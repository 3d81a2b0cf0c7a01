// Spare compression streams, kept per thread.
#include <vector>

#include "compress.h"

namespace {
// At most this many spares of each kind wait on a thread.
constexpr size_t max_spares = 2;
// Each thread has its own lists, so no lock is needed; a stream joins the list of the thread that
// gives it back.
thread_local std::vector<std::unique_ptr<deflater>> spare_deflaters;
thread_local std::vector<std::unique_ptr<inflater>> spare_inflaters;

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
    auto d = take(spare_deflaters);
    return d ? std::move(d) : make_deflater();
}

std::unique_ptr<inflater> take_inflater() {
    auto i = take(spare_inflaters);
    return i ? std::move(i) : make_inflater();
}

void give_back(std::unique_ptr<deflater> d) {
    keep(spare_deflaters, std::move(d));
}
void give_back(std::unique_ptr<inflater> i) {
    keep(spare_inflaters, std::move(i));
}
