// SHA-1 and AES-256-CBC without cipher padding. One backend is chosen at
// build time: OpenSSL's EVP interface (crypto.cpp, which uses the
// processor's AES instructions), or Windows' CNG (crypto_cng.cpp, with
// FS_CRYPTO_CNG defined).
#ifndef FS_CRYPTO_H
#define FS_CRYPTO_H

#include <cstddef>
#include <cstdint>

#ifdef FS_CRYPTO_CNG
struct cng_hash;
struct cng_cipher;
typedef cng_hash EVP_MD_CTX;
typedef cng_cipher EVP_CIPHER_CTX;
#else
typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
#endif

constexpr size_t sha1_size = 20;

void sha1(const void *data, size_t n, uint8_t out[sha1_size]);

struct sha1_ctx {
    EVP_MD_CTX *ctx;
    sha1_ctx();
    ~sha1_ctx();
    sha1_ctx(const sha1_ctx &) = delete;
    sha1_ctx &operator=(const sha1_ctx &) = delete;
    void update(const void *data, size_t n);
    void final(uint8_t out[sha1_size]);
};

// A running AES-256-CBC stream: each call continues the chain of the last.
struct aes_cbc {
    EVP_CIPHER_CTX *ctx = nullptr;
    aes_cbc() = default;
    ~aes_cbc();
    aes_cbc(const aes_cbc &) = delete;
    aes_cbc &operator=(const aes_cbc &) = delete;
    int init(const uint8_t key[32], const uint8_t iv[16], bool encrypt);
    // n must be a multiple of 16; in and out may be the same buffer.
    void update(const uint8_t *in, uint8_t *out, size_t n);
};

#endif
