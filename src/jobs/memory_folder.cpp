/*
 * Answers DOS file calls from a fixed table of handle slots. An open has the derived class's find
 * describe the file in a free slot; later calls turn the handle number back into that slot and
 * work from its position. Slots hold a view or a pointer to the file's bytes, not a copy, so
 * handles on one text see each other's writes. A removal only marks the slots open on the file:
 * each stays taken until its own close.
 */
#include "jobs/memory_folder.h"

#include <algorithm>
#include <cstring>

namespace gpsum::cli {

namespace {

// Taken anew at each read, since a write that grows text may move its bytes and leave an older
// view dangling.
std::string_view bytes_of(const memory_file& f) { return f.text != nullptr ? std::string_view(*f.text) : f.bytes; }

std::int64_t size_of(const memory_file& f) {
    return f.text != nullptr ? static_cast<std::int64_t>(f.text->size()) : f.size;
}

}  // namespace

// With first_handle 5 and four slots, handles 5 to 8 give 0 to 3; 4 gives -1 and 9 gives 4, both
// turned away before the table is indexed.
int memory_folder::slot_of(std::int16_t handle) const {
    int i = handle - rules_.first_handle;
    if (i < 0 || i >= static_cast<int>(handles_.size()) || !handles_[static_cast<std::size_t>(i)].open) return -1;
    return i;
}

memory_folder::handle_state* memory_folder::open_state(std::int16_t handle) {
    int i = slot_of(handle);
    return i < 0 ? nullptr : &handles_[static_cast<std::size_t>(i)];
}

// For calls that touch the file's bytes, size or time. Close, device_info and the end mark use
// open_state, so a handle can still be closed after its file is removed.
memory_folder::handle_state* memory_folder::state_of(std::int16_t handle) {
    handle_state* h = open_state(handle);
    return h == nullptr || h->removed ? nullptr : h;
}

bool memory_folder::holds(std::int16_t handle) const { return slot_of(handle) >= 0; }

int memory_folder::open_handles() const {
    return static_cast<int>(
        std::count_if(handles_.begin(), handles_.end(), [](const handle_state& h) { return h.open; }));
}

dos::result memory_folder::get_attributes(const char* name) {
    memory_file file;
    if (!find(name, file)) return dos::failure(dos::error_file_not_found);
    return dos::success(file.attributes);
}

dos::result memory_folder::open(const char* name, dos::access mode) {
    bool writing = mode != dos::access::read_only;
    if (writing && rules_.refusal_ends_writing && refusal_ != dos::error_none) return dos::failure(refusal_);
    auto free = std::find_if(handles_.begin(), handles_.end(), [](const handle_state& h) { return !h.open; });
    // Found straight into the free handle, which holds it only once open.
    memory_file spare;
    // With the table full the name is still looked up, so a missing or denied file reports its own
    // error before the lack of handles does.
    memory_file& file = free != handles_.end() ? free->file : spare;
    // The slot may still describe the file it held last, and find need not set every field.
    file = memory_file{};
    if (!find(name, file)) return dos::failure(dos::error_file_not_found);
    bool directory = (file.attributes & dos::attribute_directory) != 0;
    bool unwritable = rules_.read_only || (file.attributes & dos::attribute_read_only) != 0;
    if (directory || (writing && unwritable) || (!writing && file.write_only))
        return dos::failure(dos::error_access_denied);
    // Comes after the access checks: an open denied there does not refuse the folder.
    if (file.refused != dos::error_none) {
        refuse_folder(file.refused);
        return dos::failure(file.refused);
    }
    if (free == handles_.end()) return dos::failure(dos::error_too_many_open_files);
    free->open = true;
    free->removed = false;
    free->position = 0;
    free->end_mark = false;
    return dos::success(rules_.first_handle + static_cast<std::int32_t>(free - handles_.begin()));
}

dos::result memory_folder::create(const char* name) {
    if (rules_.read_only) return read_only_services::denied();
    memory_file file;
    if (find(name, file)) return dos::failure(dos::error_file_exists);
    make(name);
    // This folder's own open, not a layer's over it: the create is one call.
    dos::result handle = memory_folder::open(name, dos::access::write_only);
    // An open can fail with no handle free, for one; the empty file just made must not stay
    // behind.
    if (!handle.ok()) erase(name);
    return handle;
}

dos::result memory_folder::remove(const char* name) {
    if (rules_.read_only) return read_only_services::denied();
    memory_file file;
    if (!find(name, file)) return dos::failure(dos::error_file_not_found);
    // Matched by identity, not name. The mark keeps these slots from following a text pointer that
    // the erase may leave dangling.
    for (handle_state& h : handles_)
        if (h.open && h.file.identity == file.identity) h.removed = true;
    erase(name);
    return dos::success(0);
}

dos::result memory_folder::device_info(std::int16_t handle) {
    if (rules_.read_only) return read_only_services::no_device();
    handle_state* h = open_state(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    return dos::success(!h->removed && h->file.device ? dos::device_info_is_device : 0);
}

dos::result memory_folder::read(std::int16_t handle, void* buffer, std::uint16_t count) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    if (h->file.write_only) return dos::failure(dos::error_access_denied);
    std::string_view bytes = bytes_of(h->file);
    auto held = static_cast<std::int64_t>(bytes.size());
    // Bytes that are there are given first. With 10 held, a read of 5 at position 8 gives 2; the
    // next one fails here, or gives 0 when the file was given whole.
    if (h->position >= held && h->file.fails_past_bytes) return dos::failure(dos::error_general_failure);
    // A seek may have left the position past the bytes; held back to their end, it makes n 0
    // instead of wrapping the subtraction.
    auto at = static_cast<std::size_t>(std::min(h->position, held));
    std::size_t n = std::min<std::size_t>(count, bytes.size() - at);
    // An empty file's bytes may be nowhere at all.
    if (n != 0) std::memcpy(buffer, bytes.data() + at, n);
    h->position += static_cast<std::int64_t>(n);
    return dos::success(static_cast<std::int32_t>(n));
}

dos::result memory_folder::write(std::int16_t handle, const void* buffer, std::uint16_t count) {
    if (rules_.read_only) return read_only_services::denied();
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    if (h->file.text == nullptr) return dos::failure(dos::error_access_denied);
    std::string& text = *h->file.text;
    auto at = static_cast<std::size_t>(h->position);
    // A write of no bytes sets the length to the position: 10 bytes at position 4 become 4, at
    // position 12 they become 12, the new ones zero.
    if (count == 0) {
        if (!h->file.device) text.resize(at);
        return dos::success(0);
    }
    if (h->file.device) {
        text.append(static_cast<const char*>(buffer), count);
        return dos::success(count);
    }
    // Grows only, so a write inside the text keeps what follows. Three bytes at position 12 of a
    // 10-byte text make it 15, with bytes 10 and 11 zero.
    if (text.size() < at + count) text.resize(at + count);
    std::memcpy(text.data() + at, buffer, count);
    h->position += count;
    return dos::success(count);
}

dos::result memory_folder::seek(std::int16_t handle, std::int32_t offset, dos::origin from) {
    handle_state* h = state_of(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    std::int64_t base = from == dos::origin::start ? 0 : from == dos::origin::current ? h->position : size_of(h->file);
    // The sum is made in 64 bits, and a refused seek leaves the position as it was. From the end
    // of 100 bytes, -30 gives 70 and -101 fails; going past the end is allowed.
    if (base + offset < 0) return dos::failure(dos::error_general_failure);
    h->position = base + offset;
    // Positions past 2 GiB show as its last byte, as a 32-bit DOS position can.
    return dos::success(static_cast<std::int32_t>(std::min<std::int64_t>(h->position, INT32_MAX)));
}

bool memory_folder::length_of(std::int16_t handle, std::int64_t& length) {
    handle_state* h = state_of(handle);
    if (!rules_.knows_lengths || h == nullptr) return false;
    length = size_of(h->file);
    return true;
}

bool memory_folder::modified_time(std::int16_t handle, dos::file_time& time) {
    handle_state* h = state_of(handle);
    if (h == nullptr || !h->file.time_known) return false;
    time = h->file.modified;
    return true;
}

dos::result memory_folder::close(std::int16_t handle) {
    handle_state* h = open_state(handle);
    if (h == nullptr) return dos::failure(dos::error_invalid_handle);
    h->open = false;
    return dos::success(0);
}

// Once the file is removed only the mark counts. Reads do not look at the mark, and a seek does
// not clear it; the slot's next open does.
bool memory_folder::end_of_data(std::int16_t handle) {
    handle_state* h = open_state(handle);
    return h != nullptr && (h->end_mark || (!h->removed && h->file.write_only));
}

void memory_folder::mark_end_of_data(std::int16_t handle) {
    if (handle_state* h = open_state(handle)) h->end_mark = true;
}

// True even when visit ended the listing early.
bool memory_folder::list(dos::entry_visitor visit, void* context) {
    each_name(visit, context);
    return true;
}

}  // namespace gpsum::cli
