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
        // Word i goes to lane i mod 4: four chains of multiplications side
        // by side, kept in locals (the bytes may alias the lanes), so that
        // a check of a long input that is mostly blanks, which the reader
        // skips fast, is not held up by its digest.
        std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
        std::size_t i = 0;
        for (; i + 4 <= words; i += 4) {
            std::uint64_t w[4];
            std::memcpy(w, p + 8 * i, sizeof w);
            mix(a, w[0]);
            mix(b, w[1]);
            mix(c, w[2]);
            mix(d, w[3]);
        }
        lanes_[0] = a;
        lanes_[1] = b;
        lanes_[2] = c;
        lanes_[3] = d;
        for (; i < words; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            mix(lanes_[i % 4], w);
        }
        // The tail with the read's length, so that pieces of other sizes
        // differ too.
        std::uint64_t tail = 0;
        std::memcpy(&tail, p + 8 * words, count % 8);
        mix(lanes_[words % 4], tail);
        mix(lanes_[0], count);
    }
    friend bool operator==(const read_digest&, const read_digest&) = default;

private:
    static void mix(std::uint64_t& h, std::uint64_t w) {
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    std::uint64_t lanes_[4] = {0x6A09E667F3BCC908u, 0xBB67AE8584CAA73Bu, 0x3C6EF372FE94F82Bu, 0xA54FF53A5F1D36F1u};
};

}  // namespace gpsum::cli
