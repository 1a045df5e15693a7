/*
 * Puts planned faults in front of the DOS calls of an in-memory folder. A call that can fault
 * first goes through planned, which counts it and looks for a matching fault; the override then
 * fails, shortens the transfer or hands over to memory_folder. The folder reaches the test's files
 * through find and each_name, which read the public map. Faults match by running count, so a test
 * has to add one before the occurrence it names.
 */
#include "support/memory_files.h"

#include <algorithm>

namespace gpsum::dos {

namespace {

// Handles 5 up to the bound, as the standard ones and two spare go before.
constexpr cli::memory_rules test_rules{
    .first_handle = 5, .handles = handle_limit - 5, .read_only = false, .knows_lengths = false};

}  // namespace

// The base is constructed before table_, so what it receives here is the address of an array whose
// elements do not exist yet.
memory_files::memory_files() : memory_folder(test_rules, table_) {}

const memory_files::fault* memory_files::planned(call c) {
    // Counts before searching, so calls without a fault and calls that fail both advance the
    // number. With a fault on read 2, the first read gives n = 1 and passes, the second gives n =
    // 2 and matches.
    int n = ++counts_[static_cast<int>(c)];
    // The first match in order of adding wins. The pointer goes into faults_, so it must be used
    // before another fail() can move the vector's elements.
    for (const fault& f : faults_)
        if (f.which == c && f.occurrence == n) return &f;
    return nullptr;
}

bool memory_files::find(const char* name, cli::memory_file& found) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    file& f = it->second;
    // A map node keeps its address while other entries come and go, so the address of the entry
    // can stand for the file's identity.
    found.identity = &f;
    found.attributes = f.directory ? attribute_directory : attribute_archive;
    if (f.read_only) found.attributes |= attribute_read_only;
    found.text = &f.bytes;
    found.device = f.device;
    return true;
}

void memory_files::each_name(entry_visitor visit, void* context) {
    for (const auto& entry : files)
        if (!visit(context, entry.first.c_str())) break;
}

result memory_files::get_attributes(const char* name) {
    if (const fault* f = planned(call::get_attributes)) return failure(f->error);
    return memory_folder::get_attributes(name);
}

result memory_files::open(const char* name, access mode) {
    if (const fault* f = planned(call::open)) return failure(f->error);
    return memory_folder::open(name, mode);
}

result memory_files::create(const char* name) {
    if (const fault* f = planned(call::create)) return failure(f->error);
    return memory_folder::create(name);
}

result memory_files::remove(const char* name) {
    if (const fault* f = planned(call::remove)) return failure(f->error);
    return memory_folder::remove(name);
}

result memory_files::device_info(std::int16_t handle) {
    if (const fault* f = planned(call::device_info)) return failure(f->error);
    // Handles 0 to 2 are answered here because the folder's own handles start at 5.
    if (handle >= 0 && handle <= standard_error) return success(device_info_is_device);
    return memory_folder::device_info(handle);
}

result memory_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    const fault* f = planned(call::read);
    if (f != nullptr && f->error != error_none) return failure(f->error);
    // A fault with error_none is an upper bound: a read of 512 with a fault count of 100 asks the
    // folder for 100, and a request already smaller stays as it is.
    if (f != nullptr) count = std::min(count, f->count);
    return memory_folder::read(handle, buffer, count);
}

result memory_files::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    const fault* f = planned(call::write);
    if (f != nullptr && f->error != error_none) return failure(f->error);
    if (f != nullptr) count = std::min(count, f->count);
    // Comes after the fault check, so standard error can be refused or cut short too; the result
    // reports the shortened count.
    if (handle == standard_error) {
        error_output.append(static_cast<const char*>(buffer), count);
        return success(count);
    }
    return memory_folder::write(handle, buffer, count);
}

result memory_files::seek(std::int16_t handle, std::int32_t offset, origin from) {
    if (const fault* f = planned(call::seek)) return failure(f->error);
    return memory_folder::seek(handle, offset, from);
}

result memory_files::close(std::int16_t handle) {
    const fault* f = planned(call::close);
    result closed = memory_folder::close(handle);
    // The handle goes even when the close reports an error, as on Linux.
    if (closed.ok() && f != nullptr) return failure(f->error);
    return closed;
}

bool memory_files::end_of_data(std::int16_t handle) { return !holds(handle) || memory_folder::end_of_data(handle); }

bool memory_files::list(entry_visitor visit, void* context) {
    // The result is a bool, so the planned fault's error code has no way out and any fault means
    // false.
    if (planned(call::list) != nullptr) return false;
    return memory_folder::list(visit, context);
}

}  // namespace gpsum::dos
