#include "lib/memory_folder.h"

#include "numfiles/file_names.h"

#include <algorithm>
#include <cstring>

namespace gpsum::lib {

// The exact name only: a run asks for ievads.txt as it is written, and the
// name lookup above finds nothing else to match in a folder of one file.
bool memory_folder::is_input(const char* name) const { return bytes_ != nullptr && std::strcmp(name, input_name) == 0; }

dos::result memory_folder::get_attributes(const char* name) {
    if (!is_input(name)) return dos::failure(dos::error_file_not_found);
    return dos::success(dos::attribute_archive);
}

dos::result memory_folder::open(const char* name, dos::access mode) {
    if (!is_input(name)) return dos::failure(dos::error_file_not_found);
    if (mode != dos::access::read_only) return dos::failure(dos::error_access_denied);
    if (open_) return dos::failure(dos::error_too_many_open_files);
    open_ = true;
    end_mark_ = false;
    position_ = 0;
    return dos::success(input_handle);
}

dos::result memory_folder::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    if (!valid(handle)) return dos::failure(dos::error_invalid_handle);
    std::uint64_t at = std::min<std::uint64_t>(position_, size_);
    auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - at));
    std::memcpy(buffer, bytes_ + at, n);
    position_ += n;
    return dos::success(static_cast<std::int32_t>(n));
}

dos::result memory_folder::seek(std::int16_t handle, std::int32_t offset, dos::origin from) {
    if (!valid(handle)) return dos::failure(dos::error_invalid_handle);
    auto base = static_cast<std::int64_t>(from == dos::origin::start     ? 0
                                          : from == dos::origin::current ? position_
                                                                         : size_);
    if (base + offset < 0) return dos::failure(dos::error_general_failure);
    position_ = static_cast<std::uint64_t>(base + offset);
    // Positions past 2 GiB show as its last byte, as a 32-bit DOS position can.
    return dos::success(static_cast<std::int32_t>(std::min<std::uint64_t>(position_, INT32_MAX)));
}

dos::result memory_folder::close(std::int16_t handle) {
    if (!valid(handle)) return dos::failure(dos::error_invalid_handle);
    open_ = false;
    end_mark_ = false;
    return dos::success(0);
}

bool memory_folder::list(dos::entry_visitor visit, void* context) {
    if (bytes_ != nullptr) visit(context, input_name);
    return true;
}

}  // namespace gpsum::lib
