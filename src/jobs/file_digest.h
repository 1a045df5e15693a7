// The SHA-256 of the two files of a folder, read through the folder's own
// services (confined to it, as its check reads them): no path is looked up
// again that a folder swapped since could lead elsewhere.
#pragma once

#include "jobs/folder_entry.h"
#include "numfiles/name_lookup.h"
#include "report/folder_record.h"

namespace gpsum::cli {

// Fills the record's digests from the folder the names serve (the entry's
// held files for a folder of an archive): digested, or digest_problem set
// and the record failed for it.
void digest_folder(const list_entry& entry, name_lookup& names, folder_record& r);

}  // namespace gpsum::cli
