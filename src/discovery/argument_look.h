// What a named or listed path is, looked at once, in the one place that
// tells whether it is an archive: a folder (or nothing a batch can read,
// which the folder's job then reports), an archive, a path through one, or
// a regular file that is none.
#pragma once

#include <string>
#include <string_view>

namespace gpsum::cli {

enum class argument_kind { folder, archive, in_archive, plain_file, unreadable_file };

struct argument_look {
    argument_kind kind = argument_kind::folder;
    std::string archive;  // archive, in_archive: the archive's path
    std::string inner;    // in_archive: the path in it
    int error = 0;        // unreadable_file: the host's error
};

// One stat of path; a path through a regular file (ENOTDIR) has its
// leading parts looked at then, and only then.
argument_look look_at(const std::string& path);

// Whether a walk takes a file of this name for an archive it may look
// into: a name that ends in .zip, .7z, .tar or a compressed tar's suffix
// (.tar.gz, .tgz, .tar.bz2, .tbz2, .tbz, .tar.xz, .txz, .tar.zst, .tzst),
// in any ASCII case.  By the name alone, so that a walk opens no other
// file; a bare .gz or .xz is no archive here, for most hold none.
bool archive_by_name(std::string_view name);

// Whether the file a walk met at path, named like an archive, is one: a
// regular file whose first bytes show it (read only now).
bool walk_met_archive(const std::string& path);

}  // namespace gpsum::cli
