#include "discovery/archive_folders.h"

#include "discovery/archive_files.h"
#include "discovery/archive_tree.h"
#include "jobs/explain.h"
#include "jobs/folder_job.h"
#include "jobs/held_folder_files.h"
#include "report/text_forms.h"
#include "numfiles/filestream.h"
#include "numfiles/name_lookup.h"
#include "platform/archive_reader.h"
#include "platform/list_source.h"
#include "platform/sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace gpsum::cli {

namespace {

// Of an izvads.txt, as much as a check reads of one on disk.
constexpr std::size_t output_head = 2 * 32;
// explain holds its folder's files whole; a larger one is not explained.
constexpr std::size_t explain_limit = 64 * 1024 * 1024;

bool is_input(std::string_view name) { return same_ignoring_ascii_case(std::string(name).c_str(), input_name); }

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

// The record of an archive that damage ended, after folders found before
// it: the reader's words, and the count.
folder_record damaged_archive(const std::string& archive, const std::string& damage, std::size_t folders) {
    folder_record r = archive_failed(archive, "", "archive: " + damage, outcome_kind::archive_cut);
    r.about_archive = archive_note::damaged;
    r.damage = damage;
    r.folders_before = folders;
    return r;
}

// "an entry" or "N entries".
std::string entries_counted(std::uint64_t n) { return n == 1 ? "an entry" : std::to_string(n) + " entries"; }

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

std::vector<std::string_view> parts_within(const std::string& within) {
    std::vector<std::string_view> parts;
    if (!within.empty()) parts_of(within, parts);
    return parts;
}

// The rest of the entry at hand, read to its end so that the checksum
// there is met, its first head_size bytes kept in head (when given) and
// all of them digested (when asked): why it could not be read, or empty.
std::string read_to_end(archive_reader& reader, std::string* head, std::size_t head_size, std::uint64_t& count,
                        sha256* digest = nullptr) {
    char block[16 * 1024];
    for (;;) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) return reader.problem();
        if (n == 0) return {};
        if (digest != nullptr) digest->add(block, static_cast<std::size_t>(n));
        if (head != nullptr && head->size() < head_size)
            head->append(block, std::min<std::size_t>(static_cast<std::size_t>(n), head_size - head->size()));
        count += static_cast<std::uint64_t>(n);
    }
}

