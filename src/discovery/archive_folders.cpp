#include "discovery/archive_folders.h"

#include "discovery/archive_files.h"
#include "jobs/held_folder_files.h"
#include "platform/archive_sniff.h"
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

// Whether a folder holds both files, no directory of either name: it was
// whole before damage that ends the archive after it.
bool whole(const std::vector<archive_tree::named>& entries) {
    auto has = [&](const char* name) {
        return std::any_of(entries.begin(), entries.end(), [&](const archive_tree::named& n) {
            return n.type != archive_entry_type::directory &&
                   same_ignoring_ascii_case(std::string(n.name).c_str(), name);
        });
    };
    return has(input_name) && has(output_name);
}

// The rules of the unpacker an archive stands for.
archive_tree::rules rules_of(bool zip) { return zip ? archive_tree::rules::zip : archive_tree::rules::tar; }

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

// The head of an izvads.txt entry and its size, read to its end, so that
// the checksum there is met.
void read_output_entry(archive_reader& reader, const archive_item& item, std::string& bytes, std::int64_t& size,
                       std::string& problem) {
    char block[16 * 1024];
    std::uint64_t count = 0;
    for (;;) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) {
            problem = reader.problem();
            return;
        }
        if (n == 0) break;
        if (bytes.size() < output_head)
            bytes.append(block, std::min<std::size_t>(static_cast<std::size_t>(n), output_head - bytes.size()));
        count += static_cast<std::uint64_t>(n);
    }
    size = item.size_known ? item.size : static_cast<std::int64_t>(count);
}

std::vector<std::string_view> parts_within(const std::string& within) {
    std::vector<std::string_view> parts;
    if (!within.empty()) parts_of(within, parts);
    return parts;
}

}  // namespace

std::uint32_t archive_check::add_fact(std::string problem, std::shared_ptr<const check_run> streamed) {
    if (problem.empty() && !streamed) return archive_tree::none;
    facts_.push_back(fact{std::move(problem), std::move(streamed)});
    return static_cast<std::uint32_t>(facts_.size() - 1);
}

// An ievads.txt is held whole while it and all held before it fit their
// bounds; one that does not is run as it goes by, from the bytes held so
// far on, and its run kept.  Either is read to its end.
void archive_check::read_input(archive_reader& reader, const archive_item& item, const archive_tree::placed& at) {
    std::string bytes;
    std::string problem;
    if (item.encrypted) {
        tree_->keep(at, {}, 0, add_fact("entry is encrypted", nullptr));
        return;
    }
    char block[16 * 1024];
    bool fits = !item.size_known || item.size <= static_cast<std::int64_t>(held_file_limit);
    while (fits) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) problem = reader.problem();
        if (n <= 0) break;
        auto got = static_cast<std::size_t>(n);
        fits = bytes.size() + got <= held_file_limit && held_bytes_ + bytes.size() + got <= held_total_limit;
        bytes.append(block, got);
    }
    if (fits) {
        held_bytes_ += bytes.size();
        tree_->keep(at, bytes, static_cast<std::int64_t>(bytes.size()), add_fact(std::move(problem), nullptr));
        return;
    }
    entry_stream_files entry(reader, std::string(at.name), false, std::move(bytes));
    name_lookup names(entry);
    auto run = std::make_shared<check_run>(run_for_check(names));
    entry.read_on();
    tree_->keep(at, {}, 0, add_fact(entry.problem(), std::move(run)));
}

void archive_check::read_output(archive_reader& reader, const archive_item& item, const archive_tree::placed& at) {
    std::string bytes;
    std::int64_t size = 0;
    std::string problem;
    if (item.encrypted) problem = "entry is encrypted";
    else read_output_entry(reader, item, bytes, size, problem);
    tree_->keep(at, bytes, size, add_fact(std::move(problem), nullptr));
}

void archive_check::read(const std::string& path, const std::string& inner) {
    inner_ = inner;
    nothing_within_ = !normalized(inner, within_);
    archive_reader reader;
    bool opened = reader.open(path.c_str());
    read_from(reader, opened, path, names_zip(path));
}

