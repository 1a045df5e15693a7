// The archive reader over libarchive, with only the readers gpsum needs:
// the "support all" calls would link in XML and Unicode libraries many
// times gpsum's own size.
#include "platform/archive_reader.h"

#include "platform/gzip_trailers.h"
#include "platform/tar_headers.h"
#include "platform/zip_directory.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <locale.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace gpsum {

namespace {

// A tar is read by two readers: raw decompresses the stream (format raw),
// and the tar reader reads the tar from raw's blocks as they are (see
// piped_read), so that the headers libarchive reads before an entry's own
// can be read here too, in the same pass.
struct tar_pipe {
    struct archive* raw = nullptr;
    const unsigned char* block = nullptr;  // the last of raw's blocks given on
    std::size_t block_size = 0;
    long long block_at = 0;    // its offset in the decompressed stream
    long long keep_from = -1;  // the offset from which blocks given up are kept, or -1
    std::string kept;          // those bytes, from keep_from on
    std::string headers_read(struct archive* tar);
    std::string headers_given();
};

// The tar reader's source: raw's blocks, handed on as they are.  The one
// given before is given up now; its tail from keep_from is kept first.
la_ssize_t piped_read(struct archive* tar, void* data, const void** buffer) {
    auto* s = static_cast<tar_pipe*>(data);
    long long end = s->block_at + static_cast<long long>(s->block_size);
    if (s->keep_from >= 0 && s->keep_from < end) {
        long long from = s->keep_from > s->block_at ? s->keep_from : s->block_at;
        s->kept.append(reinterpret_cast<const char*>(s->block) + (from - s->block_at),
                       static_cast<std::size_t>(end - from));
    }
    s->block_at = end;
    s->block = nullptr;
    s->block_size = 0;
    const void* bytes = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int status = archive_read_data_block(s->raw, &bytes, &size, &offset);
    if (status == ARCHIVE_EOF) return 0;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
        const char* said = archive_error_string(s->raw);
        archive_set_error(tar, archive_errno(s->raw), "%s", said != nullptr ? said : "damaged");
        return -1;
    }
    s->block = static_cast<const unsigned char*>(bytes);
    s->block_size = size;
    *buffer = bytes;
    return static_cast<la_ssize_t>(size);
}

// The bytes the tar reader read from the entry's first header to its
// data, when there was more than the entry's own header; "" otherwise.
std::string tar_pipe::headers_read(struct archive* tar) {
    long long first = static_cast<long long>(archive_read_header_position(tar));
    long long data = static_cast<long long>(archive_filter_bytes(tar, 0));
    long long end = block_at + static_cast<long long>(block_size);
    std::string bytes;
    // kept holds [keep_from, block_at), the block [block_at, end); the tar
    // reader may have asked for a block past the bytes it took (at the
    // end, the empty one).
    bool held = keep_from >= 0 && keep_from <= first && data <= end &&
                static_cast<long long>(kept.size()) == std::max(block_at - keep_from, 0LL);
    if (held && data - first > 512) {
        if (first < block_at)
            bytes = kept.substr(static_cast<std::size_t>(first - keep_from),
                                static_cast<std::size_t>(std::min(data, block_at) - first));
        if (data > block_at) {
            long long from = std::max(first, block_at);
            bytes.append(reinterpret_cast<const char*>(block) + (from - block_at),
                         static_cast<std::size_t>(data - from));
        }
    }
    keep_from = -1;
    kept.clear();
    return bytes;
}

// All the tar reader was given from keep_from on: the headers of an entry
// it failed to read.
std::string tar_pipe::headers_given() {
    std::string bytes;
    if (keep_from >= 0 && static_cast<long long>(kept.size()) == std::max(block_at - keep_from, 0LL)) {
        bytes = std::move(kept);
        long long from = std::max(keep_from, block_at);
        long long end = block_at + static_cast<long long>(block_size);
        if (from < end)
            bytes.append(reinterpret_cast<const char*>(block) + (from - block_at),
                         static_cast<std::size_t>(end - from));
    }
    keep_from = -1;
    kept.clear();
    return bytes;
}

}  // namespace

