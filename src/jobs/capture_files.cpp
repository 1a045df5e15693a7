#include "jobs/capture_files.h"

#include "numfiles/name_lookup.h"

namespace gpsum::cli {

namespace {

bool is_output(const char* name) { return same_ignoring_ascii_case(name, output_name); }

}  // namespace

// The capture asks for the stand-in under izvads.txt's names only.
bool capture_files::stand_in_folder::find(const char*, memory_file& file) {
    file.identity = &text_;
    file.attributes = 0;
    file.text = &text_;
    file.write_only = true;
    return true;
}

// The stand-in is an ordinary file that is already there, so the run opens
// it under its exact name, and whatever the folder holds under that name
// (in any case) stays out of its sight.
dos::result capture_files::get_attributes(const char* name) {
    if (is_output(name)) return stand_in_.get_attributes(name);
    return folder_.get_attributes(name);
}

// The only other file a run opens is its input: its time is kept, from
// what the open found, for a mismatch to be weighed against izvads.txt's.
dos::result capture_files::open(const char* name, dos::access mode) {
    if (is_output(name)) return start_stand_in(mode);
    dos::result opened = folder_.open(name, mode);
    if (opened.ok())
        input_time_known_ = folder_.policy().modified_time(static_cast<std::int16_t>(opened.value), input_time_);
    return opened;
}

dos::result capture_files::create(const char* name) {
    if (!is_output(name)) return dos::failure(dos::error_access_denied);
    return start_stand_in(dos::access::write_only);
}

// Each opening for writing starts the capture afresh, under the same handle.
dos::result capture_files::start_stand_in(dos::access mode) {
    if (mode == dos::access::write_only) {
        if (stand_in_.holds(stand_in)) stand_in_.close(stand_in);
        captured_.clear();
    }
    return stand_in_.open(output_name, mode);
}

dos::result capture_files::remove(const char* name) {
    if (is_output(name)) return dos::success(0);
    return dos::failure(dos::error_access_denied);
}

dos::result capture_files::device_info(std::int16_t handle) {
    if (handle == stand_in) return stand_in_.device_info(handle);
    return folder_.device_info(handle);
}

dos::result capture_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    if (handle == stand_in) return stand_in_.read(handle, buffer, count);
    dos::result got = folder_.read(handle, buffer, count);
    if (keeps_digest_ && got.ok() && got.value > 0) input_read_.add(buffer, static_cast<std::size_t>(got.value));
    return got;
}

dos::result capture_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    if (handle != stand_in) return dos::failure(dos::error_access_denied);
    return stand_in_.write(handle, buffer, count);
}

dos::result capture_files::seek(std::int16_t handle, std::int32_t offset, dos::origin from) {
    if (handle == stand_in) return stand_in_.seek(handle, offset, from);
    return folder_.seek(handle, offset, from);
}

dos::result capture_files::close(std::int16_t handle) {
    if (handle == stand_in) return stand_in_.close(handle);
    return folder_.close(handle);
}

bool capture_files::end_of_data(std::int16_t handle) {
    if (handle == stand_in) return stand_in_.end_of_data(handle);
    return folder_.end_of_data(handle);
}

void capture_files::mark_end_of_data(std::int16_t handle) {
    if (handle == stand_in) stand_in_.mark_end_of_data(handle);
    else folder_.mark_end_of_data(handle);
}

dos::result capture_files::lock_for_reading(std::int16_t handle) {
    if (handle == stand_in) return stand_in_.lock_for_reading(handle);
    return folder_.policy().lock_for_reading(handle);
}

bool capture_files::length_of(std::int16_t handle, std::int64_t& length) {
    if (handle == stand_in) return stand_in_.length_of(handle, length);
    return folder_.policy().length_of(handle, length);
}

bool capture_files::modified_time(std::int16_t handle, dos::file_time& time) {
    if (handle == stand_in) return stand_in_.modified_time(handle, time);
    return folder_.policy().modified_time(handle, time);
}

bool capture_files::list(dos::entry_visitor visit, void* context) { return folder_.list(visit, context); }

}  // namespace gpsum::cli
