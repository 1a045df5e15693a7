// The folders of an archive, checked in one pass over it as a stream: each
// ievads.txt is run as it goes by, each izvads.txt kept as far as a check
// shows it, and at the end every directory is judged by the same name
// rules and the same check as a folder on disk, in the order of a walk.
// What waits for the end is a tree of the archive's folders as unpacking
// leaves them (archive_tree.h).
#pragma once

#include "report/folder_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpsum {
class archive_reader;
}

namespace gpsum::cli {

class archive_tree;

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
    // The next folder's record; false when every one has been given.
    bool next(folder_record& r);

private:
    void read_from(archive_reader& reader, bool opened, const std::string& path);
    folder_record judge(std::uint32_t folder) const;

    std::string path_;
    std::string inner_;            // the path checked from, as named
    std::string within_;           // the same as the archive's paths are taken
    bool nothing_within_ = false;  // it names no folder (a "..")
    going_hook hook_ = nullptr;
    void* hook_context_ = nullptr;
    std::unique_ptr<archive_tree> tree_;
    std::vector<std::uint32_t> folders_;  // the tree's, in a walk's order
    std::size_t next_folder_ = 0;
    std::string ended_by_;              // the damage that ended the archive, or empty
    std::vector<folder_record> after_;  // records of the archive itself, last
    std::size_t after_next_ = 0;
};

// The record of a regular file given as a folder that is no archive, or
// that could not be read to tell (read_error, an errno).
folder_record not_an_archive(const std::string& path, int read_error = 0);

// gpsum explain on a folder of an archive: inner is its path there, empty
// with inner_given false when the archive was named alone.  When the
// archive holds several folders and none was named, usage is set to the
// message of a usage error.
folder_record explain_in_archive(const std::string& archive, const std::string& inner, bool inner_given,
                                 std::string& usage);

}  // namespace gpsum::cli
