// The folders a path that is no folder stands for, as look_at found it:
// those of an archive (or of a path in one), each held in memory as the
// archive is read, then the archive's own records; or the one record of a
// regular file that is no archive.  The list gives these for the paths it
// is given; a listed path's job, finding it names a file, for its own, on
// the job's thread.
#pragma once

#include "discovery/archive_folders.h"
#include "discovery/argument_look.h"
#include "jobs/folder_entry.h"

#include <memory>
#include <optional>
#include <string>

namespace gpsum::cli {

class file_folders {
public:
    file_folders();
    ~file_folders();
    file_folders(const file_folders&) = delete;
    file_folders& operator=(const file_folders&) = delete;

    // As archive_check's: the reading's hook, and where runs made beside
    // the reading go.
    void while_reading(archive_check::going_hook hook, void* context) {
        reading_hook_ = hook;
        reading_context_ = context;
    }
    void run_early(archive_check::early_hook hook, void* context) {
        early_hook_ = hook;
        early_context_ = context;
    }
    // The budget each archive read holds its inputs within.
    void hold_within(std::shared_ptr<held_budget> budget) { budget_ = std::move(budget); }
    // Starts on path, as look found it; false for a folder, which stands
    // for nothing here.
    bool start(const std::string& path, const argument_look& look);
    // The next entry; false when all are given.
    bool next(list_entry& entry);

private:
    bool start_archive(const std::string& path, const std::string& archive, const std::string& inner);

    archive_check::going_hook reading_hook_ = nullptr;
    void* reading_context_ = nullptr;
    archive_check::early_hook early_hook_ = nullptr;
    void* early_context_ = nullptr;
    std::shared_ptr<held_budget> budget_;
    std::unique_ptr<archive_check> archive_;
    bool in_archive_ = false;
    std::optional<list_entry> one_;
};

}  // namespace gpsum::cli
