// A folder list split whole, for the fuzz target to hold the streaming
// reader to.
#pragma once

#include "discovery/folder_list.h"

#include <string>
#include <vector>

namespace gpsum_fuzz {

// The entries of bytes, each made by the product's rule for one entry, as
// folder_list gives them; the empty ones skipped.
std::vector<gpsum::cli::list_entry> split_list(const std::string& bytes, bool null_separated);

}  // namespace gpsum_fuzz
