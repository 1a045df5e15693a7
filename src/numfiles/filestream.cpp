/*
 * Buffers text between a program and a DOS-style file service, through one 512-byte data area that
 * serves either reading or writing. A stream is opened one way, then refilled as its bytes run out
 * or flushed as its area fills, and closed; release ends it and frees the buffer. The handle tells
 * whether a file is open, the get and put pointers mark what is unread or waiting, and a null
 * buffer makes opening, refilling and flushing fail.
 */
#include "numfiles/filestream.h"

#include "numfiles/text_mode.h"
#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <cstdlib>
#include <cstring>

namespace gpsum {

filestream::filestream(dos::file_services& services)
    : buffer(static_cast<unsigned char*>(std::malloc(buffer_size))), files(&services) {
    // Without its buffer a stream can do nothing: it starts failed.
    if (buffer == nullptr) state = badbit;
    // Equal pointers mean nothing is read ahead, so the first current_byte goes to refill.
    get_pos = get_end = buffer == nullptr ? nullptr : data();
}

filestream::~filestream() { release(*this); }

namespace {

// Opens an existing file for writing and empties it; a device keeps what it
// has.  This is the one place that tells the two apart.  Returns the handle,
// or -1 with the error in opening.
std::int16_t open_existing_for_writing(filestream& stream, const char* name, bool hold, write_opening& opening) {
    dos::file_services& files = *stream.files;
    dos::result opened = files.open(name, dos::access::write_only);
    if (!opened.ok()) {
        opening.error = opened.error;
        return -1;
    }
    auto handle = static_cast<std::int16_t>(opened.value);
    dos::result info = files.device_info(handle);
    // A failed query counts as a plain file, which is then truncated.
    bool device = info.ok() && (info.value & dos::device_info_is_device) != 0;
    if (!device) {
        if (hold) {
            files.policy().hold_interrupts();
            opening.holding = true;
        }
        // In DOS a write of no bytes cuts the file at the current position, which is the start
        // just after opening.
        dos::result truncated = files.write(handle, nullptr, 0);
        if (!truncated.ok()) {
            opening.error = truncated.error;
            // The handle is not returned on this path, so it must be closed here; a hold already
            // taken is left for create_for_writing to give back.
            files.close(handle);
            return -1;
        }
    }
    return handle;
}

void stop_holding(filestream& stream, write_opening& opening) {
    if (!opening.holding) return;
    opening.holding = false;
    stream.files->policy().release_interrupts();
}

}  // namespace

// The stream must have no file open, since the handle is overwritten without a close.
int open_for_reading(filestream& stream, const char* name) {
    // An input never read for want of memory is no empty input.
    if (stream.buffer == nullptr) return dos::error_not_enough_memory;
    dos::result opened = stream.files->open(name, dos::access::read_only);
    if (!opened.ok()) {
        stream.state = badbit;
        return opened.error;
    }
    stream.handle = static_cast<std::int16_t>(opened.value);
    stream.get_pos = stream.get_end = stream.data();
    stream.state = 0;
    return dos::error_none;
}

write_opening create_for_writing(filestream& stream, const char* name, bool hold) {
    write_opening opening;
    // No service was asked, so error stays error_none; the constructor's badbit is what shows the
    // failure.
    if (stream.buffer == nullptr) return opening;
    dos::file_services& files = *stream.files;
    dos::result attributes = files.get_attributes(name);
    std::int16_t handle = -1;
    if (attributes.ok()) {
        opening.found_attributes = static_cast<std::uint16_t>(attributes.value);
        handle = open_existing_for_writing(stream, name, hold, opening);
    } else if (attributes.error == dos::error_file_not_found) {
        // The new file is empty from the start: it is held like a truncated one.
        if (hold) {
            files.policy().hold_interrupts();
            opening.holding = true;
        }
        dos::result created = files.create(name);
        if (created.ok()) {
            handle = static_cast<std::int16_t>(created.value);
        } else if (created.error != dos::error_file_exists) {
            opening.error = created.error;
        } else {
            // Made by another run since the look: written as an existing file.
            stop_holding(stream, opening);
            handle = open_existing_for_writing(stream, name, hold, opening);
        }
    } else {
        opening.error = attributes.error;
    }
    // Every refused opening ends up here, whichever branch it came through, so this is where a
    // hold left over is released.
    if (handle < 0) {
        stop_holding(stream, opening);
        stream.state = badbit;
        return opening;
    }
    stream.handle = handle;
    files.seek(handle, 0, dos::origin::start);
    // Null means the writing area is not set up: flush then has nothing to write, and put_block
    // starts at the beginning of the data area.
    stream.put_pos = nullptr;
    stream.state = 0;
    return opening;
}

// Overwrites the area from its start, so bytes not yet taken are lost: call it only when they are
// used up.
bool refill(filestream& stream) {
    if (stream.buffer == nullptr) return false;
    unsigned char* area = stream.data();
    unsigned got = stream.handle < 0 ? 0 : text_read(*stream.files, stream.handle, area, filestream::data_size);
    stream.get_pos = area;
    stream.get_end = area + got;
    return got != 0;
}

// Leaves the byte it returns untaken. With eleven blanks and a 7 in the area, one word step passes
// eight blanks, three byte steps pass the rest, and get_pos stops on the 7.
int skip_white_space(filestream& stream) {
    for (;;) {
        unsigned char* p = stream.get_pos;
        unsigned char* end = stream.get_end;
        // Runs of blanks go eight at a time; then byte by byte.
        constexpr std::uint64_t eight_blanks = 0x2020202020202020u;
        for (;;) {
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, sizeof word);
                if (word != eight_blanks) break;
                p += 8;
            }
            if (p == end || !(*p == ' ' || (*p >= 9 && *p <= 13))) break;
            ++p;
        }
        stream.get_pos = p;
        if (p != end) return *p;
        if (!refill(stream)) return end_of_data;
    }
}

