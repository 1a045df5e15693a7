// A zip's central directory, read as unzip and 7-Zip read it: the names,
// sizes and checksums it gives, in its own order, and the local header
// each entry's data follows.  libarchive takes names from the local
// headers and walks the entries by their offsets; the reader pairs its
// entries with these records, in the same order, and checks each local
// header against its record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gpsum {

// The bytes of the archive: a file read by offset (pread, so that the
// descriptor's own offset is untouched) or memory.
struct zip_bytes {
    int fd = -1;
    const unsigned char* memory = nullptr;
    std::uint64_t size = 0;
    // false when fewer than n bytes are there.
    bool read(std::uint64_t at, void* out, std::size_t n) const;
};

// An entry as its directory record has it.
struct zip_entry {
    std::string name;         // the bytes stored, or its Unicode path field's
    std::uint64_t index = 0;  // in the directory's order
    std::uint64_t uncompressed = 0;
    bool encrypted = false;
};

class zip_directory {
public:
    // Reads the central directory of the zip, which must outlive this.
    // "" when it reads, else why not: "no central directory at its end",
    // "central directory damaged at byte N", "entries overlap at byte N".
    std::string read(const zip_bytes& zip);
    // Its entries, counted in the order of their local headers' offsets,
    // the order libarchive reads them in.
    std::size_t size() const { return records_.size(); }
    // The i-th of them, its record read again, and its local header: the
    // name stored there (for the pairing) and what of it disagrees with
    // the record, as "local header disagrees with the central directory on
    // the name", or "".
    std::string entry(std::size_t i, zip_entry& entry, std::string& local_name);

private:
    // What is kept of each record until its turn, 24 bytes: the rest is
    // read again then, mostly from the same block of the directory.
    struct record {
        std::uint64_t offset;  // of the local header in the file
        std::uint64_t at;      // of the record, in the directory
        std::uint64_t index;
    };
    struct fields;
    bool fields_at(std::uint64_t at, fields& f);
    const unsigned char* directory_bytes(std::uint64_t at, std::size_t n);
    std::uint64_t room(std::size_t i) const;

    const zip_bytes* zip_ = nullptr;
    std::vector<record> records_;
    std::uint64_t start_ = 0;  // of the directory, in the file
    std::uint64_t size_ = 0;
    std::uint64_t correction_ = 0;  // added to every offset the zip states
    // A block of the directory, read from a file.
    std::vector<unsigned char> held_;
    std::uint64_t held_at_ = 0;
};

}  // namespace gpsum
