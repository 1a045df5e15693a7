#include "platform/zip_directory.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <zlib.h>

namespace gpsum {

bool zip_bytes::read(std::uint64_t at, void* out, std::size_t n) const {
    if (at > size || n > size - at) return false;
    if (memory != nullptr) {
        std::memcpy(out, memory + at, n);
        return true;
    }
    auto* to = static_cast<unsigned char*>(out);
    while (n > 0) {
        ssize_t got = ::pread(fd, to, n, static_cast<off_t>(at));
        if (got <= 0) return false;
        to += got;
        at += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

namespace {

// The fixed parts of the records, before their names and extra fields.
constexpr std::size_t end_size = 22;
constexpr std::size_t zip64_end_size = 56;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t central_size = 46;
constexpr std::size_t local_size = 30;
// A comment of the end record is at most 65,535 bytes: the record lies
// in the last 65,535 + 22.
constexpr std::uint64_t end_search = 65535 + end_size;
// The directory is read 64 KiB at a time, front to back; a record away
// from the block at hand (a directory not in the entries' order) in a
// small read of its own.
constexpr std::size_t block = 64 * 1024;
constexpr std::size_t small_block = 1024;
constexpr std::uint32_t all_ones = 0xFFFFFFFF;

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const unsigned char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }
std::uint64_t u64(const unsigned char* p) { return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32; }

bool signed_as(const unsigned char* p, unsigned char third, unsigned char fourth) {
    return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The zip64 extra field (id 1) of a record: the 64-bit values of those
// of its fields that are all ones, in the order given.
void zip64_values(const unsigned char* extra, std::size_t size, std::uint64_t* const* fields, std::size_t count) {
    std::size_t at = 0;
    while (at + 4 <= size) {
        std::uint16_t id = u16(extra + at);
        std::size_t length = u16(extra + at + 2);
        at += 4;
        if (at + length > size) return;
        if (id == 1) {
            std::size_t taken = 0;
            for (std::size_t i = 0; i < count && taken + 8 <= length; ++i)
                if (*fields[i] == all_ones) {
                    *fields[i] = u64(extra + at + taken);
                    taken += 8;
                }
            return;
        }
        at += length;
    }
}

// The name of a record's Unicode path field (0x7075), which unzip and
// 7-Zip take for its name, where it is there for the name stored (its
// CRC-32 that name's): false where it is not.
bool unicode_path(const unsigned char* name, std::size_t name_size, const unsigned char* extra, std::size_t size,
                  std::string& path) {
    std::size_t at = 0;
    while (at + 4 <= size) {
        std::uint16_t id = u16(extra + at);
        std::size_t length = u16(extra + at + 2);
        at += 4;
        if (at + length > size) return false;
        if (id == 0x7075) {
            const unsigned char* p = extra + at;
            if (length < 5 || p[0] != 1 || u32(p + 1) != crc32(0, name, static_cast<uInt>(name_size))) return false;
            path.assign(reinterpret_cast<const char*>(p + 5), length - 5);
            return true;
        }
        at += length;
    }
    return false;
}

std::string damaged_at(std::uint64_t at) { return "central directory damaged at byte " + std::to_string(at); }

// Where the central directory is, as the end record (and zip64's) says.
struct directory_place {
    std::uint64_t start = 0;  // in the file, data put before the zip allowed for
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
    bool zip64 = false;
    std::uint64_t correction = 0;
};

// The zip64 end record its locator (at locator_at) points to, read as
// libarchive reads it: at the offset stated, data put before the zip not
// allowed for, the directory where that record says.  unzip and 7-Zip take
// the record right before the locator instead: where that is another one,
// and they disagree, the two readers would read two directories.  "" when
// it is read, else why not.
std::string zip64_end(const zip_bytes& zip, std::uint64_t locator_at, const unsigned char* locator,
                      directory_place& place) {
    if (u32(locator + 4) != 0 || u32(locator + 16) != 1)
        return "zip64 end locator names " + std::to_string(u32(locator + 16)) + " disks";
    std::uint64_t record_at = u64(locator + 8);
    unsigned char record[zip64_end_size];
    if (record_at > locator_at || locator_at - record_at < zip64_end_size ||
        !zip.read(record_at, record, sizeof record) || !signed_as(record, 6, 6))
        return "no zip64 end record where its locator points, byte " + std::to_string(record_at);
    std::uint64_t before_at = locator_at - zip64_end_size;
    unsigned char before[zip64_end_size];
    // From the counts on: the disks, the entries, the directory's size and
    // offset.
    if (before_at != record_at && zip.read(before_at, before, sizeof before) && signed_as(before, 6, 6) &&
        std::memcmp(before + 16, record + 16, zip64_end_size - 16) != 0)
        return "zip64 end records at bytes " + std::to_string(record_at) + " and " + std::to_string(before_at) +
               " disagree";
    if (u32(record + 16) != 0 || u32(record + 20) != 0 || u64(record + 24) != u64(record + 32))
        return "zip64 end record names another disk";
    place.zip64 = true;
    place.entries = u64(record + 32);
    place.size = u64(record + 40);
    place.start = u64(record + 48);
    place.correction = 0;
    if (place.size > record_at || place.start > record_at - place.size) return damaged_at(record_at);
    return "";
}

// The end record nearest the end that makes sense: on the first disk, its
// directory whole on it and before the record; or one a zip64 locator
// comes before, whose own fields may be all ones.  "" when found, else why
// not.
std::string find_end(const zip_bytes& zip, directory_place& place) {
    const std::string none = "no central directory at its end";
    if (zip.size < end_size) return none;
    std::uint64_t from = zip.size > end_search ? zip.size - end_search : 0;
    std::vector<unsigned char> tail(static_cast<std::size_t>(zip.size - from));
    if (!zip.read(from, tail.data(), tail.size())) return none;
    for (std::size_t i = tail.size() - end_size + 1; i-- > 0;) {
        const unsigned char* p = tail.data() + i;
        if (!signed_as(p, 5, 6)) continue;
        std::uint64_t at = from + i;
        unsigned char locator[zip64_locator_size];
        if (at >= zip64_locator_size + zip64_end_size && zip.read(at - zip64_locator_size, locator, sizeof locator) &&
            signed_as(locator, 6, 7))
            return zip64_end(zip, at - zip64_locator_size, locator, place);
        if (u16(p + 4) != 0 || u16(p + 6) != 0 || u16(p + 8) != u16(p + 10)) continue;
        std::uint64_t size = u32(p + 12);
        std::uint64_t offset = u32(p + 16);
        if (offset + size > at) continue;
        place.size = size;
        place.entries = u16(p + 10);
        place.start = at - size;
        place.correction = place.start - offset;
        return "";
    }
    return none;
}

}  // namespace

// What a record of the directory says.
struct zip_directory::fields {
    const unsigned char* name = nullptr;
    std::size_t name_size = 0;
    std::size_t extra_size = 0;
    std::uint64_t length = 0;  // of the whole record
    std::uint64_t offset = 0;  // in the file
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;
    std::uint32_t crc = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
};

const unsigned char* zip_directory::directory_bytes(std::uint64_t at, std::size_t n) {
    if (at > size_ || n > size_ - at) return nullptr;
    if (zip_->memory != nullptr) return zip_->memory + start_ + at;
    if (at < held_at_ || at + n > held_at_ + held_.size()) {
        bool onward = at >= held_at_ && at <= held_at_ + held_.size() + small_block;
        std::size_t want = std::max(n, onward || held_.empty() ? block : small_block);
        held_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(want, size_ - at)));
        held_at_ = at;
        if (!zip_->read(start_ + at, held_.data(), held_.size())) {
            held_.clear();
            return nullptr;
        }
    }
    return held_.data() + (at - held_at_);
}

bool zip_directory::fields_at(std::uint64_t at, fields& f) {
    const unsigned char* p = directory_bytes(at, central_size);
    if (p == nullptr || !signed_as(p, 1, 2)) return false;
    f.name_size = u16(p + 28);
    f.extra_size = u16(p + 30);
    f.length = central_size + f.name_size + f.extra_size + u16(p + 32);
    f.flags = u16(p + 8);
    f.method = u16(p + 10);
    f.crc = u32(p + 16);
    f.compressed = u32(p + 20);
    f.uncompressed = u32(p + 24);
    f.offset = u32(p + 42);
    // The bytes after the fixed part may lie in the next block: p is read
    // no more.
    f.name = directory_bytes(at + central_size, f.name_size + f.extra_size);
    if (f.name == nullptr) return false;
    std::uint64_t* const wide[] = {&f.uncompressed, &f.compressed, &f.offset};
    zip64_values(f.name + f.name_size, f.extra_size, wide, 3);
    if (f.offset > start_ - correction_) return false;
    f.offset += correction_;
    return true;
}

std::string zip_directory::read(const zip_bytes& zip) {
    zip_ = &zip;
    records_.clear();
    held_.clear();
    directory_place place;
    std::string missing = find_end(zip, place);
    if (!missing.empty()) return missing;
    start_ = place.start;
    size_ = place.size;
    correction_ = place.correction;
    // As many as the end record says, bounded by what the bytes can hold
    // and, against a count made up, by a million; more are added as read.
    records_.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>({place.entries, place.size / central_size, std::uint64_t{1} << 20})));
    for (std::uint64_t at = 0; at < size_;) {
        fields f;
        if (!fields_at(at, f)) return damaged_at(start_ + at);
        records_.push_back(record{f.offset, at, records_.size()});
        at += f.length;
    }
    // The 16-bit count of a zip without zip64 wraps past 65,535 entries.
    std::uint64_t count = place.zip64 ? records_.size() : records_.size() % 65536;
    if (count != place.entries) return damaged_at(start_ + size_);
    // Mostly in that order already; sorted in place, for no second copy.
    // Records of one offset overlap, whichever comes first.
    auto by_offset = [](const record& a, const record& b) { return a.offset < b.offset; };
    if (!std::is_sorted(records_.begin(), records_.end(), by_offset))
        std::sort(records_.begin(), records_.end(), by_offset);
    // Each entry's header and data end before the next one starts, the
    // directory after them all: a zip whose entries share bytes is no
    // tree an unpacker leaves.  The sizes are read again, mostly in the
    // directory's order still.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        fields f;
        if (!fields_at(records_[i].at, f)) return damaged_at(start_ + records_[i].at);
        if (room(i) < local_size + f.compressed) return "entries overlap at byte " + std::to_string(records_[i].offset);
    }
    return "";
}

