#include "discovery/archive_folders.h"

#include "discovery/archive_files.h"
#include "discovery/archive_tree.h"
#include "jobs/explain.h"
#include "jobs/folder_job.h"
#include "report/text_forms.h"
#include "numfiles/name_lookup.h"
#include "platform/archive_reader.h"
#include "platform/list_source.h"
#include "progression/error_stop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace gpsum::cli {

namespace {

// Of an izvads.txt, as much as a check reads of one on disk.
constexpr std::size_t output_head = 2 * 32;
// explain holds its folder's files whole; a larger one is not explained.
constexpr std::size_t explain_limit = 64 * 1024 * 1024;

bool is_input(std::string_view name) { return same_ignoring_ascii_case(std::string(name).c_str(), input_name); }
bool is_output(std::string_view name) { return same_ignoring_ascii_case(std::string(name).c_str(), output_name); }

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
    r.failed_on_output = false;
    r.reason = reason;
    r.came_to = kind;
}

// A record of the archive itself (or of a path in it that is no folder),
// failed for reason.
folder_record archive_failed(const std::string& archive, const std::string& inner, const std::string& reason,
                             outcome_kind kind) {
    folder_record r = archive_record(record_kind::check, archive, inner);
    r.entered = false;
    r.run_status = 1;
    archive_failure(r, reason, kind);
    return r;
}

// "an entry" or "N entries".
std::string entries_counted(std::uint64_t n) { return n == 1 ? "an entry" : std::to_string(n) + " entries"; }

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

// What a check keeps of an entry named like the files: its file (a
// regular one's head and size, why it could not be read) and, of an
// ievads.txt, what its run made.
struct kept_entry {
    archive_file file;
    std::optional<kept_run> run;
};

// The tree holds one of these for every name of every folder until the
// archive's end, so each is packed into one string of bytes, once: a
// length in one byte (255 and four more for a longer one) before each
// text, numbers as their bytes.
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

// The name and type are the tree's.
std::string pack(const kept_entry& e) {
    std::string out;
    put_text(out, e.file.bytes);
    put_number(out, e.file.size);
    put_text(out, e.file.problem);
    put_number(out, static_cast<std::uint8_t>(e.run.has_value()));
    if (!e.run) return out;
    const kept_run& k = *e.run;
    put_text(out, k.reason);
    put_text(out, k.text);
    // Mostly what the run wrote is its text.
    bool same = k.captured == k.text;
    put_number(out, static_cast<std::uint8_t>(same));
    if (!same) put_text(out, k.captured);
    put_number(out, k.status);
    put_number(out, k.fault_index);
    put_number(out, static_cast<std::uint8_t>(k.setup_failed | k.opened << 1 | k.read_error << 2 | k.refused << 3));
    return out;
}

// A link or a device is held with nothing packed.
kept_entry unpack(const archive_tree::named& n) {
    kept_entry e;
    e.file.name = n.name;
    e.file.type = n.type;
    if (n.content.empty()) return e;
    reading_back in{n.content};
    e.file.bytes = in.text();
    e.file.size = in.get<std::int64_t>();
    e.file.problem = in.text();
    if (in.get<std::uint8_t>() == 0) return e;
    kept_run& k = e.run.emplace();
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
    return e;
}

std::vector<kept_entry> unpacked_folder(const archive_tree& tree, std::uint32_t folder) {
    std::vector<kept_entry> entries;
    for (const archive_tree::named& n : tree.entries_of(folder)) entries.push_back(unpack(n));
    return entries;
}

// Whether a folder holds both files, no directory of either name: it was
// whole before damage that ends the archive after it.
bool whole(const std::vector<archive_file>& files) {
    auto has = [&](bool (*like)(std::string_view)) {
        return std::any_of(files.begin(), files.end(), [&](const archive_file& f) {
            return f.type != archive_entry_type::directory && like(f.name);
        });
    };
    return has(is_input) && has(is_output);
}

