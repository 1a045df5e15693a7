// The two names a run knows its files by, as DOS media leave them.
#pragma once

namespace gpsum {

inline constexpr const char* input_name = "ievads.txt";
inline constexpr const char* output_name = "izvads.txt";

}  // namespace gpsum
