/*
 * Calls the number reader's own read_number_taking with digit_taking::one_by_one fixed, and
 * returns its stream.
 */
#include "support/reference_reader.h"

#include "numfiles/number_reader_steps.h"

namespace gpsum {

filestream& read_number_per_step(filestream& stream, extended& target) {
    return read_number_taking(stream, target, digit_taking::one_by_one);
}

}  // namespace gpsum
