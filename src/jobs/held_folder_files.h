// File services over a folder held in memory (held_folder.h), as a
// confined batch meets such things on disk.  Only regular files open; a
// directory is refused as ever, and a link or a device for what it is,
// never followed.  Its listing, like a folder's on disk, holds the
// directories too: one of the names makes the other ambiguous.
#pragma once

#include "jobs/held_folder.h"
#include "jobs/memory_folder.h"

#include <span>

namespace gpsum::cli {

// What an archive's folder answers: nothing there is written, four files
// may be open at once, each file's length is known in full, and a refused
// folder opens nothing for writing.
inline constexpr memory_rules archive_rules{
    .first_handle = 5, .handles = 4, .read_only = true, .knows_lengths = true, .refusal_ends_writing = true};

class held_folder_files final : public memory_folder {
public:
    // The files' names are compared exactly; they stay where they are for
    // as long as this lives.  At most archive_rules' handles.
    explicit held_folder_files(std::span<const held_file> files, memory_rules rules = archive_rules)
        : memory_folder(rules, table_), files_(files) {}

private:
    bool find(const char* name, memory_file& file) override;
    void each_name(dos::entry_visitor visit, void* context) override;

    std::span<const held_file> files_;
    memory_handle table_[archive_rules.handles];
};

// Whether a folder holds both files, no directory of either name: it was
// whole before damage that ends the archive after it.
bool held_whole(const held_folder& folder);

}  // namespace gpsum::cli
