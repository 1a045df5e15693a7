#include "cli/archive_folders.h"

#include "cli/archive_files.h"
#include "cli/archive_sniff.h"
#include "cli/explain.h"
#include "cli/folder_job.h"
#include "cli/text_forms.h"
#include "numfiles/name_lookup.h"
#include "platform/archive_reader.h"
#include "platform/list_source.h"
#include "progression/error_stop.h"

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

namespace gpsum::cli {

namespace {

// Of an izvads.txt, as much as a check reads of one on disk.
constexpr std::size_t output_head = 2 * 32;
// After the run, or after the head of an izvads.txt, an entry is read on
// this far, so that the checksum at its end is met; a larger rest (a
// decompression bomb) is left unread.
constexpr std::uint64_t read_on_limit = 1024 * 1024;
// explain holds its folder's files whole; a larger one is not explained.
constexpr std::size_t explain_limit = 64 * 1024 * 1024;

bool is_input(std::string_view name) { return same_ignoring_ascii_case(std::string(name).c_str(), input_name); }
bool is_output(std::string_view name) { return same_ignoring_ascii_case(std::string(name).c_str(), output_name); }
bool named_like_the_files(std::string_view name) { return is_input(name) || is_output(name); }

// The parts of a stored path, as unpacking makes them: empty parts and "."
// dropped, a leading slash too.  false for a path that leaves the top.
bool parts_of(const std::string& stored, std::vector<std::string_view>& parts) {
    parts.clear();
    std::string_view rest(stored);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        parts.push_back(part);
    }
    return !parts.empty();
}

// The last part of a stored path, a directory's slash at its end aside.
std::string_view last_part(std::string_view stored) {
    while (!stored.empty() && stored.back() == '/') stored.remove_suffix(1);
    std::size_t slash = stored.rfind('/');
    return slash == std::string_view::npos ? stored : stored.substr(slash + 1);
}

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) path += '/';
        path += parts[i];
    }
    return path;
}

std::string folder_name(const std::string& archive, const std::string& inner) {
    if (inner.empty()) return archive;
    if (!archive.empty() && archive.back() == '/') return archive + inner;
    return archive + '/' + inner;
}

folder_record archive_record(record_kind kind, const std::string& archive, const std::string& inner) {
    folder_record r = new_record(kind, folder_name(archive, inner));
    r.in_archive = true;
    r.archive = archive;
    r.inner = inner;
    return r;
}

// A check that failed for the archive's sake, whatever the run made.
void archive_failure(folder_record& r, const std::string& reason, outcome_kind kind) {
    r.checked = verdict::failed;
    r.reason = reason;
    r.came_to = kind;
    r.status = 1;
}

// What a check needs of an ievads.txt's run.
struct kept_run {
    std::string reason;
    std::string text;
    std::string captured;
    std::int8_t status = 0;
    std::int8_t fault_index = 0;
    bool setup_failed = false;
    bool opened = false;
    bool read_error = false;
    bool refused = false;

    kept_run() = default;
    explicit kept_run(const check_run& c)
        : reason(c.reason), text(c.o.text, c.o.text_length), captured(c.captured),
          status(static_cast<std::int8_t>(c.o.status)), fault_index(static_cast<std::int8_t>(c.o.stop.fault_index)),
          setup_failed(c.o.setup_failed), opened(c.o.input_seen.opened), read_error(c.o.input_seen.read_error),
          refused(c.refused) {}
    check_run again() const {
        check_run c;
        c.reason = reason;
        c.captured = captured;
        c.refused = refused;
        outcome& o = c.o;
        o.status = status;
        o.setup_failed = setup_failed;
        o.input_seen.opened = opened;
        o.input_seen.read_error = read_error;
        std::size_t n = std::min(text.size(), sizeof o.text - 1);
        std::memcpy(o.text, text.data(), n);
        o.text[n] = '\0';
        o.text_length = static_cast<unsigned>(n);
        if (fault_index != 0) o.stop = make_stop_report(fault_index);
        return c;
    }
};

