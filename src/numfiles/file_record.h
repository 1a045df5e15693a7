// What a run saw of one of its files, for a report: the stream's rules
// never read it.  The run fills it in from what its streams and its
// input's services answer; the run's caller owns it.
#pragma once

#include <cstdint>

namespace gpsum {

struct file_record {
    bool opened = false;
    int open_error = 0;                  // the DOS error of a refused open
    std::uint16_t found_attributes = 0;  // of the name opened for writing
    bool read_error = false;             // a read was refused: the data ended early
    bool write_error = false;            // a write was refused or cut short
    bool close_error = false;
    std::uint64_t delivered = 0;  // text bytes refills have brought in
};

}  // namespace gpsum
