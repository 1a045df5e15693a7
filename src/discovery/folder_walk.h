// The batch folders of a tree, for -r: every directory under a root, the
// root included, that holds an ievads.txt or an izvads.txt in any ASCII
// case.  Links are never followed.  Names are taken in byte order, a
// folder before what is under it, so that two walks over one tree give one
// order.  Only the subfolder names of the directories along the way down
// are held, so that memory stays flat for any number of folders.  Asked
// to, it also gives the archives it meets (archive_by_name, then
// walk_met_archive), each after its directory's folder and before what is
// under it.
#pragma once

#include "jobs/folder_entry.h"
#include "platform/directory_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpsum::cli {

// One step of a walk: a batch folder, a directory that could not be
// read, with the reason (the host's words), or an archive met.
struct walk_step {
    std::string folder;
    std::string problem;
    walk_seen seen;
    bool archive = false;  // folder is the path of an archive met
};

class folder_walk {
public:
    folder_walk();
    ~folder_walk();
    folder_walk(const folder_walk&) = delete;
    folder_walk& operator=(const folder_walk&) = delete;

    // Begins a walk from root, as the argument names it; a walk under way
    // is dropped.
    void start(const std::string& root);
    // Whether the walks give the archives they meet.
    void find_archives(bool find) { find_archives_ = find; }
    // While directories go by with no step, still_going is called after
    // every 256 of them (when set); when it returns false the walk ends
    // there.
    using going_hook = bool (*)(void* context);
    // The next step; false when the walk is over (or was ended).
    bool next(walk_step& step, going_hook still_going = nullptr, void* context = nullptr);
    // Whether the last walk was ended by still_going.
    bool ended() const { return ended_; }

private:
    struct level {
        directory_reader directory;
        std::string path;
        std::vector<std::string> subfolders;  // in byte order
        std::size_t next = 0;
        std::vector<std::string> archives;  // files named like one, in byte order
        std::size_t next_archive = 0;
    };
    // Reads the directory just opened at the top: true, with step made,
    // when it is a step of its own (a batch folder, or a failed read).
    bool enter(walk_step& step);

    std::vector<std::unique_ptr<level>> levels_;
    std::string root_;
    unsigned quiet_ = 0;  // directories read since the last step
    bool root_pending_ = false;
    bool ended_ = false;
    bool find_archives_ = false;
};

}  // namespace gpsum::cli
