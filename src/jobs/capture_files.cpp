#include "jobs/capture_files.h"

#include "numfiles/name_lookup.h"

namespace gpsum::cli {

namespace {

bool is_output(const char* name) { return same_ignoring_ascii_case(name, output_name); }

}  // namespace

// The stand-in is an ordinary file that is already there, so the run opens
// it under its exact name, and whatever the folder holds under that name
// (in any case) stays out of its sight.
dos::result capture_files::get_attributes(const char* name) {
    if (is_output(name)) return dos::success(0);
    return folder_.get_attributes(name);
}

dos::result capture_files::open(const char* name, dos::access mode) {
    if (!is_output(name)) return folder_.open(name, mode);
    if (mode != dos::access::write_only) return dos::failure(dos::error_access_denied);
    return start_stand_in();
}

dos::result capture_files::create(const char* name) {
    if (!is_output(name)) return dos::failure(dos::error_access_denied);
    return start_stand_in();
}

dos::result capture_files::start_stand_in() {
    captured_.clear();
    position_ = 0;
    return dos::success(stand_in);
}

dos::result capture_files::remove(const char* name) {
    if (is_output(name)) return dos::success(0);
    return dos::failure(dos::error_access_denied);
}

dos::result capture_files::device_info(std::int16_t handle) {
    if (handle == stand_in) return dos::success(0);
    return folder_.device_info(handle);
}

dos::result capture_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    if (handle == stand_in) return dos::failure(dos::error_access_denied);
    return folder_.read(handle, buffer, count);
}

dos::result capture_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    if (handle != stand_in) return dos::failure(dos::error_access_denied);
    if (count == 0) {
        captured_.resize(position_);
        return dos::success(0);
    }
    if (captured_.size() < position_ + count) captured_.resize(position_ + count);
    captured_.replace(position_, count, static_cast<const char*>(buffer), count);
    position_ += count;
    return dos::success(count);
}

dos::result capture_files::seek(std::int16_t handle, std::int32_t offset, dos::origin from) {
    if (handle != stand_in) return folder_.seek(handle, offset, from);
    long long base = from == dos::origin::start     ? 0
                     : from == dos::origin::current ? static_cast<long long>(position_)
                                                    : static_cast<long long>(captured_.size());
    if (base + offset < 0) return dos::failure(dos::error_general_failure);
    position_ = static_cast<std::size_t>(base + offset);
    return dos::success(static_cast<std::int32_t>(position_));
}

dos::result capture_files::close(std::int16_t handle) {
    if (handle != stand_in) return folder_.close(handle);
    return dos::success(0);
}

bool capture_files::end_of_data(std::int16_t handle) { return handle == stand_in || folder_.end_of_data(handle); }

void capture_files::mark_end_of_data(std::int16_t handle) {
    if (handle != stand_in) folder_.mark_end_of_data(handle);
}

dos::result capture_files::lock_for_reading(std::int16_t handle) {
    if (handle == stand_in) return dos::success(0);
    return folder_.policy().lock_for_reading(handle);
}

bool capture_files::length_of(std::int16_t handle, std::int64_t& length) {
    if (handle == stand_in) return false;
    return folder_.policy().length_of(handle, length);
}

bool capture_files::list(dos::entry_visitor visit, void* context) { return folder_.list(visit, context); }

}  // namespace gpsum::cli
