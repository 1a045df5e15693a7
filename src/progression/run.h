// The progression run.
#pragma once

namespace gpsum {

// Reads "ievads.txt", computes the sum of the progression's terms N+1 to M
// and writes it to "izvads.txt".  Returns the exit status of a normal end:
// 0 when the result reached the file in full, 1 when the input could not be
// opened or the result not written.
int main();

}  // namespace gpsum