// One entry of a directory as the pass left it.
struct held {
    archive_file file;
    std::optional<kept_run> run;  // a regular ievads.txt's
    std::uint64_t order = 0;      // the reader's: the larger is the copy kept
};

// A directory's entries while they are worked on; the table keeps them
// packed (see pack).
struct unpacked {
    std::vector<held> files;

    held& take(std::string_view name) {
        for (held& h : files)
            if (h.file.name == name) {
                h = held{};
                h.file.name = name;
                return h;
            }
        files.emplace_back();
        files.back().file.name = name;
        return files.back();
    }
    bool has(bool (*like)(std::string_view)) const {
        for (const held& h : files)
            if (h.file.type != archive_entry_type::directory && like(h.file.name)) return true;
        return false;
    }
    const held* find(const std::string& name) const {
        for (const held& h : files)
            if (h.file.name == name) return &h;
        return nullptr;
    }
};

// The table holds one directory for every folder of the archive until its
// end, so each is one string of bytes: a length in one byte (255 and four
// more for a longer one) before each text, numbers as their bytes.
void put_text(std::string& out, std::string_view text) {
    if (text.size() < 255) {
        out += static_cast<char>(text.size());
    } else {
        out += static_cast<char>(255);
        auto n = static_cast<std::uint32_t>(text.size());
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
    }
    out.append(text);
}

