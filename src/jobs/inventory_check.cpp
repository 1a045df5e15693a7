/*
 * Compares checked folders with the rows of an inventory and makes the records from which one is
 * built. A successful read fills rows_, index_ and, last, met_, so it must come before judge and
 * not_met. Each check record then passes through judge, which marks its row in met_ and may change
 * the outcome; not_met turns the rows still unmarked into records, so it belongs after the last
 * judge. inventory_folder uses none of this state.
 */
#include "jobs/inventory_check.h"

#include "jobs/file_digest.h"
#include "jobs/folder_job.h"

#include <cerrno>
#include <cstring>

namespace gpsum::cli {

namespace {

// What changed of a listed folder: "" when nothing did.
std::string changes(const folder_record& r, const inventory_row& row) {
    // Means something only for a record whose digests were made; judge tests digested first.
    bool input = r.input_digest != row.input_digest;
    bool output = r.output_digest != row.output_digest;
    if (!input && !output) return {};
    std::string files = input && output ? r.input_name + " and " + r.output_name : input ? r.input_name : r.output_name;
    return files + (input && output ? " have" : " has") + " changed since the inventory";
}

// Strictly below root, at a path boundary: for root "data", "data/x" has '/' at index 4 and
// passes, "database" has 'b' there and does not. root must not be empty, or back() is undefined.
bool under(const std::string& folder, const std::string& root) {
    if (folder.size() <= root.size() || folder.compare(0, root.size(), root) != 0) return false;
    return root.back() == '/' || folder[root.size()] == '/';
}

void judged(folder_record& r, outcome_kind kind, std::string reason) {
    r.came_to = kind;
    r.failed_on_output = false;
    r.reason = std::move(reason);
}

}  // namespace

bool inventory::read(std::FILE* file, const std::string& shown, std::string& error) {
    std::string line;
    std::uint64_t number = 0;
    auto take = [&]() {
        ++number;
        inventory_row row;
        switch (read_inventory_line(line, row)) {
        case inventory_read::remark: return true;
        case inventory_read::bad:
            error = shown + ": line " + std::to_string(number) + " is no inventory line";
            return false;
        case inventory_read::row: break;
        }
        // A folder listed twice is taken as its last line says.
        auto [at, added] = index_.emplace(row.folder, rows_.size());
        // A repeat keeps the index of its first listing: a folder at row 0 listed again overwrites
        // rows_[0], and the rows after it do not move.
        if (added) rows_.push_back(std::move(row));
        else rows_[at->second] = std::move(row);
        return true;
    };
    char block[64 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            if (block[i] != '\n') {
                // line outlives the block, so a line split between two reads is joined.
                line += block[i];
                continue;
            }
            if (!take()) return false;
            line.clear();
        }
    }
    if (std::ferror(file)) {
        error = shown + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    // A last line with no newline still counts.
    if (!line.empty() && !take()) return false;
    // One flag for each distinct folder, all starting false.
    met_ = std::make_unique<std::atomic<bool>[]>(rows_.size());
    return true;
}

std::vector<std::string> inventory::folders() const {
    std::vector<std::string> names;
    for (const inventory_row& row : rows_) names.push_back(row.folder);
    return names;
}

void inventory::judge(folder_record& r) const {
    if (r.kind != record_kind::check) return;
    auto at = index_.find(r.folder);
    const inventory_row* row = at == index_.end() ? nullptr : &rows_[at->second];
    // Marked before any return below, so a listed folder whose check failed is not reported again
    // by not_met.
    if (row != nullptr) met_[at->second].store(true, std::memory_order_relaxed);
    if (row != nullptr && !r.entered && r.entry_error == ENOENT) {
        judged(r, outcome_kind::not_found, "listed in the inventory, not found");
        return;
    }
    // A check that failed already keeps its own outcome and reason, listed or not.
    if (r.status() != 0) return;
    if (row == nullptr) {
        judged(r, outcome_kind::unlisted, "not in the inventory");
    } else if (!r.digested) {
        judged(r, outcome_kind::changed, r.digest_problem);
    } else if (std::string changed = changes(r, *row); !changed.empty()) {
        judged(r, outcome_kind::changed, changed);
    }
}

std::vector<folder_record> inventory::not_met(const std::vector<std::string>& roots, bool walked) const {
    std::vector<folder_record> records;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (met_[i].load(std::memory_order_relaxed)) continue;
        const std::string& folder = rows_[i].folder;
        // With no roots every unmet row is reported; otherwise only a root itself or, after a
        // walk, what lies below one.
        bool expected = roots.empty();
        for (const std::string& root : roots)
            expected = expected || folder == root || (walked && !root.empty() && under(folder, root));
        if (!expected) continue;
        folder_record r = new_record(record_kind::check, folder);
        r.entered = false;
        r.run_status = 1;
        judged(r, outcome_kind::not_found, "listed in the inventory, not found");
        records.push_back(std::move(r));
    }
    return records;
}

folder_record inventory_folder(const list_entry& entry, const dos::folder_rules& rules) {
    folder_record r = check_folder(entry, rules, digest_folder);
    if (r.names_file) return r;
    r.kind = record_kind::inventory;
    if (r.digested) {
        // Digests are all an inventory needs, so even a mismatch found by the check becomes ok
        // here.
        r.came_to = outcome_kind::ok;
        r.reason.clear();
    } else if (r.entered && !r.digest_problem.empty()) {
        r.came_to = r.digest_failed_on_output ? outcome_kind::output_unreadable : outcome_kind::input_unreadable;
        r.reason = r.digest_problem;
    }
    return r;
}

}  // namespace gpsum::cli
