// The gzip trailers of a .tar.gz: each member ends in the CRC-32 and the
// length of what it decompresses to, and libarchive's gzip reader reads
// them without comparing.  A stream whose data no longer matches them is
// damaged, though every entry in it may have come out whole.
#pragma once

#include <cstddef>
#include <string>

namespace gpsum {

// The problem with the gzip stream in the descriptor's file (read with
// pread, so that its offset is untouched) or in memory: "" when every
// member's trailer holds, else "bad checksum at byte N" or "truncated at
// byte N", N the raw bytes read when it was found.  Bytes after the last
// member that are not one are let be, as gzip lets them be.
std::string gzip_trailers_problem(int fd);
std::string gzip_trailers_problem(const void* bytes, std::size_t size);

}  // namespace gpsum