void archive_check::read_from(archive_reader& reader, bool opened, const std::string& path, bool zip) {
    path_ = path;
    tree_ = std::make_unique<archive_tree>(rules_of(zip), parts_within(within_), nothing_within_);
    folders_.clear();
    facts_.clear();
    held_bytes_ = 0;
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
        archive_tree::placed at = tree_->place(item);
        if (at.kept && item.type == archive_entry_type::regular) {
            if (is_input(at.name)) read_input(reader, item, at);
            else read_output(reader, item, at);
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
                std::vector<archive_tree::named> entries_here = tree_->entries_of(folder);
                bool read_badly = std::any_of(entries_here.begin(), entries_here.end(), [&](const auto& n) {
                    return n.extra != archive_tree::none && !facts_[n.extra].problem.empty();
                });
                touched = touched || !whole(entries_here) || read_badly;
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
    if (tree_->through_dots() != 0) {
        folder_record r = archive_record(record_kind::check, path, "");
        r.entered = false;
        r.run_status = 1;
        std::uint64_t n = tree_->through_dots();
        std::string count = n == 1 ? "an entry" : std::to_string(n) + " entries";
        archive_failure(r,
                        "archive: " + count + " named like the files through \"..\", as " +
                            quoted_bytes(tree_->first_through_dots()),
                        outcome_kind::input_unreadable);
        after_.push_back(std::move(r));
    }
    // Damaged entries in no folder a walk finds: the archive itself fails
    // for them.
    if (w.unplaced_damage != 0) {
        folder_record r = archive_record(record_kind::check, path, "");
        r.entered = false;
        r.run_status = 1;
        std::string more = w.unplaced_damage == 1
                               ? std::string()
                               : " (and " + std::to_string(w.unplaced_damage - 1) + " more damaged entries)";
        archive_failure(r, "archive: " + w.first_unplaced_damage + more, outcome_kind::input_unreadable);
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
}

std::shared_ptr<const held_folder> archive_check::held(std::uint32_t folder) const {
    auto h = std::make_shared<held_folder>();
    h->archive = path_;
    h->inner = tree_->path_of(folder);
    h->damage = tree_->damage_of(folder);
    h->ended_by = ended_by_;
    for (const archive_tree::named& n : tree_->entries_of(folder)) {
        held_file& f = h->files.emplace_back();
        f.name = n.name;
        f.type = n.type;
        f.bytes = n.content;
        f.size = n.size;
        if (n.extra == archive_tree::none) continue;
        f.problem = facts_[n.extra].problem;
        f.streamed = facts_[n.extra].streamed;
    }
    return h;
}

bool archive_check::next(list_entry& entry) {
    entry.problem.clear();
    entry.held.reset();
    entry.made.reset();
    if (tree_ && next_folder_ < folders_.size()) {
        entry.held = held(folders_[next_folder_++]);
        entry.folder = folder_name(entry.held->archive, entry.held->inner);
        return true;
    }
    if (after_next_ < after_.size()) {
        entry.folder = after_[after_next_].folder;
        entry.made = std::make_shared<const folder_record>(std::move(after_[after_next_++]));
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
    archive_tree tree(rules_of(names_zip(path)), {}, false);
    bool ok = reader.open(path.c_str());
    while (ok) {
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) break;
        ok = s == archive_reader::step::entry;
        if (ok) tree.place(item);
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
    archive_tree tree(rules_of(names_zip(archive)), wanted_parts, false);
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
        archive_tree::placed at = tree.place(item);
        if (!at.kept || item.type != archive_entry_type::regular || !is_input(at.name)) continue;
        if (tree.path_of(at.folder) != wanted) continue;
        if (item.encrypted) {
            problem = "entry is encrypted";
            break;
        }
        std::string bytes;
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
        tree.keep(at, bytes, static_cast<std::int64_t>(bytes.size()), archive_tree::none);
        if (!problem.empty()) break;
    }
    std::vector<std::uint32_t> found = tree.walked().folders;
    std::vector<archive_tree::named> entries;
    if (!found.empty() && tree.path_of(found.front()) == wanted) entries = tree.entries_of(found.front());
    std::vector<held_file> files;
    std::vector<std::string> matches;
    for (const archive_tree::named& n : entries) {
        held_file& f = files.emplace_back();
        f.name = n.name;
        f.type = n.type;
        f.bytes = n.content;
        f.size = n.size;
        matches.push_back(f.name);
    }
    // As a check takes it: a folder whole before the damage keeps what it
    // had.
    if (problem.empty() && damaged && !whole(entries)) problem = reader.problem();
    if (problem.empty() && !found.empty()) problem = tree.damage_of(found.front());
    if (!problem.empty()) return failed(wanted, "archive: " + problem);
    folder_record r = archive_record(record_kind::explain, archive, wanted);
    held_folder_files folder(files);
    name_lookup names(folder);
    names.seed(matches);
    explain_with(r, names);
    return r;
}

}  // namespace gpsum::cli