bool flush(filestream& stream) {
    if (stream.handle < 0 || stream.buffer == nullptr) return false;
    if (stream.put_pos == nullptr) return true;
    auto waiting = static_cast<unsigned>(stream.put_pos - stream.data());
    if (waiting == 0) return true;
    if (!text_write(*stream.files, stream.handle, stream.data(), waiting)) return false;
    // Moved back only after a full write: when text_write fails, the characters stay waiting and a
    // later flush offers them all again.
    stream.put_pos = stream.data();
    return true;
}

// A full area is written out only when more characters come. On a fresh stream, 1000 characters
// fill the area with 512, flush them, and leave 488 waiting; if that flush fails, the result is
// 512.
unsigned put_block(filestream& stream, const char* chars, unsigned count) {
    unsigned char* area_end = stream.data() + filestream::data_size;
    unsigned taken = 0;
    while (taken < count) {
        if (stream.put_pos == nullptr || stream.put_pos == area_end) {
            if (!flush(stream)) break;
            stream.put_pos = stream.data();
        }
        unsigned room = static_cast<unsigned>(area_end - stream.put_pos);
        unsigned part = count - taken < room ? count - taken : room;
        std::memcpy(stream.put_pos, chars + taken, part);
        stream.put_pos += part;
        taken += part;
    }
    return taken;
}

closing close(filestream& stream) {
    if (stream.handle < 0) {
        stream.state |= failbit;
        return {};
    }
    bool flushed = flush(stream);
    // Closed even when the flush failed, and the handle is dropped even when the close is refused,
    // so neither failure leads to a second close.
    bool closed = text_close(*stream.files, stream.handle);
    stream.handle = -1;
    stream.get_pos = stream.get_end = stream.data();
    if (flushed && closed) stream.state &= hardfail;
    else stream.state |= failbit;
    return closing{!flushed, !closed};
}

void release(filestream& stream) {
    if (stream.buffer == nullptr) return;
    // With the file closed this flush fails, which marks nothing that lasts.
    flush(stream);
    // The test matters because close sets failbit on a stream with no file open.
    if (stream.handle >= 0) close(stream);
    std::free(stream.buffer);
    // The null pointer lets the destructor follow an explicit release without freeing twice.
    stream.buffer = nullptr;
}

}  // namespace gpsum
