/*
 * Hashes with SHA-1, in one call or piece by piece, and runs an AES-256-CBC stream. A sha1_ctx is
 * ready once constructed, takes its data through update and ends with final; an aes_cbc needs a
 * successful init before its first update.
 */
#include "crypto.h"

#include <openssl/evp.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <new>

void sha1(const void *data, size_t n, uint8_t out[sha1_size]) {
    unsigned int len = 0;
    EVP_Digest(data, n, out, &len, EVP_sha1(), nullptr);
}

sha1_ctx::sha1_ctx() : ctx(EVP_MD_CTX_new()) {
    if (!ctx || !EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr))
        throw std::bad_alloc();
}

sha1_ctx::~sha1_ctx() {
    EVP_MD_CTX_free(ctx);
}

void sha1_ctx::update(const void *data, size_t n) {
    EVP_DigestUpdate(ctx, data, n);
}

void sha1_ctx::final(uint8_t out[sha1_size]) {
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx, out, &len);
}

aes_cbc::~aes_cbc() {
    EVP_CIPHER_CTX_free(ctx);
}

int aes_cbc::init(const uint8_t key[32], const uint8_t iv[16], bool encrypt) {
    if (!ctx && !(ctx = EVP_CIPHER_CTX_new())) {
        errno = ENOMEM;
        return -1;
    }
    if (!EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0)) {
        errno = ENOMEM;
        return -1;
    }
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    return 0;
}

void aes_cbc::update(const uint8_t *in, uint8_t *out, size_t n) {
    assert(n % 16 == 0);
    // EVP takes the length as an int, so large buffers go in steps of 1 GiB, a multiple of 16 that
    // keeps each step on whole blocks.
    constexpr size_t step = size_t(1) << 30;
    while (n) {
        size_t k = n < step ? n : step;
        int outl = 0;
        EVP_CipherUpdate(ctx, out, &outl, in, static_cast<int>(k));
        in += k, out += k, n -= k;
    }
}
