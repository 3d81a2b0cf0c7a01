// The crypto backend on Windows: CNG (bcrypt.dll), in place of OpenSSL.
// The algorithm providers are opened once and shared by every thread, as
// CNG allows; hash and key objects are per stream.
#include <windows.h>

#include <bcrypt.h>

#include <cassert>
#include <cerrno>
#include <new>

#include "crypto.h"

struct cng_hash {
    BCRYPT_HASH_HANDLE handle = nullptr;
};

// The key and the chaining value: CNG writes the last cipher block back
// into iv after each call, so the next call continues the chain.
struct cng_cipher {
    BCRYPT_KEY_HANDLE key = nullptr;
    uint8_t iv[16];
    bool encrypt = false;
};

namespace {

struct providers {
    BCRYPT_ALG_HANDLE sha1 = nullptr;
    BCRYPT_ALG_HANDLE aes_cbc = nullptr;
    providers() {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&sha1, BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
            sha1 = nullptr;
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&aes_cbc, BCRYPT_AES_ALGORITHM, nullptr, 0)))
            aes_cbc = nullptr;
        else if (!BCRYPT_SUCCESS(BCryptSetProperty(
                     aes_cbc, BCRYPT_CHAINING_MODE,
                     reinterpret_cast<PUCHAR>(const_cast<wchar_t *>(BCRYPT_CHAIN_MODE_CBC)),
                     sizeof BCRYPT_CHAIN_MODE_CBC, 0)))
            aes_cbc = nullptr;
    }
};

const providers &cng() {
    static const providers p;
    return p;
}

} // namespace

void sha1(const void *data, size_t n, uint8_t out[sha1_size]) {
    sha1_ctx h;
    h.update(data, n);
    h.final(out);
}

sha1_ctx::sha1_ctx() : ctx(new cng_hash) {
    // No object buffer given: CNG allocates the hash's state itself.
    if (!cng().sha1 ||
        !BCRYPT_SUCCESS(BCryptCreateHash(cng().sha1, &ctx->handle, nullptr, 0, nullptr, 0, 0))) {
        delete ctx;
        throw std::bad_alloc();
    }
}

sha1_ctx::~sha1_ctx() {
    BCryptDestroyHash(ctx->handle);
    delete ctx;
}

void sha1_ctx::update(const void *data, size_t n) {
    auto p = static_cast<PUCHAR>(const_cast<void *>(data));
    constexpr size_t step = size_t(1) << 30; // ULONG lengths
    while (n) {
        size_t k = n < step ? n : step;
        BCryptHashData(ctx->handle, p, static_cast<ULONG>(k), 0);
        p += k, n -= k;
    }
}

void sha1_ctx::final(uint8_t out[sha1_size]) {
    BCryptFinishHash(ctx->handle, out, sha1_size, 0);
}

aes_cbc::~aes_cbc() {
    if (ctx && ctx->key)
        BCryptDestroyKey(ctx->key);
    delete ctx;
}

int aes_cbc::init(const uint8_t key[32], const uint8_t iv[16], bool encrypt) {
    if (!ctx && !(ctx = new (std::nothrow) cng_cipher)) {
        errno = ENOMEM;
        return -1;
    }
    if (ctx->key)
        BCryptDestroyKey(ctx->key);
    ctx->key = nullptr;
    if (!cng().aes_cbc ||
        !BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(cng().aes_cbc, &ctx->key, nullptr, 0,
                                                   const_cast<PUCHAR>(key), 32, 0))) {
        ctx->key = nullptr;
        errno = ENOMEM;
        return -1;
    }
    for (int i = 0; i < 16; i++)
        ctx->iv[i] = iv[i];
    ctx->encrypt = encrypt;
    return 0;
}

void aes_cbc::update(const uint8_t *in, uint8_t *out, size_t n) {
    assert(n % 16 == 0);
    constexpr size_t step = size_t(1) << 30;
    while (n) {
        size_t k = n < step ? n : step;
        ULONG done = 0;
        auto src = const_cast<PUCHAR>(in);
        if (ctx->encrypt)
            BCryptEncrypt(ctx->key, src, static_cast<ULONG>(k), nullptr, ctx->iv, 16, out,
                          static_cast<ULONG>(k), &done, 0);
        else
            BCryptDecrypt(ctx->key, src, static_cast<ULONG>(k), nullptr, ctx->iv, 16, out,
                          static_cast<ULONG>(k), &done, 0);
        in += k, out += k, n -= k;
    }
}
