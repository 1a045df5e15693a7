// The number reader over arbitrary bytes, read to the end, with the
// stream's rules checked after every read: the state only grows, a read on
// a failed stream leaves its target unchanged, and a number that was read
// is followed by a byte that is not a digit.
#include "harness.h"

#include "numfiles/filestream.h"
#include "numfiles/number_reader.h"
#include "progression/fp_environment.h"

#include <new>

namespace {

using gpsum::extended;

const extended sentinel = gpsum::ext_from_bits(0x4008, 0xC240000000000000u);

// The stream lives outside the reads, so that it can be released after an
// error stop jumped out of one.
alignas(gpsum::filestream) unsigned char storage[sizeof(gpsum::filestream)];

void check_reads(gpsum::filestream& stream) {
    for (int reads = 0; reads < 100000; ++reads) {
        std::uint16_t before = stream.state;
        extended target = sentinel;
        gpsum::read_number(stream, target);
        if ((stream.state & before) != before) gpsum_fuzz::violated("a state bit was cleared");
        if (before != 0) {
            if (!(target == sentinel) || stream.state != before) gpsum_fuzz::violated("a failed stream changed");
            return;
        }
        if (stream.state == 0) {
            int next = gpsum::current_byte(stream);
            if (next >= '0' && next <= '9') gpsum_fuzz::violated("a digit was left after a number");
            if (ext_biased_exponent(target) == 0x7FFF) gpsum_fuzz::violated("a read gave no finite value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gpsum::dos::memory_files files;
    files.files["ievads.txt"].bytes.assign(reinterpret_cast<const char*>(data), size);
    gpsum_fuzz::ready_unit();
    auto* stream = new (storage) gpsum::filestream(files);
    if (!GPSUM_FUZZ_CATCH_STOP()) {
        gpsum::open_for_reading(*stream, "ievads.txt");
        check_reads(*stream);
        gpsum::close(*stream);
        GPSUM_FUZZ_END_CATCH();
    }
    stream->~filestream();
    return 0;
}
