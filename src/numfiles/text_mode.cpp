#include "numfiles/text_mode.h"

#include "platform/dos_files.h"

#include <cstdint>
#include <cstring>

namespace gpsum {

namespace {

constexpr unsigned char carriage_return = 13;
constexpr unsigned char line_feed = 10;
constexpr unsigned char ctrl_z = 26;

// The text of a raw block: the runs of bytes between its carriage returns,
// up to its first Ctrl-Z.  visit(run, length) is called for each run in
// order; returns the Ctrl-Z, or nullptr when the block has none.
template <class visit_run>
const unsigned char* text_runs(const unsigned char* block, unsigned length, visit_run visit) {
    const unsigned char* end = block + length;
    const auto* stop = static_cast<const unsigned char*>(std::memchr(block, ctrl_z, length));
    const unsigned char* scan_end = stop != nullptr ? stop : end;
    const unsigned char* from = block;
    while (from < scan_end) {
        const auto* cr = static_cast<const unsigned char*>(
            std::memchr(from, carriage_return, static_cast<std::size_t>(scan_end - from)));
        const unsigned char* run_end = cr != nullptr ? cr : scan_end;
        if (!visit(from, static_cast<std::size_t>(run_end - from))) break;
        from = run_end + (cr != nullptr ? 1 : 0);
    }
    return stop;
}

unsigned carriage_returns(const unsigned char* from, const unsigned char* end);

}  // namespace

unsigned text_read(dos::file_services& files, std::int16_t handle, unsigned char* buffer, unsigned count,
                   bool* read_error) {
    if (files.end_of_data(handle)) return 0;
    for (;;) {
        dos::result got = files.read(handle, buffer, static_cast<std::uint16_t>(count));
        if (!got.ok() || got.value <= 0) {
            if (!got.ok() && read_error != nullptr) *read_error = true;
            files.mark_end_of_data(handle);
            return 0;
        }
        auto raw = static_cast<unsigned>(got.value);
        // Squeeze out the carriage returns in place, one run at a time.
        unsigned char* kept = buffer;
        const unsigned char* stop = text_runs(buffer, raw, [&](const unsigned char* run, std::size_t length) {
            if (kept != run) std::memmove(kept, run, length);
            kept += length;
            return true;
        });
        auto delivered = static_cast<unsigned>(kept - buffer);
        if (stop != nullptr) {
            files.seek(handle, -static_cast<std::int32_t>(buffer + raw - stop), dos::origin::current);
            files.mark_end_of_data(handle);
            return delivered;
        }
        if (delivered > 0) return delivered;
        // Nothing but carriage returns: the block gave no text, read on.
    }
}

namespace {

// The carriage returns in [from, end), eight bytes at a time: a byte of
// x = word ^ 0x0D...0D is zero exactly where the word holds one, and only
// a zero byte keeps its top bit clear in ((x & 0x7F..7F) + 0x7F..7F) | x,
// whose sums cannot carry from one byte into the next.  (No popcount: the
// baseline x86-64 has no instruction for it.)
unsigned carriage_returns(const unsigned char* from, const unsigned char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu;
    unsigned count = 0;
    for (; end - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, sizeof word);
        std::uint64_t x = word ^ (ones * carriage_return);
        std::uint64_t nonzero = ((x & low7) + low7) | x;
        // One bit a carriage return, at the bottom of its byte; the
        // multiplication adds the eight bytes into the top one.
        std::uint64_t flags = (~nonzero & ~low7) >> 7;
        count += static_cast<unsigned>((flags * ones) >> 56);
    }
    for (; from < end; ++from) count += *from == carriage_return ? 1u : 0u;
    return count;
}

}  // namespace

// The runs' lengths add up to the bytes before the Ctrl-Z less their
// carriage returns: counted so, the count costs the run's reads little
// beside the squeeze.
unsigned text_length(const unsigned char* block, unsigned length) {
    const auto* stop = static_cast<const unsigned char*>(std::memchr(block, ctrl_z, length));
    const unsigned char* end = stop != nullptr ? stop : block + length;
    return static_cast<unsigned>(end - block) - carriage_returns(block, end);
}

raw_place locate_text_byte(dos::file_services& files, std::int16_t handle, std::uint64_t text_offset) {
    unsigned char block[512];
    raw_place place;
    std::uint64_t text_before = 0;  // text bytes in the blocks before this one
    std::uint64_t raw_before = 0;
    for (;;) {
        dos::result got = files.read(handle, block, sizeof block);
        if (!got.ok() || got.value <= 0) {
            place.offset = raw_before;
            return place;
        }
        auto raw = static_cast<unsigned>(got.value);
        bool found = false;
        const unsigned char* stop = text_runs(block, raw, [&](const unsigned char* run, std::size_t length) {
            if (text_offset - text_before < length) {
                const unsigned char* at = run + (text_offset - text_before);
                place.offset = raw_before + static_cast<std::uint64_t>(at - block);
                place.byte = *at;
                found = true;
                return false;
            }
            text_before += length;
            return true;
        });
        if (found) return place;
        if (stop != nullptr) {
            place.offset = raw_before + static_cast<std::uint64_t>(stop - block);
            place.byte = ctrl_z;
            place.ctrl_z = true;
            return place;
        }
        raw_before += raw;
    }
}

bool text_write(dos::file_services& files, std::int16_t handle, const unsigned char* bytes, unsigned count) {
    // A piece goes out once it holds 128 bytes; the pair of a line feed can
    // take it to 129.
    constexpr unsigned piece_limit = 128;
    unsigned char piece[piece_limit + 1];
    unsigned filled = 0;
    auto send = [&]() {
        dos::result put = files.write(handle, piece, static_cast<std::uint16_t>(filled));
        bool whole = put.ok() && static_cast<unsigned>(put.value) == filled;
        filled = 0;
        return whole;
    };
    // At most 127 bytes are held when a step begins, so a line feed's pair fills 129 at the most.
    // A carriage return already before a line feed is not looked for: CR LF goes out as CR CR LF.
    for (unsigned i = 0; i < count; ++i) {
        if (bytes[i] == line_feed) piece[filled++] = carriage_return;
        piece[filled++] = bytes[i];
        if (filled >= piece_limit && !send()) return false;
    }
    // Nothing is left over when count was 0 or the last piece went out at the limit, and then no
    // empty write is made.
    return filled == 0 || send();
}

bool text_close(dos::file_services& files, std::int16_t handle) {
    // The end-of-data mark goes with the handle's record.
    return files.close(handle).ok();
}

}  // namespace gpsum
