// What libarchive's zip reader and xz filter call beside their own code,
// given here so that the libraries that would bring it (nettle, and
// liblzma's CRC-64 chooser) are not linked: each runs a constructor at
// every start of the process, bare run included, where gpsum must start as
// fast as a process can.
//
// The zip reader calls the cipher and HMAC only to decrypt an entry with
// the passphrase given to it; gpsum gives none, and refuses an encrypted
// entry before reading it.  Should they be reached, they leave zeros,
// which no entry's authentication code matches.
#include <lzma.h>
#include <nettle/aes.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void zeros(std::size_t length, std::uint8_t* dst) { std::memset(dst, 0, length); }

// CRC-64 of ECMA-182, bits reflected, as the xz format checks it.
constexpr std::array<std::uint64_t, 256> crc64_table = [] {
    std::array<std::uint64_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::uint64_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? (c >> 1) ^ 0xC96C5795D7870F42u : c >> 1;
        table[i] = c;
    }
    return table;
}();

}  // namespace

extern "C" {

// Where the program links nettle for its digests (digests.cmake), nettle's
// own ciphers come with them: its dispatch of the processor's code, which
// the digests need, defines them.
#if !GPSUM_NETTLE_LINKED
void nettle_aes128_set_encrypt_key(struct aes128_ctx* ctx, const std::uint8_t*) { std::memset(ctx, 0, sizeof *ctx); }
void nettle_aes192_set_encrypt_key(struct aes192_ctx* ctx, const std::uint8_t*) { std::memset(ctx, 0, sizeof *ctx); }
void nettle_aes256_set_encrypt_key(struct aes256_ctx* ctx, const std::uint8_t*) { std::memset(ctx, 0, sizeof *ctx); }
void nettle_aes128_encrypt(const struct aes128_ctx*, std::size_t length, std::uint8_t* dst, const std::uint8_t*) {
    zeros(length, dst);
}
void nettle_aes192_encrypt(const struct aes192_ctx*, std::size_t length, std::uint8_t* dst, const std::uint8_t*) {
    zeros(length, dst);
}
void nettle_aes256_encrypt(const struct aes256_ctx*, std::size_t length, std::uint8_t* dst, const std::uint8_t*) {
    zeros(length, dst);
}
#endif
void nettle_hmac_sha1_set_key(struct hmac_sha1_ctx* ctx, std::size_t, const std::uint8_t*) {
    std::memset(ctx, 0, sizeof *ctx);
}
void nettle_hmac_sha1_update(struct hmac_sha1_ctx*, std::size_t, const std::uint8_t*) {}
void nettle_hmac_sha1_digest(struct hmac_sha1_ctx*, std::size_t length, std::uint8_t* digest) { zeros(length, digest); }
void nettle_pbkdf2_hmac_sha1(std::size_t, const std::uint8_t*, unsigned, std::size_t, const std::uint8_t*,
                             std::size_t length, std::uint8_t* dst) {
    zeros(length, dst);
}

std::uint64_t lzma_crc64(const std::uint8_t* buf, std::size_t size, std::uint64_t crc) noexcept {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = crc64_table[static_cast<std::uint8_t>(crc ^ buf[i])] ^ (crc >> 8);
    return ~crc;
}

}  // extern "C"
