#pragma once

#include "cli/options.h"

#include <string>

namespace gpsum::cli {

// gpsum explain: how the folder's result arises, step by step, for a
// person (or as one JSON object).  Writes nothing to the folder.  Returns
// the run's status.
int explain_folder(const std::string& folder, const options& opts);

}  // namespace gpsum::cli
