/*
 * Translates between the line ends of a text file and bare line feeds, block by block. Reading
 * edits each block inside the caller's buffer and goes on until it has text or the data ends;
 * writing gathers the translated bytes into small pieces. The end-of-data state is kept by the
 * file services under the handle, so it outlasts a single call.
 */
#include "numfiles/text_mode.h"

#include "platform/dos_files.h"

#include <cstring>

namespace gpsum {

namespace {

constexpr unsigned char carriage_return = 13;
constexpr unsigned char line_feed = 10;
constexpr unsigned char ctrl_z = 26;

}  // namespace

unsigned text_read(dos::file_services& files, std::int16_t handle, unsigned char* buffer, unsigned count,
                   bool* read_error) {
    if (files.end_of_data(handle)) return 0;
    for (;;) {
        // count is passed on as 16 bits, so a request must fit in them.
        dos::result got = files.read(handle, buffer, static_cast<std::uint16_t>(count));
        if (!got.ok() || got.value <= 0) {
            if (!got.ok() && read_error != nullptr) *read_error = true;
            files.mark_end_of_data(handle);
            return 0;
        }
        auto raw = static_cast<unsigned>(got.value);
        unsigned char* end = buffer + raw;
        // Found before the squeeze, while buffer offsets still match file offsets. With 10 bytes
        // read and Ctrl-Z at offset 4, the seek goes back 6 and lands on it.
        auto* stop = static_cast<unsigned char*>(std::memchr(buffer, ctrl_z, raw));
        unsigned char* scan_end = stop != nullptr ? stop : end;
        // Squeeze out the carriage returns in place, one run at a time.
        unsigned char* kept = buffer;
        unsigned char* from = buffer;
        // For A, CR, LF, B the run A stays in place, the CR is skipped, and LF, B slide down by
        // one, so 3 bytes are delivered. The runs may overlap, hence memmove.
        while (from < scan_end) {
            auto* cr = static_cast<unsigned char*>(
                std::memchr(from, carriage_return, static_cast<std::size_t>(scan_end - from)));
            unsigned char* run_end = cr != nullptr ? cr : scan_end;
            std::size_t run = static_cast<std::size_t>(run_end - from);
            if (kept != from) std::memmove(kept, from, run);
            kept += run;
            from = run_end + (cr != nullptr ? 1 : 0);
        }
        auto delivered = static_cast<unsigned>(kept - buffer);
        if (stop != nullptr) {
            files.seek(handle, -static_cast<std::int32_t>(end - stop), dos::origin::current);
            files.mark_end_of_data(handle);
            return delivered;
        }
        // Returning 0 here would tell the caller that the data had ended.
        if (delivered > 0) return delivered;
        // Nothing but carriage returns: the block gave no text, read on.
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
