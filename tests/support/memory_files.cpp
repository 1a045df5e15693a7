/*
 * Plays the DOS file calls over a map from names to byte strings and a table of open handles. A
 * call that can be made to fail first asks planned, which counts it and finds the fault due, if
 * any; the handle calls then go from the handle to its record and from there to the file. A record
 * holds the file's name and no pointer, so a file removed while open is found missing at the next
 * lookup.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cstring>

namespace gpsum::dos {

// The count rises before the search, so the first call is occurrence 1, whether or not a fault
// matches. Of two faults for the same occurrence the one added first is taken. The result points
// into faults_ and holds only until the next fail().
const memory_files::fault* memory_files::planned(call c) {
    int n = ++counts_[static_cast<int>(c)];
    for (const fault& f : faults_)
        if (f.which == c && f.occurrence == n) return &f;
    return nullptr;
}

// The range is tested before the index is used. Handles 0 to 4 give null, since files start at 5.
memory_files::handle_record* memory_files::record_of(std::int16_t handle) {
    if (handle < first_file_handle || handle >= handle_limit || !records_[handle].open) return nullptr;
    return &records_[handle];
}

memory_files::file* memory_files::file_of(const handle_record& r) {
    auto found = files.find(r.name);
    return found == files.end() ? nullptr : &found->second;
}

int memory_files::open_handles() const {
    return static_cast<int>(
        std::count_if(std::begin(records_), std::end(records_), [](const handle_record& r) { return r.open; }));
}

result memory_files::get_attributes(const char* name) {
    if (const fault* f = planned(call::get_attributes)) return failure(f->error);
    auto found = files.find(name);
    if (found == files.end()) return failure(error_file_not_found);
    std::uint16_t attributes = found->second.directory ? attribute_directory : attribute_archive;
    if (found->second.read_only) attributes |= attribute_read_only;
    return success(attributes);
}

namespace {

// handle_record is private to the class, so this free function lets auto deduce it. The lowest
// free slot is taken and every field set anew: with 5 and 7 open the next handle is 6, at position
// 0 without an end mark.
result new_handle_in(auto& records, int first, const std::string& name) {
    for (int i = first; i < handle_limit; ++i) {
        if (!records[i].open) {
            records[i] = {true, name, 0, false};
            return success(i);
        }
    }
    return failure(error_too_many_open_files);
}

}  // namespace

result memory_files::open(const char* name, access mode) {
    if (const fault* f = planned(call::open)) return failure(f->error);
    auto found = files.find(name);
    if (found == files.end()) return failure(error_file_not_found);
    if (found->second.directory || (mode == access::write_only && found->second.read_only))
        return failure(error_access_denied);
    return new_handle_in(records_, first_file_handle, name);
}

result memory_files::create(const char* name) {
    if (const fault* f = planned(call::create)) return failure(f->error);
    if (files.count(name) != 0) return failure(error_file_exists);
    files[name] = file{};
    result handle = new_handle_in(records_, first_file_handle, name);
    // The entry is made before a handle is sought, so it must go again when none is free; else a
    // failed create would leave an empty file.
    if (!handle.ok()) files.erase(name);
    return handle;
}

result memory_files::remove(const char* name) {
    if (const fault* f = planned(call::remove)) return failure(f->error);
    if (files.erase(name) == 0) return failure(error_file_not_found);
    return success(0);
}

result memory_files::device_info(std::int16_t handle) {
    if (const fault* f = planned(call::device_info)) return failure(f->error);
    handle_record* r = record_of(handle);
    // The standard handles 0 to 2 have no record and count as devices; 3 and 4 are invalid.
    if (r == nullptr)
        return handle <= 2 && handle >= 0 ? success(device_info_is_device) : failure(error_invalid_handle);
    file* target = file_of(*r);
    return success(target != nullptr && target->device ? device_info_is_device : 0);
}

result memory_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    const fault* f = planned(call::read);
    if (f != nullptr && f->error != error_none) return failure(f->error);
    handle_record* r = record_of(handle);
    file* source = r == nullptr ? nullptr : file_of(*r);
    if (source == nullptr) return failure(error_invalid_handle);
    if (f != nullptr) count = std::min(count, f->count);
    // At or past the end this gives 0 where the unsigned difference would wrap. With 10 bytes,
    // position 8 and count 5, left is 2 and 2 bytes are moved.
    std::size_t left = r->position < source->bytes.size() ? source->bytes.size() - r->position : 0;
    std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, source->bytes.data() + r->position, n);
    r->position += n;
    return success(static_cast<std::int32_t>(n));
}

result memory_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    const fault* f = planned(call::write);
    if (f != nullptr && f->error != error_none) return failure(f->error);
    if (f != nullptr) count = std::min(count, f->count);
    // Tested before record_of, which would refuse handle 2.
    if (handle == dos::standard_error) {
        error_output.append(static_cast<const char*>(buffer), count);
        return success(count);
    }
    handle_record* r = record_of(handle);
    file* target = r == nullptr ? nullptr : file_of(*r);
    if (target == nullptr) return failure(error_invalid_handle);
    // As in DOS, a write of no bytes sets the file's length to the position, cutting it or filling
    // it up with zero bytes.
    if (count == 0) {
        if (!target->device) target->bytes.resize(r->position);
        return success(0);
    }
    // A device takes bytes at its end and the position stays.
    if (target->device) {
        target->bytes.append(static_cast<const char*>(buffer), count);
        return success(count);
    }
    // Writing 4 bytes at position 3 of a 5-byte file makes it 7 long; a gap left by a seek past
    // the end becomes zero bytes.
    if (target->bytes.size() < r->position + count) target->bytes.resize(r->position + count);
    std::memcpy(target->bytes.data() + r->position, buffer, count);
    r->position += count;
    return success(count);
}

result memory_files::seek(std::int16_t handle, std::int32_t offset, origin from) {
    if (const fault* f = planned(call::seek)) return failure(f->error);
    handle_record* r = record_of(handle);
    file* target = r == nullptr ? nullptr : file_of(*r);
    if (target == nullptr) return failure(error_invalid_handle);
    // The sum is signed and wide, so a move to before the start shows as negative and leaves the
    // position alone.
    long long base = from == origin::start     ? 0
                     : from == origin::current ? static_cast<long long>(r->position)
                                               : static_cast<long long>(target->bytes.size());
    long long position = base + offset;
    if (position < 0) return failure(error_general_failure);
    r->position = static_cast<std::size_t>(position);
    return success(static_cast<std::int32_t>(position));
}

result memory_files::close(std::int16_t handle) {
    const fault* f = planned(call::close);
    handle_record* r = record_of(handle);
    if (r == nullptr) return failure(error_invalid_handle);
    // The handle goes even when the close reports an error, as on Linux.
    *r = handle_record{};
    if (f != nullptr) return failure(f->error);
    return success(0);
}

bool memory_files::end_of_data(std::int16_t handle) {
    handle_record* r = record_of(handle);
    return r == nullptr || r->end_mark;
}

void memory_files::mark_end_of_data(std::int16_t handle) {
    if (handle_record* r = record_of(handle)) r->end_mark = true;
}

// A planned fault gives false before any visit. A visitor that returns false ends the walk, which
// still counts as a success. Names come in the map's order, and visit must not erase the entry it
// is given.
bool memory_files::list(entry_visitor visit, void* context) {
    if (planned(call::list) != nullptr) return false;
    for (const auto& entry : files)
        if (!visit(context, entry.first.c_str())) break;
    return true;
}

}  // namespace gpsum::dos
