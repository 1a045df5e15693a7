#include "platform/gzip_trailers.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace gpsum {

namespace {

// Inflates member after member of the bytes that pull() gives, to the
// end, checking each trailer (zlib's gzip mode does).
template <typename Pull>
std::string check_members(Pull pull) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 16 + 15: a gzip header and trailer around a window of 32 KiB.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "damaged";
    unsigned char in[32 * 1024];
    unsigned char out[32 * 1024];
    long long consumed = 0;  // raw bytes taken by zlib
    std::string problem;
    bool in_member = false;
    for (;;) {
        if (z.avail_in == 0) {
            long n = pull(in, sizeof in);
            if (n < 0) {
                problem = "damaged at byte " + std::to_string(consumed);
                break;
            }
            if (n == 0) {
                if (in_member) problem = "truncated at byte " + std::to_string(consumed);
                break;
            }
            z.next_in = in;
            z.avail_in = static_cast<uInt>(n);
        }
        // A new member must open with the gzip magic; anything else after
        // a whole member is trailing bytes.
        if (!in_member) {
            if (z.next_in[0] != 0x1f) break;
            in_member = true;
        }
        uInt before = z.avail_in;
        z.next_out = out;
        z.avail_out = sizeof out;
        int status = inflate(&z, Z_NO_FLUSH);
        consumed += before - z.avail_in;
        if (status == Z_STREAM_END) {
            in_member = false;
            inflateReset(&z);
        } else if (status == Z_DATA_ERROR) {
            std::string said = z.msg != nullptr ? z.msg : "";
            bool check = said.find("check") != std::string::npos;
            problem = (check ? "bad checksum at byte " : "damaged at byte ") + std::to_string(consumed);
            break;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            problem = "damaged at byte " + std::to_string(consumed);
            break;
        }
    }
    inflateEnd(&z);
    return problem;
}

}  // namespace

std::string gzip_trailers_problem(int fd) {
    off_t at = 0;
    return check_members([&](unsigned char* buffer, std::size_t size) -> long {
        for (;;) {
            ssize_t n = pread(fd, buffer, size, at);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) at += n;
            return static_cast<long>(n);
        }
    });
}

std::string gzip_trailers_problem(const void* bytes, std::size_t size) {
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    std::size_t left = size;
    return check_members([&](unsigned char* buffer, std::size_t room) -> long {
        std::size_t n = left < room ? left : room;
        std::memcpy(buffer, next, n);
        next += n;
        left -= n;
        return static_cast<long>(n);
    });
}

}  // namespace gpsum
