// The folders of an archive, read in one pass over it as a stream: each
// ievads.txt held whole (up to the bounds below), each izvads.txt as far as
// a check reads of one, and at the end every folder given, in the order of
// a walk, as a folder held in memory for the same check as a folder on
// disk.  What waits for the end is a tree of the archive's folders as
// unpacking leaves them (archive_tree.h).
//
// An ievads.txt larger than held_file_limit, or one that would take the
// bytes held for the archive past held_total_limit, is not held: it is run
// as it goes by, on the thread reading the archive, and its folder's check
// takes that run as it is.  One held apart (held_apart) may be run by the
// batch's workers while the archive is read on (run_early).  So the memory an archive takes is bounded
// whatever its inputs, and an input of any size is still checked; in a
// batch the archives read at once share the one bound (hold_within).
#pragma once

#include "discovery/archive_tree.h"
#include "discovery/held_budget.h"
#include "jobs/folder_entry.h"
#include "jobs/check_run.h"
#include "report/folder_record.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace gpsum::cli {

inline constexpr std::size_t held_file_limit = 4 * 1024 * 1024;
inline constexpr std::size_t held_total_limit = 64 * 1024 * 1024;

class archive_check {
public:
    archive_check();
    ~archive_check();
    archive_check(const archive_check&) = delete;
    archive_check& operator=(const archive_check&) = delete;

    // Reads the archive at path (as the batch names it) to its end, or to
    // the damage that ends it.  With inner, a path in the archive, only the
    // folders at it and below it are checked, as a walk from there finds
    // them.
    void read(const std::string& path, const std::string& inner = {});
    // While an archive is read, hook is called every 64 entries; when it
    // returns false (a signal) the pass ends there, and none of its folders
    // is given: a folder not read to the end is no verdict.
    using going_hook = bool (*)(void* context);
    void while_reading(going_hook hook, void* context) {
        hook_ = hook;
        hook_context_ = context;
    }
    // The same over an archive's bytes in memory, named name.
    void read_bytes(const std::string& name, const void* bytes, std::size_t size);
    // Called with each ievads.txt held apart as soon as it is read, so
    // that its run may be made while the archive is read on.
    using early_hook = void (*)(void* context, early_run&& early);
    void run_early(early_hook hook, void* context) {
        early_ = hook;
        early_context_ = context;
    }
    // What a pass reads: a check reads every entry named like the files
    // to its end, holds each ievads.txt (run as it goes by past the bounds
    // below) and the head of each izvads.txt; a listing reads the headers
    // alone; explain holds the ievads.txt files whole, up to 64 MiB each,
    // and reads nothing else.
    enum class pass { check, list, explain };
    void read_for(pass p) { pass_ = p; }
    // The bytes held are taken from budget too, shared with the other
    // archives read at the same time: held_total_limit bounds them all.
    void hold_within(std::shared_ptr<held_budget> budget) { budget_ = std::move(budget); }
    // The damage that ended the archive (or "not an archive"), or empty.
    const std::string& ended_by() const { return problem_; }
    // The folders read, by their paths in the archive, in a walk's order.
    std::vector<std::string> folder_paths() const;
    // The next folder, held, or a record of the archive itself (its
    // damage), which come after the folders; false when all are given.
    bool next(list_entry& entry);
    // The folders and records still to give.
    std::size_t left() const { return folders_.size() - next_folder_ + after_.size() - after_next_; }

private:
    void read_from(std::unique_ptr<archive_reader> reader, bool opened, const std::string& path);
    std::string read_input(archive_reader& reader, const archive_item& item, const archive_tree::placed& at);
    std::string read_output(archive_reader& reader, const archive_item& item, const archive_tree::placed& at);
    std::shared_ptr<const held_folder> held(std::uint32_t folder) const;
    // What is held of an entry beside what the tree keeps, for the few
    // that have it: why it could not be read, an input's bytes held apart
    // and its run.
    struct fact {
        std::string problem;
        std::string bytes;
        std::shared_ptr<input_run> run;
        std::int64_t size = -1;  // the entry's, where it is not what is held of it
        std::string digest;      // then the SHA-256 of all of it, where one is made
    };
    std::uint32_t add_fact(std::string problem, std::string bytes = {}, std::shared_ptr<input_run> run = nullptr,
                           std::int64_t size = -1);
    // What a pass holds, shared with the folders given from it until the
    // last of them is checked.
    struct store {
        store(const std::vector<std::string_view>& within, bool nothing, std::shared_ptr<held_budget> shared)
            : tree(within, nothing), budget(std::move(shared)) {}
        ~store() {
            if (budget) budget->give_back(taken);
        }
        store(const store&) = delete;
        store& operator=(const store&) = delete;
        archive_tree tree;
        std::deque<fact> facts;  // which stay where they are as more come
        std::shared_ptr<held_budget> budget;
        std::size_t taken = 0;  // from budget, for the bytes held here
    };
    // Whether bytes more may be held, taking them from the budget.
    bool room_for(std::size_t bytes);

    std::string path_;
    std::string inner_;            // the path checked from, as named
    std::string within_;           // the same as the archive's paths are taken
    bool nothing_within_ = false;  // it names no folder (a "..")
    going_hook hook_ = nullptr;
    void* hook_context_ = nullptr;
    std::shared_ptr<store> store_;
    early_hook early_ = nullptr;
    void* early_context_ = nullptr;
    pass pass_ = pass::check;
    std::shared_ptr<held_budget> budget_;
    std::vector<std::uint32_t> folders_;  // the tree's, in a walk's order
    std::size_t next_folder_ = 0;
    std::size_t held_bytes_ = 0;
    std::string ended_by_;              // the damage that ended the archive, or empty
    std::string problem_;               // the same, or why it is none
    std::string whole_archive_;         // why every folder of it fails, or empty
    std::vector<folder_record> after_;  // records of the archive itself, last
    std::size_t after_next_ = 0;
};

// The record of a regular file given as a folder that is no archive, or
// that could not be read to tell (read_error, an errno).
folder_record not_an_archive(const std::string& path, int read_error = 0);

// The record of an archive a walk met and did not enter: it is not
// checked, and no failure.
folder_record passed_over_archive(const std::string& path);

// gpsum explain on a folder of an archive: inner is its path there, empty
// with inner_given false when the archive was named alone.  When the
// archive holds several folders and none was named, usage is set to the
// message of a usage error.
folder_record explain_in_archive(const std::string& archive, const std::string& inner, bool inner_given,
                                 std::string& usage, arithmetic_variant variant = arithmetic_variant::program);

}  // namespace gpsum::cli