template <class number>
void put_number(std::string& out, number n) {
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

struct reading_back {
    std::string_view rest;
    std::string text() {
        std::size_t n = static_cast<unsigned char>(rest[0]);
        rest.remove_prefix(1);
        if (n == 255) {
            std::uint32_t long_size;
            std::memcpy(&long_size, rest.data(), sizeof long_size);
            rest.remove_prefix(sizeof long_size);
            n = long_size;
        }
        std::string t(rest.substr(0, n));
        rest.remove_prefix(n);
        return t;
    }
    template <class number>
    number get() {
        number n;
        std::memcpy(&n, rest.data(), sizeof n);
        rest.remove_prefix(sizeof n);
        return n;
    }
};

std::string pack(const unpacked& u) {
    std::string out;
    for (const held& h : u.files) {
        put_text(out, h.file.name);
        put_number(out, h.order);
        put_number(out, static_cast<std::uint8_t>(h.file.type));
        put_text(out, h.file.bytes);
        put_number(out, h.file.size);
        put_text(out, h.file.problem);
        put_number(out, static_cast<std::uint8_t>(h.run.has_value()));
        if (!h.run) continue;
        const kept_run& k = *h.run;
        put_text(out, k.reason);
        put_text(out, k.text);
        // Mostly what the run wrote is its text.
        bool same = k.captured == k.text;
        put_number(out, static_cast<std::uint8_t>(same));
        if (!same) put_text(out, k.captured);
        put_number(out, k.status);
        put_number(out, k.fault_index);
        put_number(out, static_cast<std::uint8_t>(k.setup_failed | k.opened << 1 | k.read_error << 2 | k.refused << 3));
    }
    return out;
}

unpacked unpack(const std::string& packed) {
    unpacked u;
    reading_back in{packed};
    while (!in.rest.empty()) {
        held& h = u.files.emplace_back();
        h.file.name = in.text();
        h.order = in.get<std::uint64_t>();
        h.file.type = static_cast<archive_entry_type>(in.get<std::uint8_t>());
        h.file.bytes = in.text();
        h.file.size = in.get<std::int64_t>();
        h.file.problem = in.text();
        if (in.get<std::uint8_t>() == 0) continue;
        kept_run& k = h.run.emplace();
        k.reason = in.text();
        k.text = in.text();
        k.captured = in.get<std::uint8_t>() != 0 ? k.text : in.text();
        k.status = in.get<std::int8_t>();
        k.fault_index = in.get<std::int8_t>();
        auto flags = in.get<std::uint8_t>();
        k.setup_failed = (flags & 1) != 0;
        k.opened = (flags & 2) != 0;
        k.read_error = (flags & 4) != 0;
        k.refused = (flags & 8) != 0;
    }
    return u;
}

// A path named in an archive, as its entries' paths are taken; false for
// one with a "..", which names no entry's folder.
bool normalized(const std::string& inner, std::string& path) {
    std::vector<std::string_view> parts;
    path.clear();
    if (parts_of(inner, parts)) {
        path = joined(parts, parts.size());
        return true;
    }
    // No part at all is the top; else a part was "..".
    std::string_view rest(inner);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..") return false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

}  // namespace

bool walk_order::operator()(const std::string& a, const std::string& b) const {
    // The separator sorts before every byte: a folder's own names first.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i] == '/' ? 0 : a[i]);
        auto y = static_cast<unsigned char>(b[i] == '/' ? 0 : b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// One directory of the archive: its entries named like the two files, the
// last stored of each path, and what was made of them as they went by.
struct archive_check::pending {
    std::string packed;
    std::string damage;        // the archive ended in damage before this folder was whole
    std::string entry_damage;  // the first of its entries whose header cannot be trusted
};

archive_check::archive_check() = default;
archive_check::~archive_check() = default;

folder_record not_an_archive(const std::string& path, int read_error) {
    folder_record r = new_record(record_kind::check, path);
    r.entered = false;
    r.run_status = 1;
    archive_failure(r, "not a folder or an archive", outcome_kind::not_a_folder);
    if (read_error != 0) r.reason = std::strerror(read_error);
    return r;
}

namespace {

// The head of an izvads.txt entry and its size, read on to its checksum.
void read_output_entry(archive_reader& reader, const archive_item& item, archive_file& f) {
    char block[16 * 1024];
    std::uint64_t count = 0;
    while (count < output_head + read_on_limit) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) {
            f.problem = reader.problem();
            return;
        }
        if (n == 0) break;
        if (f.bytes.size() < output_head)
            f.bytes.append(block, std::min<std::size_t>(static_cast<std::size_t>(n), output_head - f.bytes.size()));
        count += static_cast<std::uint64_t>(n);
    }
    f.size = item.size_known ? item.size : static_cast<std::int64_t>(count);
}

// A regular entry named like one of the files, as the pass meets it: an
// ievads.txt run through the stream, an izvads.txt's head kept.
void read_entry(archive_reader& reader, const archive_item& item, held& h) {
    archive_file& f = h.file;
    if (item.encrypted) f.problem = "entry is encrypted";
    if (is_input(f.name)) {
        entry_stream_files entry(reader, f.name, item.encrypted);
        name_lookup names(entry);
        h.run.emplace(run_for_check(names));
        entry.read_on(read_on_limit);
        if (f.problem.empty()) f.problem = entry.problem();
    } else if (!item.encrypted) {
        read_output_entry(reader, item, f);
    }
}

}  // namespace

void archive_check::read(const std::string& path, const std::string& inner) {
    inner_ = inner;
    nothing_within_ = !normalized(inner, within_);
    archive_reader reader;
    bool opened = reader.open(path.c_str());
    read_from(reader, opened, path);
}

bool archive_check::wanted(const std::string& directory) const {
    if (nothing_within_) return false;
    if (within_.empty()) return true;
    return directory.size() >= within_.size() && directory.compare(0, within_.size(), within_) == 0 &&
           (directory.size() == within_.size() || directory[within_.size()] == '/');
}

void archive_check::read_bytes(const std::string& name, const void* bytes, std::size_t size) {
    inner_.clear();
    within_.clear();
    nothing_within_ = false;
    archive_reader reader;
    bool opened = reader.open_memory(bytes, size);
    read_from(reader, opened, name);
}

void archive_check::read_from(archive_reader& reader, bool opened, const std::string& path) {
    path_ = path;
    folders_.clear();
    after_.clear();
    after_next_ = 0;
    archive_item item;
    std::vector<std::string_view> parts;
    bool any = false;
    bool damaged = !opened;
    std::uint64_t entries = 0;
    std::uint64_t through_dots = 0;
    std::string first_through_dots;
    std::string unnamed_damage;
    while (!damaged) {
        if (hook_ != nullptr && ++entries % 64 == 0 && !hook_(hook_context_)) {
            folders_.clear();
            at_ = folders_.begin();
            return;
        }
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) break;
        if (s == archive_reader::step::damaged) {
            damaged = true;
            break;
        }
        any = true;
        // A damaged entry fails its folder; one whose folder cannot be
        // named (too long a path, or none), the archive.
        bool named = item.path.size() <= archive_path_limit && parts_of(item.path, parts);
        if (!item.damage.empty()) {
            if (!named) {
                if (unnamed_damage.empty()) unnamed_damage = item.damage;
                continue;
            }
            std::string directory = joined(parts, parts.size() - 1);
            if (wanted(directory)) {
                pending& p = folders_[directory];
                if (p.entry_damage.empty()) p.entry_damage = item.damage;
            }
        }
        if (!named) {
            // Unpacking refuses a path through "..": what it names is no
            // folder's, but a check of the whole archive says it was there.
            if (within_.empty() && !nothing_within_ && named_like_the_files(last_part(item.path)) &&
                through_dots++ == 0)
                first_through_dots = item.path;
            continue;
        }
        // A directory named like a file, on the way to what is below it.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (!named_like_the_files(parts[i]) || !wanted(joined(parts, i))) continue;
            pending& above = folders_[joined(parts, i)];
            unpacked u = unpack(above.packed);
            if (u.find(std::string(parts[i])) != nullptr) continue;
            u.take(parts[i]).file.type = archive_entry_type::directory;
            above.packed = pack(u);
        }
        std::string_view name = parts.back();
        if (!named_like_the_files(name) || !wanted(joined(parts, parts.size() - 1))) continue;
        pending& p = folders_[joined(parts, parts.size() - 1)];
        unpacked u = unpack(p.packed);
        const held* kept = u.find(std::string(name));
        if (kept != nullptr && kept->order > item.order) continue;
        held& h = u.take(name);
        h.order = item.order;
        archive_file& f = h.file;
        f.type = item.type;
        if (item.type == archive_entry_type::regular) read_entry(reader, item, h);
        p.packed = pack(u);
        if (reader.fatal()) {
            damaged = true;
            break;
        }
    }
    if (damaged) {
        if (!any && reader.problem() == "not an archive") {
            after_.push_back(not_an_archive(path));
        } else {
            // A folder not yet whole may have had the rest of it beyond.
            bool touched = false;
            for (auto& [directory, p] : folders_) {
                unpacked u = unpack(p.packed);
                bool whole = u.has(is_input) && u.has(is_output);
                bool read_badly = false;
                for (const held& h : u.files) read_badly = read_badly || !h.file.problem.empty();
                if (!whole && !read_badly) p.damage = reader.problem();
                touched = touched || !whole || read_badly;
            }
            if (!touched) {
                folder_record r = archive_record(record_kind::check, path, "");
                r.entered = false;
                r.run_status = 1;
                archive_failure(r, "archive: " + reader.problem(), outcome_kind::input_unreadable);
                after_.push_back(std::move(r));
            }
        }
    }
    for (const auto& [directory, p] : folders_)
        if (p.packed.empty() && !p.entry_damage.empty() && unnamed_damage.empty()) unnamed_damage = p.entry_damage;
    if (!unnamed_damage.empty()) {
        folder_record r = archive_record(record_kind::check, path, "");
        r.entered = false;
        r.run_status = 1;
        archive_failure(r, "archive: " + unnamed_damage, outcome_kind::input_unreadable);
        after_.push_back(std::move(r));
    }
    if (through_dots != 0) {
        folder_record r = archive_record(record_kind::check, path, "");
        r.entered = false;
        r.run_status = 1;
        std::string count = through_dots == 1 ? "an entry" : std::to_string(through_dots) + " entries";
        archive_failure(
            r, "archive: " + count + " named like the files through \"..\", as " + quoted_bytes(first_through_dots),
            outcome_kind::input_unreadable);
        after_.push_back(std::move(r));
    }
    // A path in the archive that holds no folder, as a folder on disk that
    // is not there.
    if (!damaged && (!inner_.empty() || nothing_within_) && folders_.empty()) {
        folder_record r = archive_record(record_kind::check, path, inner_);
        r.entered = false;
        r.run_status = 1;
        archive_failure(r, "No such folder in the archive", outcome_kind::not_a_folder);
        after_.push_back(std::move(r));
    }
    at_ = folders_.begin();
}