// Why a regular entry that nothing is kept of cannot be read to its end,
// or empty.
std::string read_through(archive_reader& reader, const archive_item& item) {
    if (item.encrypted) return "entry is encrypted";
    std::uint64_t count = 0;
    return read_to_end(reader, nullptr, 0, count);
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

folder_record passed_over_archive(const std::string& path) {
    folder_record r = new_record(record_kind::check, path);
    r.entered = false;
    r.about_archive = archive_note::passed_over;
    r.reason = "an archive; name it to check it, or use --archives";
    return r;
}

std::uint32_t archive_check::add_fact(std::string problem, std::string bytes, std::shared_ptr<input_run> run,
                                      std::int64_t size) {
    if (problem.empty() && bytes.empty() && !run && size < 0) return archive_tree::none;
    store_->facts.push_back(fact{std::move(problem), std::move(bytes), std::move(run), size, {}});
    return static_cast<std::uint32_t>(store_->facts.size() - 1);
}

bool archive_check::room_for(std::size_t bytes) {
    if (!store_->budget) return true;
    if (!store_->budget->take(bytes)) return false;
    store_->taken += bytes;
    return true;
}

// An ievads.txt is held whole while it and all held before it fit their
// bounds (and the batch's budget has room for it); one that does not is run as it goes by, from the bytes held so
// far on, and its run kept (explain, which needs the bytes, names it too
// large).  Either is read to its end, so that its checksum is met: why it
// could not be, or empty.
std::string archive_check::read_input(archive_reader& reader, const archive_item& item,
                                      const archive_tree::placed& at) {
    if (item.encrypted) {
        store_->tree.keep(at, {}, add_fact("entry is encrypted"));
        return "entry is encrypted";
    }
    bool explaining = pass_ == pass::explain;
    std::size_t file_limit = explaining ? explain_limit : held_file_limit;
    std::size_t total_limit = explaining ? explain_limit : held_total_limit;
    std::string bytes;
    std::string problem;
    // Asked for as a run asks for a file's bytes: a read that fails gives
    // none of what it had, so the bytes held before damage are those a
    // run reading the entry as it passes would have had.
    char block[filestream::data_size];
    bool fits = !item.size_known || item.size <= static_cast<std::int64_t>(file_limit);
    // Grown once for what the header says, not by doubling.
    if (fits && item.size_known) bytes.reserve(static_cast<std::size_t>(item.size));
    while (fits) {
        std::ptrdiff_t n = reader.read(block, sizeof block);
        if (n < 0) problem = reader.problem();
        if (n <= 0) break;
        auto got = static_cast<std::size_t>(n);
        fits = bytes.size() + got <= file_limit && held_bytes_ + bytes.size() + got <= total_limit;
        if (fits || !explaining) bytes.append(block, got);
    }
    if (fits && !explaining && !room_for(bytes.size())) {
        // Read whole, but no room to keep it: run now, as one too large.
        auto run = std::make_shared<input_run>();
        run->of(held_file{std::string(at.name),
                          archive_entry_type::regular,
                          bytes,
                          static_cast<std::int64_t>(bytes.size()),
                          problem,
                          nullptr,
                          {},
                          item.modified});
        std::uint32_t extra = add_fact(problem, {}, std::move(run));
        // An inventory's digest, from the bytes before they go.
        if (digests_built_in()) {
            sha256 digest;
            digest.add(bytes.data(), bytes.size());
            store_->facts[extra].digest = digest.hex();
        }
        store_->tree.keep(at, {}, extra);
        return problem;
    }
    if (fits && bytes.size() < held_apart) {
        held_bytes_ += bytes.size();
        store_->tree.keep(at, bytes, add_fact(problem));
        return problem;
    }
    if (fits) {
        held_bytes_ += bytes.size();
        auto size = static_cast<std::int64_t>(bytes.size());
        auto run = std::make_shared<input_run>();
        std::uint32_t extra = add_fact(problem, std::move(bytes), run);
        store_->tree.keep(at, {}, extra);
        if (early_ != nullptr) {
            const fact& f = store_->facts[extra];
            early_run early{store_, run,
                            held_file{std::string(at.name),
                                      archive_entry_type::regular,
                                      f.bytes,
                                      size,
                                      f.problem,
                                      run,
                                      {},
                                      item.modified}};
            early_(early_context_, std::move(early));
        }
        return problem;
    }
    if (explaining) {
        problem = std::string(at.name) + " is larger than 64 MiB";
        store_->tree.keep(at, {}, add_fact(problem));
        return problem;
    }
    entry_stream_files entry(reader, std::string(at.name), false, std::move(bytes), item.modified);
    name_lookup names(entry);
    auto run = std::make_shared<input_run>(run_for_check(names));
    entry.read_on();
    store_->tree.keep(at, {}, add_fact(entry.problem(), {}, std::move(run)));
    return entry.problem();
}

// The head of an izvads.txt entry and its size, read to its end: why it
// could not be read, or empty.
std::string archive_check::read_output(archive_reader& reader, const archive_item& item,
                                       const archive_tree::placed& at) {
    std::string head;
    std::int64_t size = 0;
    std::string problem;
    // An inventory's digest of all of it: only its head is held.  The few
    // larger than the head are hashed as they pass, what a check of the
    // rest of it costs.
    sha256 digest;
    std::string digest_text;
    if (item.encrypted) {
        problem = "entry is encrypted";
    } else {
        std::uint64_t count = 0;
        bool large = !item.size_known || item.size > static_cast<std::int64_t>(output_head);
        problem = read_to_end(reader, &head, output_head, count, large && digests_built_in() ? &digest : nullptr);
        if (problem.empty()) size = item.size_known ? item.size : static_cast<std::int64_t>(count);
        if (problem.empty() && large && count > head.size()) digest_text = digest.hex();
    }
    std::uint32_t extra = add_fact(problem, {}, nullptr, size == static_cast<std::int64_t>(head.size()) ? -1 : size);
    if (!digest_text.empty()) store_->facts[extra].digest = std::move(digest_text);
    store_->tree.keep(at, head, extra);
    return problem;
}

void archive_check::read(const std::string& path, const std::string& inner) {
    inner_ = inner;
    nothing_within_ = !normalized(inner, within_);
    auto reader = std::make_unique<archive_reader>();
    bool opened = reader->open(path.c_str());
    read_from(std::move(reader), opened, path);
}

void archive_check::read_bytes(const std::string& name, const void* bytes, std::size_t size) {
    inner_.clear();
    within_.clear();
    nothing_within_ = false;
    auto reader = std::make_unique<archive_reader>();
    bool opened = reader->open_memory(bytes, size);
    read_from(std::move(reader), opened, name);
}

void archive_check::read_from(std::unique_ptr<archive_reader> held_reader, bool opened, const std::string& path) {
    archive_reader& reader = *held_reader;
    path_ = path;
    store_ = std::make_shared<store>(parts_within(within_), nothing_within_, budget_);
    folders_.clear();
    held_bytes_ = 0;
    next_folder_ = 0;
    ended_by_.clear();
    problem_.clear();
    whole_archive_.clear();
    after_.clear();
    after_next_ = 0;
    archive_item item;
    bool any = false;
    bool damaged = !opened;
    std::uint64_t entries = 0;
    while (!damaged) {
        if (hook_ != nullptr && ++entries % 64 == 0 && !hook_(hook_context_)) {
            store_.reset();
            return;
        }
        archive_reader::step s = reader.next(item);
        if (s == archive_reader::step::end) break;
        if (s == archive_reader::step::damaged) {
            damaged = true;
            break;
        }
        any = true;
        archive_tree::placed at = placed_in(store_->tree, reader, item);
        // Every entry named like the files is read, the copies a check
        // does not take (a case twin, one a later copy replaced) too:
        // damage in any of them is its folder's.
        if (at.named && item.type == archive_entry_type::regular && pass_ == pass::check) {
            std::string problem;
            if (!at.kept) problem = read_through(reader, item);
            else if (is_input(at.name)) problem = read_input(reader, item, at);
            else problem = read_output(reader, item, at);
            if (!problem.empty()) store_->tree.damage(at.folder, problem);
        } else if (at.kept && item.type == archive_entry_type::regular && pass_ == pass::explain && is_input(at.name) &&
                   store_->tree.path_of(at.folder) == within_) {
            read_input(reader, item, at);
        }
        if (reader.fatal()) {
            damaged = true;
            break;
        }
    }
    if (damaged) problem_ = reader.problem();
    // The reader's memory (a zip's directory, say) is let go before the
    // walk takes its own.
    held_reader.reset();
    archive_tree::walk w = store_->tree.walked();
    folders_ = std::move(w.folders);
    if (damaged) {
        if (!any && problem_ == "not an archive") {
            after_.push_back(not_an_archive(path));
        } else {
            // The archive's own record says where it ends and what came
            // before; a folder not yet whole there may have had the rest
            // of it beyond, and is cut (its check says so).
            ended_by_ = problem_;
            after_.push_back(damaged_archive(path, problem_, folders_.size()));
        }
    }
    if (store_->tree.through_dots() != 0)
        after_.push_back(archive_failed(path, "",
                                        "archive: " + entries_counted(store_->tree.through_dots()) +
                                            " named like the files through \"..\", as " +
                                            quoted_bytes(store_->tree.first_through_dots()),
                                        outcome_kind::input_unreadable));
    if (store_->tree.through_links() != 0) {
        whole_archive_ = through_links(store_->tree);
        after_.push_back(archive_failed(path, "", whole_archive_, outcome_kind::input_unreadable));
    }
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

std::shared_ptr<const held_folder> archive_check::held(std::uint32_t folder) const {
    auto h = std::make_shared<held_folder>();
    h->owner = store_;
    h->archive = path_;
    h->inner = store_->tree.path_of(folder);
    h->damage = store_->tree.damage_of(folder);
    h->ended_by = ended_by_;
    h->whole_archive = whole_archive_;
    for (const archive_tree::named& n : store_->tree.entries_of(folder)) {
        held_file& f = h->files.emplace_back();
        f.name = n.name;
        f.type = n.type;
        f.bytes = n.content;
        f.modified = n.modified;
        if (n.extra != archive_tree::none) {
            const fact& held_fact = store_->facts[n.extra];
            f.problem = held_fact.problem;
            if (!held_fact.bytes.empty()) f.bytes = held_fact.bytes;
            f.run = held_fact.run;
            f.digest = held_fact.digest;
            if (held_fact.size >= 0) {
                f.size = held_fact.size;
                continue;
            }
        }
        f.size = static_cast<std::int64_t>(f.bytes.size());
    }
    return h;
}

std::vector<std::string> archive_check::folder_paths() const {
    std::vector<std::string> paths;
    if (store_)
        for (std::uint32_t folder : folders_) paths.push_back(store_->tree.path_of(folder));
    return paths;
}

bool archive_check::next(list_entry& entry) {
    entry.problem.clear();
    entry.held.reset();
    entry.made.reset();
    if (store_ && next_folder_ < folders_.size()) {
        entry.held = held(folders_[next_folder_++]);
        entry.folder = archive_folder_name(entry.held->archive, entry.held->inner);
        return true;
    }
    if (after_next_ < after_.size()) {
        entry.folder = after_[after_next_].folder;
        entry.made = std::make_shared<const folder_record>(std::move(after_[after_next_++]));
        return true;
    }
    return false;
}

folder_record explain_in_archive(const std::string& archive, const std::string& inner, bool inner_given,
                                 std::string& usage, arithmetic_variant variant) {
    auto failed = [&](const std::string& shown, const std::string& reason) {
        folder_record r = archive_record(record_kind::explain, archive, shown);
        folder_not_entered(r, ENOENT);
        r.reason = reason;
        return r;
    };
    archive_check check;
    std::string wanted;
    if (!inner_given) {
        // The folders first, from the headers alone.
        check.read_for(archive_check::pass::list);
        check.read(archive);
        std::vector<std::string> folders = check.folder_paths();
        if (!check.ended_by().empty() && folders.empty()) return failed(inner, "archive: " + check.ended_by());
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
                std::string name = f.empty() ? archive + '/' : archive_folder_name(archive, f);
                if (name.front() == '-') name.insert(0, "./");
                usage += "\n  gpsum explain " + shell_word(name);
            }
            return {};
        }
        if (folders.empty()) return failed("", "no folder in the archive holds ievads.txt or izvads.txt");
        wanted = folders.front();
    } else if (!normalized(inner, wanted)) {
        wanted.clear();
    }
    // The folder's ievads.txt is held whole: the run reads it alone and
    // writes izvads.txt to memory, so the bytes izvads.txt holds, however
    // many, are never looked at.
    check.read_for(archive_check::pass::explain);
    check.read(archive, inner_given ? inner : wanted);
    list_entry e;
    while (check.next(e))
        if (e.held && e.held->inner == wanted) break;
    if (!e.held) {
        if (!check.ended_by().empty()) return failed(inner, "archive: " + check.ended_by());
        return failed(inner, "No such folder in the archive");
    }
    const held_folder& folder = *e.held;
    std::string problem;
    for (const held_file& f : folder.files)
        if (problem.empty() && is_input(f.name)) problem = f.problem;
    // As a check takes it: a folder whole before the damage keeps what it
    // had.
    if (problem.empty() && !folder.ended_by.empty() && !held_whole(folder)) problem = folder.ended_by;
    if (problem.empty()) problem = folder.damage;
    if (!problem.empty()) return failed(wanted, "archive: " + problem);
    if (!folder.whole_archive.empty()) return failed(wanted, folder.whole_archive);
    folder_record r = archive_record(record_kind::explain, archive, wanted);
    held_folder_files files(folder.files);
    name_lookup names(files);
    std::vector<std::string> matches;
    for (const held_file& f : folder.files) matches.push_back(f.name);
    names.seed(matches);
    explain_with(r, names, variant);
    return r;
}

}  // namespace gpsum::cli