struct archive_reader::state {
    struct archive* a = nullptr;
    struct archive_entry* entry = nullptr;
    long long position = 0;       // raw bytes read, as last known
    long long entry_end = 0;      // the format's bytes up to the end of the last entry's data
    bool empty = false;           // an empty zip: no entry to read
    int fd = -1;                  // the archive's file, when opened here
    const void* bytes = nullptr;  // or its bytes in memory
    std::size_t size = 0;
    std::uint64_t entries = 0;    // headers read so far
    std::uint64_t file_size = 0;  // of the file opened here
    bool read_failed = false;     // the entry at hand gave a read its problem
    // A zip's central directory, by local header offset, once the first
    // header shows a zip.
    bool zip = false;
    zip_bytes zip_file;
    zip_directory directory;
    // Of a tar, a reads pipe's blocks; otherwise a reads the archive alone.
    tar_pipe pipe;
    bool tried_pipe = false;
    tar_globals globals;
    // Entries to give before libarchive's next: a typeflag A entry it
    // swallowed, and then the entry it gave in its place.
    struct queued {
        archive_item item;
        bool ordered = false;  // its order given already (a zip's, by its directory)
        bool from_body = false;
        std::string body;
    };
    std::deque<queued> queue;
    bool from_body = false;  // the entry at hand is read from body
    std::string body;
    std::size_t body_at = 0;
    bool at_end = false;   // the end read, with entries still queued before it
    bool failing = false;  // the archive failed, with entries still queued before it
    struct archive* filtered() const {
        return pipe.raw != nullptr ? pipe.raw : a;
    }
    // The raw bytes read: the file's, under a decompressing filter; of a
    // tar stored as it is, raw hands on its blocks whole, and the tar
    // reader's count is the one that moves.
    void note_position() {
        struct archive* counted = pipe.raw != nullptr && archive_filter_count(pipe.raw) < 2 ? a : filtered();
        long long at = static_cast<long long>(archive_filter_bytes(counted, -1));
        if (at > position) position = at;
    }
    ~state() {
        if (a != nullptr) archive_read_free(a);
        if (pipe.raw != nullptr) archive_read_free(pipe.raw);
        if (fd >= 0) close(fd);
    }
};

bool archives_built_in() { return true; }
const char* archive_features() { return "archives (zip, tar, 7z; gzip, bzip2, xz, zstd)"; }

archive_reader::archive_reader() = default;
archive_reader::~archive_reader() = default;

namespace {

// A zip is read by its central directory alone, which libarchive's
// seekable reader needs: read by the entries' own headers, a zip cut short
// in its directory would pass for whole.  That reader still names each
// entry by its local header and walks them by offset; the names, sizes
// and order that count are the directory's (see zip_directory.h).
struct archive* new_archive() {
    struct archive* a = archive_read_new();
    if (a == nullptr) return nullptr;
    archive_read_support_format_zip_seekable(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_7zip(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
    return a;
}

// libarchive gives a name it holds as UTF-8 (a zip entry flagged so, a pax
// path) only in the thread's character set, and the C locale's is ASCII:
// such names would be lost.  While libarchive is called, the thread's
// character set is UTF-8, so that they come as stored; other names are
// bytes as ever.  Nothing else of the locale changes.
class utf8_names {
public:
    utf8_names() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) before_ = uselocale(utf8);
    }
    ~utf8_names() {
        if (before_ != static_cast<locale_t>(nullptr)) uselocale(before_);
    }
    utf8_names(const utf8_names&) = delete;
    utf8_names& operator=(const utf8_names&) = delete;

private:
    locale_t before_ = static_cast<locale_t>(nullptr);
};

bool mentions(std::string_view text, std::string_view word) {
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; same && j < word.size(); ++j)
            same = std::tolower(static_cast<unsigned char>(text[i + j])) == word[j];
        if (same) return true;
    }
    return false;
}

// What a zip's own entry headers make of what no reader took: not a zip,
// an empty one (its end record alone, which only they read), or a zip
// whose central directory is not at its end.
enum class zip_by_headers { none, empty, without_directory };

