// What a named or listed path is, looked at once, in the one place that
// tells whether it is an archive: a folder (or nothing a batch can read,
// which the folder's job then reports), an archive, a path through one, or
// a regular file that is none.
#pragma once

#include <string>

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

}  // namespace gpsum::cli