// The bytes from a record's local header to the next one, or to the
// directory after the last.
std::uint64_t zip_directory::room(std::size_t i) const {
    std::uint64_t limit = i + 1 < records_.size() ? records_[i + 1].offset : start_;
    return limit > records_[i].offset ? limit - records_[i].offset : 0;
}

std::string zip_directory::entry(std::size_t i, zip_entry& entry, std::string& local_name) {
    const record& r = records_[i];
    fields f;
    if (!fields_at(r.at, f)) return damaged_at(start_ + r.at);
    std::string stored(reinterpret_cast<const char*>(f.name), f.name_size);
    if (!unicode_path(f.name, f.name_size, f.name + f.name_size, f.extra_size, entry.name)) entry.name = stored;
    entry.index = r.index;
    entry.uncompressed = f.uncompressed;
    entry.encrypted = (f.flags & 1) != 0;
    std::string missing = "no local header at byte " + std::to_string(r.offset);
    local_name.clear();
    // The header in one read where its extra field is short, as it mostly
    // is; in two where it is not.
    std::uint64_t space = room(i);
    std::string header(static_cast<std::size_t>(std::min<std::uint64_t>(local_size + f.name_size + 64, space)), '\0');
    if (header.size() < local_size || !zip_->read(r.offset, header.data(), header.size())) return missing;
    const auto* p = reinterpret_cast<const unsigned char*>(header.data());
    if (!signed_as(p, 3, 4)) return missing;
    std::size_t name_size = u16(p + 26);
    std::size_t extra_size = u16(p + 28);
    std::size_t whole = local_size + name_size + extra_size;
    if (whole > header.size()) {
        std::size_t had = header.size();
        header.resize(whole);
        if (!zip_->read(r.offset + had, header.data() + had, whole - had)) return missing;
        p = reinterpret_cast<const unsigned char*>(header.data());
    }
    local_name.assign(header, local_size, name_size);
    std::uint16_t flags = u16(p + 6);
    std::uint32_t crc = u32(p + 14);
    std::uint64_t compressed = u32(p + 18);
    std::uint64_t uncompressed = u32(p + 22);
    std::uint64_t* const wide[] = {&uncompressed, &compressed};
    zip64_values(p + local_size + name_size, extra_size, wide, 2);
    const char* what = nullptr;
    // Sizes and checksum given after the data leave zeros here.
    bool after = (flags & 8) != 0;
    if (local_name != stored) what = "name";
    else if ((flags & 1) != (f.flags & 1)) what = "encryption";
    else if (u16(p + 8) != f.method) what = "method";
    else if (!(after && compressed == 0 && uncompressed == 0) &&
             (compressed != f.compressed || uncompressed != f.uncompressed))
        what = "sizes";
    else if (!(after && crc == 0) && crc != f.crc) what = "CRC-32";
    if (what != nullptr) return std::string("local header disagrees with the central directory on the ") + what;
    if (space < whole || space - whole < f.compressed) return "entries overlap at byte " + std::to_string(r.offset);
    return "";
}

}  // namespace gpsum