folder_record archive_check::judge(const std::string& directory, const pending& pending_folder) const {
    folder_record r = archive_record(record_kind::check, path_, directory);
    unpacked p = unpack(pending_folder.packed);
    std::vector<archive_file> files;
    std::vector<std::string> matches;
    for (const held& h : p.files) {
        files.push_back(h.file);
        if (h.file.type != archive_entry_type::directory) matches.push_back(h.file.name);
    }
    archive_folder_files folder(files);
    name_lookup names(folder);
    names.seed(matches);
    // The resolver says which entry the run reads; a regular one was run as
    // it went by.
    dos::result input = names.get_attributes(input_name);
    const held* in = input.ok() ? p.find(names.name_used(input_name)) : nullptr;
    if (in != nullptr && in->run) finish_check(r, in->run->again(), names);
    else finish_check(r, run_for_check(names), names);
    const held* out = p.find(names.name_used(output_name));
    if (!pending_folder.entry_damage.empty()) {
        r.run_status = 1;
        r.has_result = false;
        r.expected_known = false;
        archive_failure(r, "archive: " + pending_folder.entry_damage, outcome_kind::input_unreadable);
    } else if (in != nullptr && in->run && !in->file.problem.empty()) {
        r.run_status = 1;
        r.has_result = false;
        r.expected_known = false;
        archive_failure(r, "archive: " + in->file.problem, outcome_kind::input_unreadable);
    } else if (out != nullptr && out->file.type == archive_entry_type::regular && !out->file.problem.empty()) {
        r.found_known = false;
        archive_failure(r, "archive: " + out->file.problem, outcome_kind::output_unreadable);
    } else if (!pending_folder.damage.empty()) {
        archive_failure(r, "archive: " + pending_folder.damage, outcome_kind::input_unreadable);
    }
    return r;
}

