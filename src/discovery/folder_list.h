// The folders of a batch, one at a time: the command line's, then those of
// a list read as it goes, so that a list of any length takes flat memory.
#pragma once

#include "discovery/argument_look.h"
#include "discovery/file_folders.h"
#include "jobs/folder_entry.h"
#include "report/folder_record.h"
#include "discovery/folder_walk.h"
#include "platform/list_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpsum::cli {


class folder_list {
public:
    // list_name: empty for none, "-" for the standard input.  Entries end in
    // a line feed, or in NUL when null_separated; empty entries are skipped.
    folder_list(std::vector<std::string> named, std::string list_name, bool null_separated);
    ~folder_list();
    folder_list(const folder_list&) = delete;
    folder_list& operator=(const folder_list&) = delete;

    // No entry names a path longer than this, the longest the host takes
    // (4096 bytes, 32 KiB on Windows): a longer one is a problem, skipped to
    // its end in constant memory.
    static constexpr std::size_t longest_entry = longest_host_path;

    // false when the list cannot be opened; error() says why.
    bool open();
    // The next entry; false at the end of the list (or a read error).
    bool next(list_entry& entry);
    int error() const { return error_; }
    // While the list keeps the batch waiting for its next bytes (a pipe, a
    // terminal), hook is called every 20 ms; when it returns false the list
    // ends there.  Without one a read waits as long as it takes.
    using wait_hook = bool (*)(void* context);
    void while_waiting(wait_hook hook, void* context) {
        hook_ = hook;
        hook_context_ = context;
    }
    // While an archive is read, hook is called every 64 entries; when it
    // returns false the archive's pass ends and none of its folders is
    // given.  Called where the archive is read, it must not print reports
    // (the one being written may be the archive's own).
    void while_reading_archives(wait_hook hook, void* context) { files_.while_reading(hook, context); }
    // The runs an archive's reading may have made beside it go to hook
    // (archive_check::run_early).
    void run_early(archive_check::early_hook hook, void* context) { files_.run_early(hook, context); }
    // The budget an archive's inputs are held within (file_folders).
    void hold_within(std::shared_ptr<held_budget> budget) { files_.hold_within(std::move(budget)); }
    // With walk set, each folder named or listed is walked (-r) and its
    // entries are the batch folders under it, in the walk's order; a
    // directory the walk cannot read is an entry with a problem.
    void walk_each(bool walk) { walk_each_ = walk; }
    // With report set (check), an archive a walk meets is an entry: with
    // enter set its folders, as if it were named (--archives), else one
    // with its record made, that it was passed over.
    void archives_met(bool report, bool enter) {
        walk_.find_archives(report);
        enter_met_archives_ = enter;
    }
    // With read set (check), an entry that is a regular file is taken as an
    // archive: its entries are the archive's folders, each held in memory
    // as the archive was read; a file that is none is an entry with its
    // record made.  Each entry is looked at once, here (look_at), unless
    // the command line gave its look with the named ones.
    void read_archives(bool read) { read_archives_ = read; }
    void named_looks(std::vector<argument_look> looks) { looks_ = std::move(looks); }
    // Whether an archive, or a path in one, is among the named paths.
    bool names_archives() const;
    // A listed entry (no walk) is not looked at on the list's thread: its
    // job, finding that it names a regular file and no folder, takes the
    // folders it stands for itself (file_folders).
    // The descriptor the list is read from, or -1.
    int descriptor() const { return source_.descriptor(); }
    const std::string& list_name() const { return list_name_; }

private:
    bool fill();
    bool next_named_or_listed(list_entry& entry);
    bool take(const char* bytes, std::size_t size, list_entry& entry);

    std::vector<std::string> named_;
    std::size_t named_next_ = 0;
    std::vector<argument_look> looks_;
    std::string list_name_;
    char separator_;
    list_source source_;
    bool at_end_ = false;
    bool skipping_ = false;  // within an entry too long to keep
    wait_hook hook_ = nullptr;
    void* hook_context_ = nullptr;
    std::uint64_t entries_ = 0;
    int error_ = 0;
    std::vector<char> block_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool walk_each_ = false;
    bool walking_ = false;
    bool walk_ended_ = false;  // by the wait hook: the list ends there
    folder_walk walk_;
    walk_step step_;
    bool read_archives_ = false;
    bool enter_met_archives_ = false;
    file_folders files_;
};

// The problem of one entry of a list, or empty when it names a folder.
std::string entry_problem(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number);

// The entry numbered number from the bytes between two separators, as
// folder_list makes it; false when it is empty once its line end is off,
// and so skipped.
bool make_entry(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number, list_entry& entry);

}  // namespace gpsum::cli
