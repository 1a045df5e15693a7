#include "discovery/file_folders.h"

#include "platform/archive_reader.h"

namespace gpsum::cli {

file_folders::file_folders() = default;
file_folders::~file_folders() = default;

bool file_folders::start(const std::string& path, const argument_look& look) {
    auto made = [&](folder_record r) {
        list_entry& e = one_.emplace();
        e.folder = path;
        e.made = std::make_shared<const folder_record>(std::move(r));
        return true;
    };
    switch (look.kind) {
    case argument_kind::folder: return false;
    case argument_kind::archive: return start_archive(path, look.archive, {});
    case argument_kind::in_archive: return start_archive(path, look.archive, look.inner);
    case argument_kind::plain_file: return made(not_an_archive(path));
    case argument_kind::unreadable_file: return made(not_an_archive(path, look.error));
    }
    return false;
}

// In a build that reads none, one entry with that problem.
bool file_folders::start_archive(const std::string& path, const std::string& archive, const std::string& inner) {
    if (!archives_built_in()) {
        list_entry& e = one_.emplace();
        e.folder = path;
        e.problem = "this build reads no archives";
        return true;
    }
    if (!archive_) archive_ = std::make_unique<archive_check>();
    archive_->while_reading(reading_hook_, reading_context_);
    archive_->run_early(early_hook_, early_context_);
    archive_->hold_within(budget_);
    archive_->read(archive, inner);
    in_archive_ = true;
    return true;
}

bool file_folders::next(list_entry& entry) {
    if (one_) {
        entry = std::move(*one_);
        one_.reset();
        return true;
    }
    if (!in_archive_) return false;
    if (archive_->next(entry)) return true;
    in_archive_ = false;
    return false;
}

}  // namespace gpsum::cli