bool archive_check::next(folder_record& r) {
    while (at_ != folders_.end()) {
        auto here = at_++;
        pending p = std::move(here->second);
        std::string directory = here->first;
        folders_.erase(here);
        // As on disk, a folder is one that holds an entry of either name,
        // a directory too (the walk finds it, and its check says why).
        if (p.packed.empty()) continue;
        r = judge(directory, p);
        return true;
    }
    if (after_next_ < after_.size()) {
        r = std::move(after_[after_next_++]);
        return true;
    }
    return false;
}

namespace {

// The folders of an archive, by their paths in it, from its headers alone.
bool list_folders(const std::string& path, std::set<std::string, walk_order>& folders, std::string& problem) {
    archive_reader reader;
    archive_item item;
    std::vector<std::string_view> parts;
    bool ok = reader.open(path.c_str());
    while (ok) {
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) return true;
        ok = s == archive_reader::step::entry;
        if (!ok || item.path.size() > archive_path_limit || !parts_of(item.path, parts)) continue;
        // Each part named like a file, a directory on the way included.
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (named_like_the_files(parts[i])) folders.insert(joined(parts, i));
    }
    problem = reader.problem();
    return false;
}

}  // namespace

folder_record explain_in_archive(const std::string& archive, const std::string& inner, bool inner_given, const options&,
                                 std::string& usage) {
    std::set<std::string, walk_order> folders;
    std::string problem;
    bool listed = list_folders(archive, folders, problem);
    std::string wanted;
    bool nameable = normalized(inner, wanted);
    auto failed = [&](const std::string& shown, const std::string& reason) {
        folder_record r = archive_record(record_kind::explain, archive, shown);
        folder_not_entered(r, ENOENT);
        r.reason = reason;
        return r;
    };
    if (!listed && folders.empty()) return failed(inner, "archive: " + problem);
    if (!inner_given) {
        if (folders.size() > 1) {
            // The names go to a terminal: escaped as in the reports.
            bool escaped = false;
            usage = "explain takes one folder, and " + line_name(archive, escaped) + " holds " +
                    std::to_string(folders.size()) + "; name one, as in:";
            std::size_t shown = 0;
            for (const std::string& f : folders) {
                if (++shown > 5) {
                    usage += "\n  ...";
                    break;
                }
                // The top is named with a slash: the archive alone is
                // this usage error again.  Quoted, so that a pasted line
                // runs this and nothing else, and never read as an option.
                std::string name = line_name(f.empty() ? archive + '/' : folder_name(archive, f), escaped);
                if (name.front() == '-') name.insert(0, "./");
                usage += "\n  gpsum explain " + shell_word(name);
            }
            return {};
        }
        if (folders.empty()) return failed("", "no folder in the archive holds ievads.txt or izvads.txt");
        wanted = *folders.begin();
    } else if (!nameable || folders.count(wanted) == 0) {
        return failed(inner, listed ? "No such folder in the archive" : "archive: " + problem);
    }
    // The second pass takes the folder's files whole.
    std::vector<archive_file> files;
    archive_reader reader;
    archive_item item;
    std::vector<std::string_view> parts;
    problem.clear();
    bool ok = reader.open(archive.c_str());
    if (!ok) problem = reader.problem();
    while (ok) {
        archive_reader::step s = reader.next(item);
        if (s != archive_reader::step::entry) {
            // As a check takes it: a folder whole before the damage keeps
            // what it had.
            auto has = [&](bool (*like)(std::string_view)) {
                return std::any_of(files.begin(), files.end(), [&](const archive_file& f) {
                    return f.type != archive_entry_type::directory && like(f.name);
                });
            };
            if (s == archive_reader::step::damaged && !(has(is_input) && has(is_output))) problem = reader.problem();
            break;
        }
        if (item.path.size() > archive_path_limit || !parts_of(item.path, parts)) continue;
        if (!item.damage.empty() && joined(parts, parts.size() - 1) == wanted) {
            problem = item.damage;
            break;
        }
        auto held_as = [&](std::string_view name) {
            return std::find_if(files.begin(), files.end(), [&](const archive_file& f) { return f.name == name; });
        };
        // A directory named like a file, on the way to what is below it.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            if (!named_like_the_files(parts[i]) || joined(parts, i) != wanted || held_as(parts[i]) != files.end())
                continue;
            archive_file& d = files.emplace_back();
            d.name = parts[i];
            d.type = archive_entry_type::directory;
        }
        if (!named_like_the_files(parts.back())) continue;
        if (joined(parts, parts.size() - 1) != wanted) continue;
        auto same = held_as(parts.back());
        if (same == files.end()) same = files.insert(files.end(), archive_file{});
        *same = archive_file{};
        same->name = parts.back();
        same->type = item.type;
        // The run reads ievads.txt alone and writes izvads.txt to memory:
        // the bytes izvads.txt holds, however many, are never looked at.
        if (item.type != archive_entry_type::regular || !is_input(same->name)) continue;
        if (item.encrypted) {
            problem = "entry is encrypted";
            break;
        }
        char block[16 * 1024];
        for (;;) {
            std::ptrdiff_t n = reader.read(block, sizeof block);
            if (n < 0) problem = reader.problem();
            if (n <= 0) break;
            if (same->bytes.size() + static_cast<std::size_t>(n) > explain_limit) {
                problem = same->name + " is larger than 64 MiB";
                break;
            }
            same->bytes.append(block, static_cast<std::size_t>(n));
        }
        same->size = static_cast<std::int64_t>(same->bytes.size());
        if (!problem.empty()) break;
    }
    if (!problem.empty()) return failed(wanted, "archive: " + problem);
    folder_record r = archive_record(record_kind::explain, archive, wanted);
    std::vector<std::string> matches;
    for (const archive_file& f : files)
        if (f.type != archive_entry_type::directory) matches.push_back(f.name);
    archive_folder_files folder(files);
    name_lookup names(folder);
    names.seed(matches);
    explain_with(r, names);
    return r;
}

}  // namespace gpsum::cli
