// An archive read once, front to back, as a stream: its entries one after
// the other, and the bytes of the one at hand as far as they are wanted.
// Nothing is unpacked to disk.  Built over libarchive where the toolchain
// has it (GPSUM_ARCHIVES), with only the readers named in archive_features;
// elsewhere every open fails and archives_built_in() is false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace gpsum {

// Whether this build reads archives.
bool archives_built_in();
// The formats it reads, for --version: "archives (zip, tar, 7z; gzip, ...)"
// or "no archives".
const char* archive_features();

// The longest path an archive's entry may store, as on disk: one longer
// is the entry's damage, and names no folder.
inline constexpr std::size_t archive_path_limit = 4096;

enum class archive_entry_type { regular, directory, symbolic_link, hard_link, other };

struct archive_item {
    std::string path;  // the bytes stored, as they are (a zip's as its central directory has them)
    archive_entry_type type = archive_entry_type::regular;
    bool encrypted = false;
    bool size_known = false;
    std::int64_t size = 0;
    // When it was last modified, in whole seconds since the epoch, as its
    // header stores it (a zip's to two seconds, or to one with its
    // timestamp field); modified_unknown where it stores none.
    static constexpr std::int64_t modified_unknown = INT64_MIN;
    std::int64_t modified = modified_unknown;
    // Of two entries of the same path, the one of the larger order is the
    // copy an unpacker leaves: the stream's order, or a zip's central
    // directory's where the two differ.
    std::uint64_t order = 0;
    // Why this entry's header cannot be trusted (a reader's warning, a zip's
    // local header that disagrees with its directory, a path longer than
    // archive_path_limit), or empty.  Its folder fails for it, or the
    // archive where the entry names no folder; the archive reads on.
    std::string damage;
};

class archive_reader {
public:
    archive_reader();
    ~archive_reader();
    archive_reader(const archive_reader&) = delete;
    archive_reader& operator=(const archive_reader&) = delete;

    // Opens the archive at path (UTF-8); false when it cannot be read as
    // one, with problem() saying why.
    bool open(const char* path);
    // Reads from memory instead (the fuzz target); the bytes must outlive
    // the reader.
    bool open_memory(const void* bytes, std::size_t size);

    enum class step { entry, end, damaged };
    // The next entry's header; damaged, with problem() set, when the
    // archive cannot be read on.
    step next(archive_item& item);
    // Up to size bytes of the entry at hand: the number read, 0 at its end,
    // -1 when it cannot be read (problem() says why).
    std::ptrdiff_t read(void* buffer, std::size_t size);

    // Why the last call failed, for "archive: ...": "truncated at byte N",
    // "bad checksum at byte N", "entry is encrypted", "damaged at byte N",
    // "no central directory at its end", "entries overlap at byte N" (a
    // zip), "not a regular file, which an archive must be" (a pipe).
    const std::string& problem() const { return problem_; }
    // Whether the entries read are a zip's, as the reader took the file
    // (not as its first bytes look): known from the first header on.
    bool reads_zip() const;
    // Whether the last failure left the reader unable to go on.
    bool fatal() const { return fatal_; }

private:
    struct state;
    bool begin();  // a new reader; false when it gets no memory
    bool opened(int status);
    bool read_as_zip(int by_headers);
    bool zip_directory_read();
    bool paired_zip_entry(archive_item& item, bool warned);
    bool piped_tar();
    void tar_headers(archive_item& item, int status);
    step queued(archive_item& item);
    step end_read();
    std::string said();
    step ended();
    void failed(bool fatal);

    std::unique_ptr<state> state_;
    std::string problem_;
    bool fatal_ = false;
};

}  // namespace gpsum
