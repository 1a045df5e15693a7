// The archive reader of a build without libarchive: it reads none.
#include "platform/archive_reader.h"

namespace gpsum {

// Either open fails with its reason left in problem() and fatal() true, and next and read then
// report failure without touching the caller's item or buffer.
struct archive_reader::state {};

bool archives_built_in() { return false; }
const char* archive_features() { return "no archives"; }

archive_reader::archive_reader() = default;
// Even empty, state must be a complete type here, or unique_ptr could not delete it.
archive_reader::~archive_reader() = default;

bool archive_reader::open(const char*) {
    problem_ = "this build reads no archives";
    fatal_ = true;
    return false;
}

// Null will do, since open never looks at its path.
bool archive_reader::open_memory(const void*, std::size_t) { return open(nullptr); }

archive_reader::step archive_reader::next(archive_item&) { return step::damaged; }

std::ptrdiff_t archive_reader::read(void*, std::size_t) { return -1; }

bool archive_reader::reads_zip() const { return false; }

bool archive_reader::opened(int) { return false; }
void archive_reader::failed(bool fatal) { fatal_ = fatal; }

}  // namespace gpsum