// The entry in the tree by the rules of the unpacker of the format the
// reader reads: a file's first bytes may look like another's.
archive_tree::placed placed_in(archive_tree& tree, const archive_reader& reader, const archive_item& item) {
    tree.use_rules(reader.reads_zip() ? archive_tree::rules::zip : archive_tree::rules::tar);
    return tree.place(item);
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

// Why every folder of an archive fails whose entries were stored through
// a symbolic link: GNU tar writes them where it points, any folder.
std::string through_links(const archive_tree& tree) {
    return "archive: " + entries_counted(tree.through_links()) +
           " named like the files stored through a symbolic link, as " + quoted_bytes(tree.first_through_link());
}

}  // namespace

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

// The rest of the entry at hand, read to its end so that the checksum
// there is met, its first head_size bytes kept in head (when given): why
// it could not be read, or empty.
std::string read_to_end(archive_reader& reader, std::string* head, std::size_t head_size, std::uint64_t& count) {
    char block[16 * 1024];
    for (;;) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) return reader.problem();
        if (n == 0) return {};
        if (head != nullptr && head->size() < head_size)
            head->append(block, std::min<std::size_t>(static_cast<std::size_t>(n), head_size - head->size()));
        count += static_cast<std::uint64_t>(n);
    }
}

// The head of an izvads.txt entry and its size.
void read_output_entry(archive_reader& reader, const archive_item& item, archive_file& f) {
    std::uint64_t count = 0;
    f.problem = read_to_end(reader, &f.bytes, output_head, count);
    if (f.problem.empty()) f.size = item.size_known ? item.size : static_cast<std::int64_t>(count);
}

// A regular entry named like one of the files, as the pass meets it: an
// ievads.txt run through the stream, an izvads.txt's head kept; either
// read to its end, so that its checksum is met (problem says why not).
std::string read_entry(archive_reader& reader, const archive_item& item, std::string_view name, std::string& problem) {
    kept_entry e;
    archive_file& f = e.file;
    f.name = name;
    if (item.encrypted) f.problem = "entry is encrypted";
    if (is_input(f.name)) {
        entry_stream_files entry(reader, f.name, item.encrypted);
        name_lookup names(entry);
        e.run.emplace(run_for_check(names));
        entry.read_on();
        if (f.problem.empty()) f.problem = entry.problem();
    } else if (!item.encrypted) {
        read_output_entry(reader, item, f);
    }
    problem = f.problem;
    return pack(e);
}

// Why a regular entry that nothing is kept of cannot be read to its end,
// or empty.
std::string read_through(archive_reader& reader, const archive_item& item) {
    if (item.encrypted) return "entry is encrypted";
    std::uint64_t count = 0;
    return read_to_end(reader, nullptr, 0, count);
}

std::vector<std::string_view> parts_within(const std::string& within) {
    std::vector<std::string_view> parts;
    if (!within.empty()) parts_of(within, parts);
    return parts;
}

}  // namespace

