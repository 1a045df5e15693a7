#include "discovery/folder_walk.h"

#include "discovery/argument_look.h"
#include "numfiles/file_names.h"
#include "numfiles/name_lookup.h"
#include "platform/folder_arguments.h"
#include "platform/list_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gpsum::cli {

namespace {

struct reading {
    std::vector<std::string>* subfolders;
    std::vector<std::string>* matches;
    std::vector<std::string>* archives;  // null: none are looked for
};

// A directory of one of the two names is a match too: the folder's own
// listing counts it (a name to read that is a directory, or one of two
// that make a name ambiguous), and so the walk finds what it finds.
bool take_entry(void* context, const char* name, bool is_directory) {
    auto* r = static_cast<reading*>(context);
    if (is_directory) r->subfolders->emplace_back(name);
    else if (r->archives != nullptr && archive_by_name(name)) r->archives->emplace_back(name);
    if (same_ignoring_ascii_case(name, input_name) || same_ignoring_ascii_case(name, output_name))
        r->matches->emplace_back(name);
    return true;
}

// A folder given as "archive/" or, on Windows, "archive\\" keeps its own
// separator; there "C:" is the current folder of drive C, and "C:sub" a
// folder in it.
std::string joined(const std::string& path, const std::string& name) {
    char last = path.empty() ? '\0' : path.back();
    if (last == '/' || (backslash_separates_folders && (last == '\\' || last == ':'))) return path + name;
    return path + walk_separator + name;
}

void failed(walk_step& step, const std::string& path, int error) {
    step.folder = path;
    step.problem = std::strerror(error);
    step.seen = walk_seen{};
    step.archive = false;
}

}  // namespace

folder_walk::folder_walk() = default;
folder_walk::~folder_walk() = default;

void folder_walk::start(const std::string& root) {
    levels_.clear();
    root_ = root;
    root_pending_ = true;
    ended_ = false;
}

bool folder_walk::enter(walk_step& step) {
    level& top = *levels_.back();
    walk_seen seen;
    seen.walked = true;
    reading r{&top.subfolders, &seen.matches, find_archives_ ? &top.archives : nullptr};
    if (!top.directory.read(take_entry, &r)) {
        failed(step, top.path, top.directory.error());
        levels_.pop_back();
        return true;
    }
    // Byte order: std::string compares as unsigned bytes.
    std::sort(top.subfolders.begin(), top.subfolders.end());
    std::sort(top.archives.begin(), top.archives.end());
    if (seen.matches.empty()) return false;
    dos::file_identity id;
    if (top.directory.identify(id)) {
        seen.identified = true;
        seen.device = id.device;
        seen.index = id.index;
    }
    step.folder = top.path;
    step.problem.clear();
    step.seen = std::move(seen);
    step.archive = false;
    return true;
}

bool folder_walk::next(walk_step& step, going_hook still_going, void* context) {
    quiet_ = 0;
    if (root_pending_) {
        root_pending_ = false;
        auto root = std::make_unique<level>();
        root->path = std::move(root_);
        if (!root->directory.open(root->path)) {
            failed(step, root->path, root->directory.error());
            return true;
        }
        levels_.push_back(std::move(root));
        if (enter(step)) return true;
    }
    while (!levels_.empty()) {
        level& top = *levels_.back();
        // Only a file named like an archive is opened, to be sure it is one.
        while (top.next_archive < top.archives.size()) {
            std::string path = joined(top.path, top.archives[top.next_archive++]);
            if (!walk_met_archive(path)) continue;
            step.folder = std::move(path);
            step.problem.clear();
            step.seen = walk_seen{};
            step.archive = true;
            return true;
        }
        if (top.next == top.subfolders.size()) {
            levels_.pop_back();
            continue;
        }
        std::string name = std::move(top.subfolders[top.next++]);
        auto below = std::make_unique<level>();
        below->path = joined(top.path, name);
        // A folder the jobs could not enter by its path is not gone into.
        if (below->path.size() >= longest_host_path) {
            failed(step, below->path, ENAMETOOLONG);
            return true;
        }
        if (!below->directory.open_below(top.directory, name, below->path)) {
            failed(step, below->path, below->directory.error());
            return true;
        }
        levels_.push_back(std::move(below));
        if (enter(step)) return true;
        if (still_going != nullptr && ++quiet_ % 256 == 0 && !still_going(context)) {
            levels_.clear();
            ended_ = true;
            return false;
        }
    }
    return false;
}

}  // namespace gpsum::cli
