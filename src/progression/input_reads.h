// The run's input as its file services answer for it: a layer over the
// folder that notes what the stream's reads met, so that the stream itself
// keeps nothing beyond its buffer, state and handle.
#pragma once

#include "platform/dos_files.h"

#include <cstdint>

namespace gpsum {

class input_reads final : public dos::forwarding_files {
public:
    explicit input_reads(dos::file_services& folder) : forwarding_files(folder) {}

    dos::result read(std::int16_t handle, void* buffer, std::uint16_t count) override;

    // A read was refused: the data ended there.
    bool refused() const { return refused_; }
    // The text bytes the reads gave, as the text mode takes them.
    std::uint64_t delivered() const { return delivered_; }

private:
    bool refused_ = false;
    std::uint64_t delivered_ = 0;
};

}  // namespace gpsum