void archive_check::read(const std::string& path, const std::string& inner) {
    inner_ = inner;
    nothing_within_ = !normalized(inner, within_);
    archive_reader reader;
    bool opened = reader.open(path.c_str());
    read_from(reader, opened, path);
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
    tree_ = std::make_unique<archive_tree>(parts_within(within_), nothing_within_);
    folders_.clear();
    next_folder_ = 0;
    ended_by_.clear();
    after_.clear();
    after_next_ = 0;
    archive_item item;
    bool any = false;
    bool damaged = !opened;
    std::uint64_t entries = 0;
    while (!damaged) {
        if (hook_ != nullptr && ++entries % 64 == 0 && !hook_(hook_context_)) {
            tree_.reset();
            return;
        }
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) break;
        if (s == archive_reader::step::damaged) {
            damaged = true;
            break;
        }
        any = true;
        archive_tree::placed at = placed_in(*tree_, reader, item);
        // Every entry named like the files is read, the copies a run does
        // not take (a case twin, one a later copy replaced) too: damage in
        // any of them is its folder's.
        if (at.named && item.type == archive_entry_type::regular) {
            std::string problem;
            if (at.kept) tree_->keep(at, read_entry(reader, item, at.name, problem));
            else problem = read_through(reader, item);
            if (!problem.empty()) tree_->damage(at.folder, problem);
        }
        if (reader.fatal()) {
            damaged = true;
            break;
        }
    }
    archive_tree::walk w = tree_->walked();
    folders_ = std::move(w.folders);
    if (damaged) {
        if (!any && reader.problem() == "not an archive") {
            after_.push_back(not_an_archive(path));
        } else {
            // A folder not yet whole may have had the rest of it beyond.
            ended_by_ = reader.problem();
            bool touched = false;
            for (std::uint32_t folder : folders_) {
                std::vector<kept_entry> entries_here = unpacked_folder(*tree_, folder);
                std::vector<archive_file> files;
                bool read_badly = false;
                for (const kept_entry& e : entries_here) {
                    files.push_back(e.file);
                    read_badly = read_badly || !e.file.problem.empty();
                }
                touched = touched || !whole(files) || read_badly;
            }
            if (!touched)
                after_.push_back(
                    archive_failed(path, "", "archive: " + reader.problem(), outcome_kind::input_unreadable));
        }
    }
    if (tree_->through_dots() != 0)
        after_.push_back(archive_failed(path, "",
                                        "archive: " + entries_counted(tree_->through_dots()) +
                                            " named like the files through \"..\", as " +
                                            quoted_bytes(tree_->first_through_dots()),
                                        outcome_kind::input_unreadable));
    if (tree_->through_links() != 0)
        after_.push_back(archive_failed(path, "", through_links(*tree_), outcome_kind::input_unreadable));
    // Damaged entries in no folder a walk finds: the archive itself fails
    // for them.
    if (w.unplaced_damage != 0) {
        std::string more = w.unplaced_damage == 1
                               ? std::string()
                               : " (and " + std::to_string(w.unplaced_damage - 1) + " more damaged entries)";
        after_.push_back(
            archive_failed(path, "", "archive: " + w.first_unplaced_damage + more, outcome_kind::input_unreadable));
    }
    // A path in the archive that holds no folder, as a folder on disk that
    // is not there.
    if (!damaged && (!inner_.empty() || nothing_within_) && folders_.empty())
        after_.push_back(archive_failed(path, inner_, "No such folder in the archive", outcome_kind::not_a_folder));
}

folder_record archive_check::judge(std::uint32_t folder) const {
    folder_record r = archive_record(record_kind::check, path_, tree_->path_of(folder));
    std::vector<kept_entry> entries = unpacked_folder(*tree_, folder);
    std::vector<archive_file> files;
    std::vector<std::string> matches;
    bool read_badly = false;
    for (const kept_entry& e : entries) {
        files.push_back(e.file);
        matches.push_back(e.file.name);
        read_badly = read_badly || !e.file.problem.empty();
    }
    archive_folder_files folder_files(files);
    name_lookup names(folder_files);
    names.seed(matches);
    auto held_as = [&](const std::string& name) -> const kept_entry* {
        for (const kept_entry& e : entries)
            if (e.file.name == name) return &e;
        return nullptr;
    };
    // The resolver says which entry the run reads; a regular one was run as
    // it went by.
    dos::result input = names.get_attributes(input_name);
    const kept_entry* in = input.ok() ? held_as(names.name_used(input_name)) : nullptr;
    if (in != nullptr && in->run) finish_check(r, in->run->again(), names);
    else finish_check(r, run_for_check(names), names);
    const kept_entry* out = held_as(names.name_used(output_name));
    std::string_view damage = tree_->damage_of(folder);
    if (in != nullptr && in->run && !in->file.problem.empty()) {
        r.run_status = 1;
        r.has_result = false;
        r.expected_known = false;
        archive_failure(r, "archive: " + in->file.problem, outcome_kind::input_unreadable);
    } else if (out != nullptr && out->file.type == archive_entry_type::regular && !out->file.problem.empty()) {
        r.found_known = false;
        archive_failure(r, "archive: " + out->file.problem, outcome_kind::output_unreadable);
    } else if (!damage.empty()) {
        archive_failure(r, "archive: " + std::string(damage), outcome_kind::input_unreadable);
    } else if (!ended_by_.empty() && !whole(files) && !read_badly) {
        archive_failure(r, "archive: " + ended_by_, outcome_kind::input_unreadable);
    } else if (tree_->through_links() != 0) {
        archive_failure(r, through_links(*tree_), outcome_kind::input_unreadable);
    }
    return r;
}

bool archive_check::next(folder_record& r) {
    if (tree_ && next_folder_ < folders_.size()) {
        r = judge(folders_[next_folder_++]);
        return true;
    }
    if (after_next_ < after_.size()) {
        r = std::move(after_[after_next_++]);
        return true;
    }
    return false;
}

