#include "discovery/folder_list.h"

#include "discovery/archive_folders.h"
#include "report/text_forms.h"
#include "platform/archive_reader.h"

#include <cerrno>
#include <cstring>

namespace gpsum::cli {

folder_list::folder_list(std::vector<std::string> named, std::string list_name, bool null_separated)
    : named_(std::move(named)), list_name_(std::move(list_name)), separator_(null_separated ? '\0' : '\n'),
      block_(64 * 1024) {}

folder_list::~folder_list() = default;

bool folder_list::open() {
    if (list_name_.empty()) return true;
    if (list_name_ == "-") {
        source_.take_standard_input();
        return true;
    }
    if (source_.open(list_name_.c_str())) return true;
    error_ = source_.error();
    return false;
}

bool folder_list::fill() {
    if (at_end_ || source_.descriptor() < 0) return false;
    // Keep the unfinished entry at the front; it is never longer than an
    // entry may be, so the block always has room after it.
    if (start_ > 0) {
        std::memmove(block_.data(), block_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    while (hook_ != nullptr && !source_.wait(20)) {
        if (!hook_(hook_context_)) {
            at_end_ = true;
            return false;
        }
    }
    std::ptrdiff_t n = source_.read(block_.data() + end_, block_.size() - end_);
    if (n < 0) error_ = source_.error();
    if (n <= 0) {
        at_end_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

std::string entry_problem(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number) {
    std::string entry = "entry " + std::to_string(number);
    if (size > folder_list::longest_entry)
        return entry + " is longer than " + std::to_string(folder_list::longest_entry) + " bytes";
    if (!null_separated && std::memchr(bytes, '\0', size) != nullptr)
        return entry + " holds a NUL byte: " + quoted_bytes(std::string_view(bytes, size));
    return {};
}

bool make_entry(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number, list_entry& entry) {
    // Where a list may end its lines in CR LF, the CR goes with the line
    // end: no name there ends in CR.
    if (lines_may_end_in_cr_lf && !null_separated && size > 0 && bytes[size - 1] == '\r') --size;
    if (size == 0) return false;
    entry.problem = entry_problem(bytes, size, null_separated, number);
    if (entry.problem.empty()) entry.folder.assign(bytes, size);
    else entry.folder.clear();
    return true;
}

// Makes the entry of bytes; false when it is empty and so skipped.
bool folder_list::take(const char* bytes, std::size_t size, list_entry& entry) {
    return make_entry(bytes, size, separator_ == '\0', ++entries_, entry);
}

bool folder_list::next(list_entry& entry) {
    entry.seen = walk_seen{};
    entry.made.reset();
    entry.held.reset();
    entry.unlooked = false;
    // A long walk that finds nothing keeps the batch waiting as a slow list
    // does, and lets the hook end it.
    for (;;) {
        if (files_.next(entry)) return true;
        if (walk_ended_) return false;
        if (walking_) {
            if (walk_.next(step_, hook_, hook_context_)) {
                if (step_.archive && enter_met_archives_) {
                    argument_look look;
                    look.kind = argument_kind::archive;
                    look.archive = step_.folder;
                    if (files_.start(step_.folder, look)) continue;
                }
                if (step_.archive) {
                    entry.folder = step_.folder;
                    entry.problem.clear();
                    entry.made = std::make_shared<const folder_record>(passed_over_archive(step_.folder));
                    return true;
                }
                entry.folder = std::move(step_.folder);
                entry.problem = std::move(step_.problem);
                entry.seen = std::move(step_.seen);
                return true;
            }
            walking_ = false;
            walk_ended_ = walk_.ended();
        }
        std::size_t named_at = named_next_;
        if (!next_named_or_listed(entry)) return false;
        if (!entry.problem.empty()) return true;
        bool named = named_at < looks_.size() && named_next_ > named_at;
        if (read_archives_ && !named && !walk_each_) {
            // A listed entry is looked at by its job, at its turn.
            entry.unlooked = true;
            return true;
        }
        if (read_archives_) {
            // A named path was looked at by the command line already.
            argument_look look = named ? std::move(looks_[named_at]) : look_at(entry.folder);
            if (files_.start(entry.folder, look)) continue;
        }
        if (!walk_each_ || entry.made) return true;
        walk_.start(entry.folder);
        walking_ = true;
    }
}

bool folder_list::names_archives() const {
    for (const argument_look& look : looks_)
        if (look.kind == argument_kind::archive || look.kind == argument_kind::in_archive) return true;
    return false;
}

bool folder_list::next_named_or_listed(list_entry& entry) {
    entry.problem.clear();
    if (named_next_ < named_.size()) {
        entry.folder = std::move(named_[named_next_++]);
        return true;
    }
    // An entry too long to keep is counted through its end, which is all
    // its report needs; the bytes between are dropped as they come.
    auto skipped = [&] {
        skipping_ = false;
        entry.folder.clear();
        entry.problem = entry_problem(nullptr, longest_entry + 1, separator_ == '\0', ++entries_);
        return true;
    };
    for (;;) {
        auto* found = static_cast<char*>(std::memchr(block_.data() + start_, separator_, end_ - start_));
        if (found != nullptr) {
            auto stop = static_cast<std::size_t>(found - block_.data());
            std::size_t from = start_;
            start_ = stop + 1;
            if (skipping_) return skipped();
            if (take(block_.data() + from, stop - from, entry)) return true;
            continue;
        }
        if (skipping_ || end_ - start_ > longest_entry) {
            skipping_ = true;
            start_ = end_ = 0;
        }
        if (!fill()) {
            // The last entry needs no separator after it.
            if (skipping_) return skipped();
            if (start_ == end_) return false;
            std::size_t from = start_;
            start_ = end_;
            return take(block_.data() + from, end_ - from, entry);
        }
    }
}

}  // namespace gpsum::cli
