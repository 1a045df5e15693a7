#include "jobs/held_folder_files.h"

#include "numfiles/name_lookup.h"

#include <algorithm>
#include <cstring>

namespace gpsum::cli {

namespace {

// What a confined batch's services say of a name that is not a regular
// file when it is opened for reading.
int refusal_of(archive_entry_type type) {
    switch (type) {
    case archive_entry_type::symbolic_link: return dos::error_symbolic_link;
    case archive_entry_type::hard_link: return dos::error_hard_link;
    case archive_entry_type::other: return dos::error_device;
    case archive_entry_type::regular:
    case archive_entry_type::directory: break;
    }
    return dos::error_none;
}

}  // namespace

const held_file* held_folder_files::find(const char* name) const {
    for (const held_file& f : files_)
        if (f.name == name) return &f;
    return nullptr;
}

held_folder_files::handle_state* held_folder_files::state_of(std::int16_t handle) {
    int i = handle - first_handle;
    if (i < 0 || i >= static_cast<int>(std::size(handles_)) || handles_[i].file == nullptr) return nullptr;
    return &handles_[i];
}

dos::result held_folder_files::get_attributes(const char* name) {
    const held_file* f = find(name);
    if (f == nullptr) return dos::failure(dos::error_file_not_found);
    if (f->type == archive_entry_type::directory) return dos::success(dos::attribute_directory);
    return dos::success(dos::attribute_archive);
}

dos::result held_folder_files::open(const char* name, dos::access mode) {
    bool reading = mode == dos::access::read_only;
    if (!reading && refusal_ != dos::error_none) return dos::failure(refusal_);
    const held_file* f = find(name);
    if (f == nullptr) return dos::failure(dos::error_file_not_found);
    if (f->type == archive_entry_type::directory || !reading) return dos::failure(dos::error_access_denied);
    if (int refused = refusal_of(f->type); refused != dos::error_none) {
        refuse_folder(refused);
        return dos::failure(refused);
    }
    for (std::size_t i = 0; i < std::size(handles_); ++i) {
        if (handles_[i].file != nullptr) continue;
        handles_[i] = handle_state{f, 0, false};
        return dos::success(first_handle + static_cast<std::int32_t>(i));
    }
    return dos::failure(dos::error_too_many_open_files);
}

dos::result held_folder_files::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    std::string_view bytes = h->file->bytes;
    // An ievads.txt the archive could not give in full reads as far as it
    // gave and fails there, as its stream did; an encrypted one at once.
    if (h->position >= static_cast<std::int64_t>(bytes.size()) && !h->file->problem.empty() &&
        same_ignoring_ascii_case(h->file->name.c_str(), input_name))
        return dos::failure(dos::error_general_failure);
    auto at = static_cast<std::size_t>(std::min<std::int64_t>(h->position, static_cast<std::int64_t>(bytes.size())));
    std::size_t n = std::min<std::size_t>(count, bytes.size() - at);
    if (n != 0) std::memcpy(buffer, bytes.data() + at, n);
    h->position += static_cast<std::int64_t>(n);
    return dos::success(static_cast<std::int32_t>(n));
}

dos::result held_folder_files::seek(std::int16_t handle, std::int32_t offset, dos::origin from) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    std::int64_t base = from == dos::origin::start ? 0 : from == dos::origin::current ? h->position : h->file->size;
    if (base + offset < 0) return dos::failure(dos::error_general_failure);
    h->position = base + offset;
    return dos::success(static_cast<std::int32_t>(std::min<std::int64_t>(h->position, INT32_MAX)));
}

bool held_folder_files::length_of(std::int16_t handle, std::int64_t& length) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return false;
    length = h->file->size;
    return true;
}

dos::result held_folder_files::close(std::int16_t handle) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    *h = handle_state{};
    return dos::success(0);
}

bool held_folder_files::end_of_data(std::int16_t handle) {
    handle_state* h = state_of(handle);
    return h != nullptr && h->end_mark;
}

void held_folder_files::mark_end_of_data(std::int16_t handle) {
    if (handle_state* h = state_of(handle)) h->end_mark = true;
}

bool held_folder_files::list(dos::entry_visitor visit, void* context) {
    for (const held_file& f : files_)
        if (!visit(context, f.name.c_str())) break;
    return true;
}

bool held_whole(const held_folder& folder) {
    auto has = [&](const char* name) {
        return std::any_of(folder.files.begin(), folder.files.end(), [&](const held_file& f) {
            return f.type != archive_entry_type::directory && same_ignoring_ascii_case(f.name.c_str(), name);
        });
    };
    return has(input_name) && has(output_name);
}

}  // namespace gpsum::cli