namespace {

// The folders of an archive, by their paths in it, in a walk's order, from
// its headers alone.
bool list_folders(const std::string& path, std::vector<std::string>& folders, std::string& problem) {
    archive_reader reader;
    archive_item item;
    archive_tree tree({}, false);
    bool ok = reader.open(path.c_str());
    while (ok) {
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) break;
        ok = s == archive_reader::step::entry;
        if (ok) placed_in(tree, reader, item);
    }
    for (std::uint32_t folder : tree.walked().folders) folders.push_back(tree.path_of(folder));
    if (ok) return true;
    problem = reader.problem();
    return false;
}

}  // namespace

folder_record explain_in_archive(const std::string& archive, const std::string& inner, bool inner_given,
                                 std::string& usage) {
    std::vector<std::string> folders;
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
                // this usage error again.  Quoted from the name's own
                // bytes, so that a pasted line runs this and nothing else,
                // and never read as an option.
                std::string name = f.empty() ? archive + '/' : folder_name(archive, f);
                if (name.front() == '-') name.insert(0, "./");
                usage += "\n  gpsum explain " + shell_word(name);
            }
            return {};
        }
        if (folders.empty()) return failed("", "no folder in the archive holds ievads.txt or izvads.txt");
        wanted = folders.front();
    } else if (!nameable || std::find(folders.begin(), folders.end(), wanted) == folders.end()) {
        return failed(inner, listed ? "No such folder in the archive" : "archive: " + problem);
    }
    // The second pass takes the folder's ievads.txt whole: the run reads it
    // alone and writes izvads.txt to memory, so the bytes izvads.txt holds,
    // however many, are never looked at.
    std::vector<std::string_view> wanted_parts = parts_within(wanted);
    archive_tree tree(wanted_parts, false);
    archive_reader reader;
    archive_item item;
    problem.clear();
    bool ok = reader.open(archive.c_str());
    bool damaged = !ok;
    if (!ok) problem = reader.problem();
    while (ok) {
        archive_reader::step s = reader.next(item);
        if (s != archive_reader::step::entry) {
            damaged = s == archive_reader::step::damaged;
            break;
        }
        archive_tree::placed at = placed_in(tree, reader, item);
        if (!at.kept || item.type != archive_entry_type::regular || !is_input(at.name)) continue;
        if (tree.path_of(at.folder) != wanted) continue;
        if (item.encrypted) {
            problem = "entry is encrypted";
            break;
        }
        kept_entry e;
        std::string& bytes = e.file.bytes;
        char block[16 * 1024];
        for (;;) {
            std::ptrdiff_t n = reader.read(block, sizeof block);
            if (n < 0) problem = reader.problem();
            if (n <= 0) break;
            if (bytes.size() + static_cast<std::size_t>(n) > explain_limit) {
                problem = std::string(at.name) + " is larger than 64 MiB";
                break;
            }
            bytes.append(block, static_cast<std::size_t>(n));
        }
        e.file.size = static_cast<std::int64_t>(bytes.size());
        tree.keep(at, pack(e));
        if (!problem.empty()) break;
    }
    std::vector<std::uint32_t> found = tree.walked().folders;
    std::vector<kept_entry> entries;
    if (!found.empty() && tree.path_of(found.front()) == wanted) entries = unpacked_folder(tree, found.front());
    std::vector<archive_file> files;
    std::vector<std::string> matches;
    for (const kept_entry& e : entries) {
        files.push_back(e.file);
        matches.push_back(e.file.name);
    }
    // As a check takes it: a folder whole before the damage keeps what it
    // had.
    if (problem.empty() && damaged && !whole(files)) problem = reader.problem();
    if (problem.empty() && !found.empty()) problem = tree.damage_of(found.front());
    if (!problem.empty()) return failed(wanted, "archive: " + problem);
    if (tree.through_links() != 0) return failed(wanted, through_links(tree));
    folder_record r = archive_record(record_kind::explain, archive, wanted);
    archive_folder_files folder(files);
    name_lookup names(folder);
    names.seed(matches);
    explain_with(r, names);
    return r;
}

}  // namespace gpsum::cli