zip_by_headers read_by_headers(const char* path, const void* bytes, std::size_t size) {
    struct archive* a = archive_read_new();
    if (a == nullptr) return zip_by_headers::none;
    archive_read_support_format_zip_streamable(a);
    int status = path != nullptr ? archive_read_open_filename(a, path, 64 * 1024)
                                 : archive_read_open_memory(a, bytes, size);
    zip_by_headers seen = zip_by_headers::none;
    if (status == ARCHIVE_OK) {
        struct archive_entry* e = nullptr;
        seen = archive_read_next_header(a, &e) == ARCHIVE_EOF ? zip_by_headers::empty
                                                              : zip_by_headers::without_directory;
    }
    archive_read_free(a);
    return seen;
}

}  // namespace

// The reader's own words vary by format and version; the report names the
// kind of damage and where the raw bytes stopped.
void archive_reader::failed(bool fatal) {
    fatal_ = fatal;
    problem_ = said();
}

std::string archive_reader::said() {
    const char* said = state_ && state_->a != nullptr ? archive_error_string(state_->a) : nullptr;
    std::string_view words = said != nullptr ? said : "";
    // After some failures the reader no longer counts: the last count stands.
    if (state_ && state_->a != nullptr) state_->note_position();
    long long at = state_ ? state_->position : 0;
    std::string where = at > 0 ? " at byte " + std::to_string(at) : "";
    if (mentions(words, "unrecognized")) return "not an archive";
    if (mentions(words, "encrypt") || mentions(words, "passphrase")) return "entry is encrypted";
    if (mentions(words, "truncat") || mentions(words, "premature")) return "truncated" + where;
    if (mentions(words, "crc") || mentions(words, "checksum")) return "bad checksum" + where;
    return "damaged" + where;
}

bool archive_reader::opened(int status) {
    if (status == ARCHIVE_OK) return true;
    failed(true);
    return false;
}

bool archive_reader::read_as_zip(int by_headers) {
    switch (static_cast<zip_by_headers>(by_headers)) {
    case zip_by_headers::none: return false;
    case zip_by_headers::empty:
        state_->empty = true;
        fatal_ = false;
        problem_.clear();
        return true;
    case zip_by_headers::without_directory: problem_ = "no central directory at its end"; return false;
    }
    return false;
}

bool archive_reader::begin() {
    state_ = std::make_unique<state>();
    state_->a = new_archive();
    if (state_->a != nullptr) return true;
    problem_ = "Cannot allocate memory";
    fatal_ = true;
    return false;
}

