// A folder held in memory, as discovery read it from an archive: its
// entries named like the two files, each regular one's bytes held whole
// (izvads.txt's as far as a check reads of one), for its check to run over
// as over a folder on disk.
#pragma once

#include "jobs/check_run.h"
#include "platform/archive_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gpsum::cli {

struct held_file {
    std::string name;  // the last part of its path, as stored
    archive_entry_type type = archive_entry_type::regular;
    std::string_view bytes;  // a regular file's bytes: all of them, or the first
    std::int64_t size = 0;   // its size, which may be more than bytes holds
    std::string problem;     // why it could not be read ("truncated at byte N"), or empty
    // An ievads.txt too large to hold, run as the archive went by: what
    // that run gave, which the check takes as it is.
    std::shared_ptr<const check_run> streamed;
};

struct held_folder {
    std::shared_ptr<const void> owner;  // keeps what the files' bytes view alive
    std::string archive;                // as named
    std::string inner;                  // the folder's path in it
    std::vector<held_file> files;
    std::string damage;    // why a header of an entry in it cannot be trusted, or empty
    std::string ended_by;  // the damage that ended the archive after it, or empty
    // Why every folder of the archive fails (entries stored through a
    // link, which GNU tar writes wherever it points), or empty.
    std::string whole_archive;
};

}  // namespace gpsum::cli
