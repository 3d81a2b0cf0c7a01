// The boundary of the public interface: no exception leaves the core; an
// allocation failure inside becomes -1 (or NULL) with ENOMEM.
#ifndef FS_API_H
#define FS_API_H

#include <cerrno>
#include <new>

#include "vault.h"

// Runs body for a public call that needs a mounted vault.
template <typename F> int api_call(F &&body) {
    if (require_mounted() < 0)
        return -1;
    try {
        return body();
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return -1;
    }
}

template <typename F> auto api_call_ptr(F &&body) -> decltype(body()) {
    if (require_mounted() < 0)
        return nullptr;
    try {
        return body();
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return nullptr;
    }
}

#endif
