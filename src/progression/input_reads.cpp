/*
 * Hands reads on to the folder, result unchanged, while noting refusals and totalling the text
 * length delivered.
 */
#include "progression/input_reads.h"

#include "numfiles/text_mode.h"

namespace gpsum {

dos::result input_reads::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    dos::result got = folder_.read(handle, buffer, count);
    // Once set, refused_ stays set through later good reads; a good read of 0 bytes changes
    // neither note.
    if (!got.ok()) refused_ = true;
    else if (got.value > 0)
        delivered_ += text_length(static_cast<const unsigned char*>(buffer), static_cast<unsigned>(got.value));
    return got;
}

}  // namespace gpsum