bool archive_reader::open(const char* path) {
    if (!begin()) return false;
    utf8_names names;
    // Through a descriptor of its own, so that the gzip trailers are read
    // from the same file at the end; where it cannot be opened, libarchive
    // says why as it would.
    // Not waiting on a FIFO put where the file was looked at.
    state_->fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // An archive is read by offset: a zip from its central directory at
    // its end, a gzip's trailers after the pass.  A pipe or FIFO has no
    // end to seek to.
    struct stat st;
    if (state_->fd >= 0 && (::fstat(state_->fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        problem_ = "not a regular file, which an archive must be";
        fatal_ = true;
        return false;
    }
    if (state_->fd >= 0) state_->file_size = static_cast<std::uint64_t>(st.st_size);
    int status = state_->fd >= 0 ? archive_read_open_fd(state_->a, state_->fd, 64 * 1024)
                                 : archive_read_open_filename(state_->a, path, 64 * 1024);
    if (opened(status)) return true;
    if (problem_ == "not an archive") return read_as_zip(static_cast<int>(read_by_headers(path, nullptr, 0)));
    return false;
}

bool archive_reader::open_memory(const void* bytes, std::size_t size) {
    if (!begin()) return false;
    state_->bytes = bytes;
    state_->size = size;
    utf8_names names;
    if (opened(archive_read_open_memory(state_->a, bytes, size))) return true;
    if (problem_ == "not an archive") return read_as_zip(static_cast<int>(read_by_headers(nullptr, bytes, size)));
    return false;
}

// A tar ends in blocks of zeros.  One that ends right after an entry's
// data instead was cut there, at the boundary, and the entries after it
// are lost: libarchive takes it for whole (some writers leave the zeros
// out), but a check must not pass what it never saw.  A gzip stream's
// trailers, which libarchive does not compare, are checked last: the
// damage they show has no place, so the folders keep their verdicts and
// the archive itself fails.
archive_reader::step archive_reader::ended() {
    struct archive* a = state_->a;
    bool tar = (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
    if (tar && static_cast<long long>(archive_filter_bytes(a, 0)) <= state_->entry_end) {
        state_->note_position();
        problem_ = "truncated at byte " + std::to_string(state_->position);
        fatal_ = true;
        return step::damaged;
    }
    struct archive* filtered = state_->filtered();
    int filters = archive_filter_count(filtered);
    if (filters >= 2 && archive_filter_code(filtered, filters - 2) == ARCHIVE_FILTER_GZIP) {
        std::string gzip = state_->fd >= 0            ? gzip_trailers_problem(state_->fd)
                           : state_->bytes != nullptr ? gzip_trailers_problem(state_->bytes, state_->size)
                                                      : std::string();
        if (!gzip.empty()) {
            problem_ = gzip;
            fatal_ = true;
            return step::damaged;
        }
    }
    return step::end;
}

// The zip's central directory, read when the first header shows a zip.
bool archive_reader::zip_directory_read() {
    struct archive* a = state_->a;
    state_->zip = (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    if (!state_->zip) return true;
    zip_bytes& bytes = state_->zip_file;
    bytes.fd = state_->fd;
    bytes.memory = static_cast<const unsigned char*>(state_->bytes);
    bytes.size = state_->fd >= 0 ? state_->file_size : state_->size;
    problem_ = bytes.fd >= 0 || bytes.memory != nullptr ? state_->directory.read(bytes)
                                                        : "no central directory at its end";
    fatal_ = !problem_.empty();
    return !fatal_;
}

// The zip entry libarchive gave, as its directory record has it: the
// records and libarchive's entries both go by local header offset, so the
// next record is this entry's, its local header read by libarchive too.
bool archive_reader::paired_zip_entry(archive_item& item, bool warned) {
    if (state_->entries >= state_->directory.size()) {
        problem_ = "more entries than the central directory holds";
        fatal_ = true;
        return false;
    }
    zip_entry record;
    std::string local_name;
    std::string disagreement = state_->directory.entry(static_cast<std::size_t>(state_->entries), record, local_name);
    // libarchive names the entry by its local header (or a Unicode path
    // field), with a slash put after a directory's name; a name it warned
    // of may be another.
    auto names = [&](const std::string& name) {
        std::string_view named = item.path;
        return named == name ||
               (named.size() == name.size() + 1 && named.back() == '/' && named.compare(0, name.size(), name) == 0);
    };
    if (!warned) {
        if (!names(local_name) && !names(record.name)) {
            problem_ = "entries out of step with the central directory";
            fatal_ = true;
            return false;
        }
    }
    item.path = std::move(record.name);
    item.order = record.index;
    item.size_known = true;
    item.size = static_cast<std::int64_t>(record.uncompressed);
    item.encrypted = item.encrypted || record.encrypted;
    if (!disagreement.empty()) item.damage = disagreement;
    return true;
}

// The tar read again from its start, by the two readers of tar_pipe; the
// first reader, which found it a tar, is done with.
bool archive_reader::piped_tar() {
    state& s = *state_;
    s.tried_pipe = true;
    archive_read_free(s.a);
    s.a = nullptr;
    s.entry = nullptr;
    s.position = 0;
    s.entry_end = 0;
    struct archive* raw = archive_read_new();
    struct archive* tar = archive_read_new();
    s.pipe.raw = raw;
    s.a = tar;
    if (raw == nullptr || tar == nullptr) {
        problem_ = "Cannot allocate memory";
        fatal_ = true;
        return false;
    }
    archive_read_support_filter_gzip(raw);
    archive_read_support_filter_bzip2(raw);
    archive_read_support_filter_xz(raw);
    archive_read_support_filter_zstd(raw);
    archive_read_support_format_raw(raw);
    archive_read_support_format_tar(tar);
    int status = ARCHIVE_FATAL;
    if (s.fd >= 0 && ::lseek(s.fd, 0, SEEK_SET) == 0) status = archive_read_open_fd(raw, s.fd, 64 * 1024);
    if (s.fd < 0) status = archive_read_open_memory(raw, s.bytes, s.size);
    struct archive_entry* whole = nullptr;
    if (status == ARCHIVE_OK) status = archive_read_next_header(raw, &whole);
    if (status == ARCHIVE_OK) status = archive_read_open(tar, &s.pipe, nullptr, piped_read, nullptr);
    if (status == ARCHIVE_OK) return true;
    const char* said = archive_error_string(raw);
    if (said != nullptr) archive_set_error(tar, archive_errno(raw), "%s", said);
    failed(true);
    return false;
}

// What the headers libarchive read before the entry's own say (see
// tar_headers.h), applied to the entry libarchive gave, status its
// header's; a typeflag A entry among them is queued before it.
void archive_reader::tar_headers(archive_item& item, int status) {
    state& s = *state_;
    bool header = status == ARCHIVE_OK || status == ARCHIVE_WARN;
    std::string headers = header || status == ARCHIVE_EOF ? s.pipe.headers_read(s.a) : s.pipe.headers_given();
    tar_chain chain = read_tar_chain(reinterpret_cast<const unsigned char*>(headers.data()), headers.size(), s.globals);
    auto governed = [](archive_item& entry, const tar_globals& globals, bool own_path) {
        if (globals.renames && !own_path) entry.path = globals.path;
        bool link = entry.type == archive_entry_type::symbolic_link || entry.type == archive_entry_type::hard_link;
        std::string why = !globals.unsettled.empty() ? globals.unsettled
                          : !globals.resizes.empty() ? globals.resizes
                          : link                     ? globals.relinks
                                                     : std::string();
        if (entry.damage.empty()) entry.damage = why;
    };
    const char* extended = "a typeflag A entry named by the extended header before it";
    bool misnamed = false;
    for (tar_acl_entry& acl : chain.acl_entries) {
        state::queued q;
        q.item.path = acl.path;
        q.item.size_known = true;
        q.item.size = static_cast<std::int64_t>(acl.body.size());
        // Where the header after it cannot be read, the entry's own may
        // not be whole: it fails as the archive does.
        if (!header && status != ARCHIVE_EOF) q.item.damage = problem_;
        governed(q.item, acl.globals, false);
        if (acl.extended && q.item.damage.empty()) q.item.damage = extended;
        misnamed = misnamed || acl.extended;
        q.from_body = true;
        q.body = std::move(acl.body);
        s.queue.push_back(std::move(q));
    }
    if (!header) return;
    // libarchive named it by the headers that named the A entry.
    if (misnamed && !chain.own_name) item.path = chain.name;
    // A path libarchive warned of is one it would not take: its name
    // stands, with the warning.
    if (chain.own_path && status == ARCHIVE_OK) item.path = chain.path;
    governed(item, s.globals, chain.own_path);
    if (misnamed && item.damage.empty()) item.damage = extended;
}

// The next of the entries queued, in their order.
archive_reader::step archive_reader::queued(archive_item& item) {
    state& s = *state_;
    state::queued& q = s.queue.front();
    item = std::move(q.item);
    if (!q.ordered) item.order = s.entries++;
    s.from_body = q.from_body;
    s.body = std::move(q.body);
    s.body_at = 0;
    s.queue.pop_front();
    // Some writers mark a directory only by the slash at the end.
    if (!item.path.empty() && item.path.back() == '/') item.type = archive_entry_type::directory;
    if (item.damage.empty() && item.path.size() > archive_path_limit)
        item.damage = "path longer than " + std::to_string(archive_path_limit) + " bytes";
    return step::entry;
}

archive_reader::step archive_reader::end_read() {
    // A zip whose directory libarchive found empty: read it here too, for
    // the damage that made it so.
    if (state_->entries == 0 && !zip_directory_read()) return step::damaged;
    if (state_->entries < state_->directory.size()) {
        problem_ = "fewer entries than the central directory holds";
        fatal_ = true;
        return step::damaged;
    }
    return ended();
}

archive_reader::step archive_reader::next(archive_item& item) {
    if (!state_ || state_->a == nullptr || fatal_) return step::damaged;
    if (state_->empty) return step::end;
    utf8_names names;
    if (!state_->queue.empty()) return queued(item);
    if (state_->at_end) return end_read();
    if (state_->failing) {
        fatal_ = true;
        return step::damaged;
    }
    state_->from_body = false;
    // The rest of the entry at hand, as the next header would skip it, so
    // that where its data ends is known.  What goes wrong there that no
    // read reported falls on no entry any more: the archive is damaged.
    if (state_->entry != nullptr) {
        int skipped = archive_read_data_skip(state_->a);
        if (skipped == ARCHIVE_FATAL || (skipped != ARCHIVE_OK && !state_->read_failed)) {
            failed(true);
            return step::damaged;
        }
    }
    state_->read_failed = false;
    state_->entry_end = static_cast<long long>(archive_filter_bytes(state_->a, 0));
    // A tar's headers to come are kept from here on.
    state_->pipe.keep_from = state_->entry_end;
    int status = archive_read_next_header(state_->a, &state_->entry);
    bool header = status == ARCHIVE_OK || status == ARCHIVE_WARN;
    if (header && !state_->tried_pipe && (state_->fd >= 0 || state_->bytes != nullptr) &&
        (archive_format(state_->a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR) {
        if (!piped_tar()) return step::damaged;
        state_->pipe.keep_from = 0;
        status = archive_read_next_header(state_->a, &state_->entry);
        header = status == ARCHIVE_OK || status == ARCHIVE_WARN;
    }
    state_->tried_pipe = true;
    item = archive_item{};
    bool piped = state_->pipe.raw != nullptr;
    if (status == ARCHIVE_EOF) {
        if (piped) tar_headers(item, status);
        state_->at_end = true;
        return state_->queue.empty() ? end_read() : queued(item);
    }
    if (!header) {
        failed(true);
        if (piped) tar_headers(item, status);
        if (state_->queue.empty()) return step::damaged;
        // The entries it swallowed first, failing with it.
        fatal_ = false;
        state_->failing = true;
        return queued(item);
    }
    state_->note_position();
    if (state_->entries == 0 && !zip_directory_read()) return step::damaged;
    // A warning still gives a header, one that cannot be trusted: an
    // attribute dropped (a pax path too long, say), an entry taken for
    // something it is not, a local header at odds with the directory.
    if (status == ARCHIVE_WARN) item.damage = said();
    struct archive_entry* e = state_->entry;
    // The bytes stored: a name the header marks as UTF-8 (zip) is that,
    // which the C locale cannot take as its own.
    const char* path = archive_entry_pathname(e);
    if (path == nullptr) path = archive_entry_pathname_utf8(e);
    item.path = path != nullptr ? path : "";
    item.encrypted = archive_entry_is_encrypted(e) != 0;
    item.size_known = archive_entry_size_is_set(e) != 0;
    item.size = item.size_known ? static_cast<std::int64_t>(archive_entry_size(e)) : 0;
    item.modified = archive_entry_mtime_is_set(e) != 0 ? static_cast<std::int64_t>(archive_entry_mtime(e))
                                                       : item.modified_unknown;
    const char* link = archive_entry_hardlink(e);
    switch (archive_entry_filetype(e)) {
    case AE_IFREG: item.type = archive_entry_type::regular; break;
    case AE_IFDIR: item.type = archive_entry_type::directory; break;
    case AE_IFLNK: item.type = archive_entry_type::symbolic_link; break;
    default: item.type = archive_entry_type::other; break;
    }
    if (link != nullptr && *link != '\0') item.type = archive_entry_type::hard_link;
    if (piped) tar_headers(item, status);
    bool ordered = state_->zip;
    if (ordered) {
        item.order = state_->entries;
        if (!paired_zip_entry(item, status == ARCHIVE_WARN)) return step::damaged;
        ++state_->entries;
    }
    // The entry libarchive gave comes after those it swallowed.
    state_->queue.push_back(state::queued{std::move(item), ordered, false, std::string()});
    return queued(item);
}

bool archive_reader::reads_zip() const { return state_ && state_->zip; }

std::ptrdiff_t archive_reader::read(void* buffer, std::size_t size) {
    if (!state_ || state_->a == nullptr || fatal_) return -1;
    if (state_->from_body) {
        std::size_t n = std::min(size, state_->body.size() - state_->body_at);
        std::memcpy(buffer, state_->body.data() + state_->body_at, n);
        state_->body_at += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    utf8_names names;
    la_ssize_t n = archive_read_data(state_->a, buffer, size);
    if (n < 0) {
        state_->read_failed = true;
        failed(n == ARCHIVE_FATAL);
        return -1;
    }
    state_->note_position();
    return static_cast<std::ptrdiff_t>(n);
}

}  // namespace gpsum
