#pragma once

#include "report/folder_record.h"
#include "numfiles/name_lookup.h"
#include "progression/arithmetic_variant.h"

#include <string>

namespace gpsum::cli {

// gpsum explain: how the folder's result arises, step by step, for a
// person.  Writes nothing to the folder.  The record's status is the run's.
// Under a variant, the run is the one a build of that variant makes.
folder_record explain_folder(const std::string& folder, bool follow_symlinks,
                             arithmetic_variant variant = arithmetic_variant::program);
// The steps of the run over names, into the record made for its folder.
void explain_with(folder_record& r, name_lookup& names, arithmetic_variant variant = arithmetic_variant::program);

}  // namespace gpsum::cli
