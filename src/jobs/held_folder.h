// A folder held in memory, as discovery read it from an archive: its
// entries named like the two files, each regular one's bytes held whole
// (izvads.txt's as far as a check reads of one), for its check to run over
// as over a folder on disk.
#pragma once

#include "jobs/check_run.h"
#include "platform/archive_reader.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gpsum::cli {

struct held_file;

// An ievads.txt of at least this many bytes is held in bytes of its own,
// which stay where they are while the archive is read on, and its run may
// be made then, beside the reading (input_run).
inline constexpr std::size_t held_apart = 4096;

// The run of an ievads.txt held from an archive, made once, whoever asks
// first: a worker while the archive is still read, or its folder's check.
// The run reads nothing but the file's bytes (the folder's izvads.txt is
// captured, never read), so it is the same whichever makes it; the check
// takes it only where the names resolve to that file.
class input_run {
public:
    input_run() = default;
    // A run made already, as an entry too large to hold went by.
    explicit input_run(check_run made);
    input_run(const input_run&) = delete;
    input_run& operator=(const input_run&) = delete;

    const check_run& of(const held_file& file);

private:
    std::once_flag once_;
    check_run result_;
};

struct held_file {
    std::string name;  // the last part of its path, as stored
    archive_entry_type type = archive_entry_type::regular;
    std::string_view bytes;  // a regular file's bytes: all of them, or the first
    std::int64_t size = 0;   // its size, which may be more than bytes holds
    std::string problem;     // why it could not be read ("truncated at byte N"), or empty
    // An ievads.txt's run, where it may be made before the check (one held
    // apart) or was made as the archive went by (one too large to hold).
    std::shared_ptr<input_run> run;
    // The SHA-256 of all its bytes in hex, made as they went by, where
    // bytes holds only the first of them (an izvads.txt's); else empty.
    std::string digest;
    // When it was last modified, by its header, in seconds since the epoch.
    std::int64_t modified = archive_item::modified_unknown;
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

// A run that may be made now, beside the reading of the archive.  It
// keeps the file's bytes alive itself: no folder may ever hold its run (a
// copy a later one replaced, a case twin), and the archive's pass may be
// gone (the next archive read, a signal) before a worker gets to it.
struct early_run {
    std::shared_ptr<const void> owner;  // keeps what file.bytes views alive
    std::shared_ptr<input_run> run;
    held_file file;
};

}  // namespace gpsum::cli
