#include "report/batch_summary.h"

namespace gpsum::cli {

namespace {

struct kind_words {
    outcome_kind kind;
    bool in_check;
    bool in_run;
    const char* one;   // the line for one folder
    const char* many;  // for N; N goes first
};

// In the order the lines come.
constexpr kind_words words[] = {
    {outcome_kind::mismatch, true, false, "result did NOT match", "results did NOT match"},
    {outcome_kind::no_output, true, false, "folder has no izvads.txt", "folders have no izvads.txt"},
    {outcome_kind::output_unreadable, true, true, "output could not be read", "outputs could not be read"},
    {outcome_kind::input_unreadable, true, true, "input could not be read", "inputs could not be read"},
    {outcome_kind::archive_cut, true, false, "folder was cut short by a damaged archive",
     "folders were cut short by a damaged archive"},
    {outcome_kind::ambiguous, true, true, "folder has names that are ambiguous",
     "folders have names that are ambiguous"},
    {outcome_kind::not_a_folder, true, true, "folder could not be entered", "folders could not be entered"},
    {outcome_kind::not_written, false, true, "result was not written", "results were not written"},
    {outcome_kind::stops, false, true, "run stopped", "runs stopped"},
    {outcome_kind::bad_entry, true, true, "list entry names no folder", "list entries name no folder"},
    {outcome_kind::not_found, true, false, "listed folder was not found", "listed folders were not found"},
    {outcome_kind::changed, true, false, "folder changed since the inventory", "folders changed since the inventory"},
    {outcome_kind::unlisted, true, false, "folder is not in the inventory", "folders are not in the inventory"},
};

}  // namespace

bool no_folders(const batch_totals& totals) {
    return totals.folders == totals.of_kind[static_cast<int>(outcome_kind::bad_entry)];
}

std::string summary_lines(const batch_totals& totals, bool check, bool list_failed) {
    std::string lines;
    if (no_folders(totals) && !list_failed)
        lines += check ? "gpsum: WARNING: no folders were checked\n" : "gpsum: WARNING: no folders were run\n";
    if (!check && totals.failed == 0) return lines;
    for (const kind_words& w : words) {
        if (!(check ? w.in_check : w.in_run)) continue;
        std::uint64_t n = totals.of_kind[static_cast<int>(w.kind)];
        if (n == 0) continue;
        lines += "gpsum: WARNING: " + std::to_string(n) + " " + (n == 1 ? w.one : w.many) + "\n";
    }
    if (!check) return lines;
    auto archives = [&](std::uint64_t n, const char* one, const char* many) {
        if (n != 0) lines += "gpsum: WARNING: " + std::to_string(n) + " " + (n == 1 ? one : many) + "\n";
    };
    archives(totals.archives_damaged, "archive is damaged: what lies past the damage was not checked",
             "archives are damaged: what lies past the damage was not checked");
    archives(totals.archives_passed, "archive was passed over: name it to check it, or use --archives",
             "archives were passed over: name them to check them, or use --archives");
    return lines;
}

}  // namespace gpsum::cli
