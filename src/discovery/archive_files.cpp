/*
 * Presents one archive entry as the only file of a folder, for a run that reads it once from front
 * to back. Reads use up the prefix first and then draw on the shared archive reader, which read_on
 * can drain afterwards. Once the end or a problem is recorded, neither asks the reader for more.
 */
#include "discovery/archive_files.h"

#include <algorithm>
#include <cstring>

namespace gpsum::cli {

dos::result entry_stream_files::get_attributes(const char* name) {
    if (name_ != name) return dos::failure(dos::error_file_not_found);
    return dos::success(dos::attribute_archive);
}

dos::result entry_stream_files::open(const char* name, dos::access mode) {
    if (name_ != name) return dos::failure(dos::error_file_not_found);
    // used_ outlives close, so a second open is refused: the bytes have already gone by.
    if (mode != dos::access::read_only || open_ || used_) return dos::failure(dos::error_access_denied);
    open_ = used_ = true;
    return dos::success(entry_handle);
}

dos::result entry_stream_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    if (handle != entry_handle || !open_) return dos::failure(dos::error_invalid_handle);
    if (refused_ || !problem_.empty()) return dos::failure(dos::error_general_failure);
    // A count of 0 must return here, or the reader's 0 could be taken for the end of the entry.
    if (ended_ || count == 0) return dos::success(0);
    if (prefix_at_ < prefix_.size()) {
        // A read never spans prefix and archive: with 10 bytes of prefix left, a request for 512
        // gets 10.
        std::size_t n = std::min<std::size_t>(count, prefix_.size() - prefix_at_);
        std::memcpy(buffer, prefix_.data() + prefix_at_, n);
        prefix_at_ += n;
        return dos::success(static_cast<std::int32_t>(n));
    }
    std::ptrdiff_t n = archive_.read(buffer, count);
    if (n < 0) {
        problem_ = archive_.problem();
        return dos::failure(dos::error_general_failure);
    }
    if (n == 0) ended_ = true;
    return dos::success(static_cast<std::int32_t>(n));
}

bool entry_stream_files::read_on() {
    if (refused_ || !problem_.empty()) return false;
    char block[16 * 1024];
    while (!ended_) {
        std::ptrdiff_t n = archive_.read(block, sizeof block);
        if (n < 0) {
            problem_ = archive_.problem();
            return false;
        }
        if (n == 0) ended_ = true;
    }
    return true;
}

dos::result entry_stream_files::close(std::int16_t handle) {
    if (handle != entry_handle || !open_) return dos::failure(dos::error_invalid_handle);
    open_ = false;
    return dos::success(0);
}

bool entry_stream_files::list(dos::entry_visitor visit, void* context) {
    visit(context, name_.c_str());
    return true;
}

}  // namespace gpsum::cli
