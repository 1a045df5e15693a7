// What a folder's job is given: the folder, as discovery found it.
#pragma once

#include "jobs/held_folder.h"
#include "report/folder_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpsum::cli {

// What the walk saw of a batch folder, for its job: the folder is not
// listed again to find its names in another case.
struct walk_seen {
    bool walked = false;
    // The entries equal to ievads.txt or izvads.txt ignoring case, in the
    // order the directory gave them, as its listing would.
    std::vector<std::string> matches;
    // The directory read, when the host tells it, so that one put in its
    // place since is not taken for it.
    bool identified = false;
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const walk_seen&) const = default;
};

// One entry: a folder, or, when problem is set, an entry that names none
// ("entry 17 is longer than 4096 bytes"), for a report of its own.  A
// problem of a walk (-r) names the directory it could not read in folder.
struct list_entry {
    std::string folder;
    std::string problem;
    walk_seen seen;  // a folder a walk found: what it saw there
    // Named or listed with files_at_their_turn: what it names is not known.
    bool unlooked = false;
    // A folder of an archive, held in memory as the archive was read.
    std::shared_ptr<const held_folder> held;
    // A record discovery made itself (an archive's damage, a file that is
    // no archive).
    std::shared_ptr<const folder_record> made;
    bool operator==(const list_entry&) const = default;
};

}  // namespace gpsum::cli
