// A digest of the bytes a file's reads gave, in the order and pieces they
// came in: a run that read the same bytes the same way has the same one,
// and one that read others almost surely not.  Not made to stand against a
// file written to collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gpsum::cli {

class read_digest {
public:
    void add(const void* bytes, std::size_t count) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        std::size_t words = count / 8;
        for (std::size_t i = 0; i < words; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            mix(w);
        }
        // The tail with the read's length, so that pieces of other sizes
        // differ too.
        std::uint64_t tail = 0;
        std::memcpy(&tail, p + 8 * words, count % 8);
        mix(tail);
        mix(count);
    }
    friend bool operator==(const read_digest&, const read_digest&) = default;

private:
    void mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15u;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0x6A09E667F3BCC908u;
};

}  // namespace gpsum::cli
