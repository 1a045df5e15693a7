// Whether a regular file is an archive gpsum reads, told by its first
// bytes as the readers tell it, not by its name: so that a build without
// the readers can still say that what it was given is an archive.
#pragma once

#include <cstddef>
#include <string>

namespace gpsum {

enum class file_content { unreadable, archive, other };

// The content a file's first bytes show: a zip, a tar (the ustar mark), a
// 7z, or a gzip, bzip2, xz or zstd stream (a compressed tar, the reader
// finds out).
file_content content_of(const unsigned char* head, std::size_t size);

// The head of the file at path (UTF-8), told apart; error is the host's
// when it cannot be read.
file_content content_of_file(const std::string& path, int& error);

// Whether path names a regular file (a link to one followed) that shows an
// archive.
bool names_archive(const std::string& path);

// An argument that is no folder because a leading part of it is an
// archive: that archive, and the path in it.  false otherwise (a folder, a
// file, nothing there); the parts are looked at only in that case.
bool path_in_archive(const std::string& argument, std::string& archive, std::string& inner);

// The bytes content_of needs: the tar mark ends at 263.
inline constexpr std::size_t sniffed_bytes = 512;

}  // namespace gpsum
