// An inventory read back for check --inventory: each folder's record
// judged against what the inventory lists of it, and the records of the
// listed folders that no check met.
#pragma once

#include "jobs/folder_entry.h"
#include "numfiles/name_lookup.h"
#include "platform/dos_files.h"
#include "report/folder_record.h"
#include "report/inventory_format.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gpsum::cli {

class inventory {
public:
    // Reads the inventory from file; false, with why ("FILE: line 3 is no
    // inventory line", or the host's error), when it cannot be.
    bool read(std::FILE* file, const std::string& shown, std::string& error);

    // The folders it lists, in its order.
    std::vector<std::string> folders() const;

    // A check's record judged, from any worker: a folder it lists that
    // could not be entered for not being there is not_found; one whose
    // check is OK is unlisted when it lists no such folder, changed when a
    // file's digest is not the one it lists.  A check that failed keeps
    // its verdict: what the folder came to comes first.
    void judge(folder_record& r) const;

    // The records of the listed folders no check met that were to be met:
    // those under a root (the root itself and, walked, every folder under
    // it), every one when there are no roots.  After the checks.
    std::vector<folder_record> not_met(const std::vector<std::string>& roots, bool walked) const;

private:
    std::vector<inventory_row> rows_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unique_ptr<std::atomic<bool>[]> met_;
};

// gpsum inventory on one folder: its check, for the names and what an
// archive could not give, and its digests, as an inventory record; an
// entry that names a file (an archive) is left for its folders.
folder_record inventory_folder(const list_entry& entry, const dos::folder_rules& rules);

}  // namespace gpsum::cli
