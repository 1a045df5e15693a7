#pragma once

#include "report/folder_record.h"
#include "numfiles/name_lookup.h"

#include <string>

namespace gpsum::cli {

// gpsum explain: how the folder's result arises, step by step, for a
// person.  Writes nothing to the folder.  The record's status is the run's.
folder_record explain_folder(const std::string& folder, bool follow_symlinks);
// The steps of the run over names, into the record made for its folder.
void explain_with(folder_record& r, name_lookup& names);

}  // namespace gpsum::cli
