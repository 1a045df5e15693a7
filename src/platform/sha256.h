// SHA-256 from the host's cryptographic library (nettle), where the build
// has it (GPSUM_DIGESTS); elsewhere digests_built_in() is false and no
// digest is made.
#pragma once

#include <cstddef>
#include <string>

namespace gpsum {

bool digests_built_in();

// A digest under way: bytes added in any pieces, then its 64 lowercase hex
// digits.
class sha256 {
public:
    sha256();
    void add(const void* bytes, std::size_t size);
    std::string hex();

private:
    // The library's context, kept here so that no digest allocates; the
    // source that uses it asserts that it fits.
    // Untouched where the build makes no digests.
    [[maybe_unused]] alignas(8) unsigned char context_[128];
};

}  // namespace gpsum
