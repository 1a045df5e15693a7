/*
 * Keeps nettle's hash state inside the object's own byte buffer: the constructor builds it there,
 * and add and hex reach it through one cast.
 */
#include "platform/sha256.h"

#include <nettle/sha2.h>

#include <new>

namespace gpsum {

static_assert(sizeof(sha256_ctx) <= 128 && alignof(sha256_ctx) <= 8);

namespace {

sha256_ctx* context_of(unsigned char* bytes) { return std::launder(reinterpret_cast<sha256_ctx*>(bytes)); }

}  // namespace

bool digests_built_in() { return true; }

sha256::sha256() { sha256_init(new (context_) sha256_ctx); }

void sha256::add(const void* bytes, std::size_t size) {
    sha256_update(context_of(context_), size, static_cast<const std::uint8_t*>(bytes));
}

std::string sha256::hex() {
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    // Nettle also resets the context here, so a later add starts a new digest.
    sha256_digest(context_of(context_), sizeof digest, digest);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        // High half first: 0x3A gives '3', then 'a'.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace gpsum
