/*
 * Turns the totals of a finished or interrupted batch into text: warning lines, a closing line, an
 * interruption line and a one-line JSON record. The functions only read the totals and return
 * strings, so they may be called in any order and printing is left to the caller. The lines that
 * give a folder count and a failure count take both from the same two helpers, so they agree with
 * each other. The check flag picks the wording and which kinds of outcome are mentioned.
 */
#include "report/batch_summary.h"

#include "report/text_forms.h"

namespace gpsum::cli {

namespace {

// One row ties a kind to the modes that warn about it and to its wording. A kind without a row,
// such as ok, gets no warning line.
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
    {outcome_kind::stops_unverified, true, false, "stop leaves an izvads.txt whose bytes are not verified",
     "stops leave izvads.txt files whose bytes are not verified"},
    {outcome_kind::no_output_ignored, true, false, "folder without izvads.txt was ignored",
     "folders without izvads.txt were ignored"},
    {outcome_kind::not_found, true, false, "listed folder was not found", "listed folders were not found"},
    {outcome_kind::changed, true, false, "folder changed since the inventory", "folders changed since the inventory"},
    {outcome_kind::unlisted, true, false, "folder is not in the inventory", "folders are not in the inventory"},
};

// How the closing line names a kind that passed; a kind not here is named
// by its JSON name, its underscores as spaces.
struct passed_words {
    outcome_kind kind;
    const char* one;
    const char* many;
};
constexpr passed_words passing[] = {
    {outcome_kind::stops, "stop", "stops"},
    {outcome_kind::stops_unverified, "unverified stop", "unverified stops"},
    {outcome_kind::no_output_ignored, "without izvads.txt", "without izvads.txt"},
};

// Zero takes the plural form: 0 gives "0 folders", 1 gives "1 folder".
std::string count_of(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The fallback has one form for every n, so a kind whose name reads badly after a number needs a
// row in passing.
std::string passed_name(outcome_kind kind, std::uint64_t n) {
    for (const passed_words& w : passing)
        if (w.kind == kind) return count_of(n, w.one, w.many);
    std::string name = kind_name(kind);
    for (char& c : name)
        if (c == '_') c = ' ';
    return std::to_string(n) + " " + name;
}

// The folders of the totals, and those of them that failed: the places not
// entered and the damaged archives' own records left out.
std::uint64_t folders_of(const batch_totals& t) { return t.folders - t.unentered; }
// The counts are unsigned, so failed must already include both terms subtracted here, or the
// result wraps. With failed 5, unentered 1 and archives_damaged 1, 3 folders failed.
std::uint64_t failed_of(const batch_totals& t) { return t.failed - t.unentered - t.archives_damaged; }

}  // namespace

// True for an empty batch, where both sides are 0, and also when each entry counted was a bad one:
// 2 folders with 2 bad entries is still no folder.
bool no_folders(const batch_totals& totals) {
    return totals.folders == totals.of_kind[static_cast<int>(outcome_kind::bad_entry)];
}

std::string summary_lines(const batch_totals& totals, bool check, bool none_explained) {
    std::string lines;
    if (no_folders(totals) && !none_explained)
        lines += check ? "gpsum: WARNING: no folders were checked\n" : "gpsum: WARNING: no folders were run\n";
    // This comes after the warning above, so a run that met no folders still says so even when
    // nothing failed.
    if (!check && totals.failed == 0) return lines;
    for (const kind_words& w : words) {
        // The mode selects the column; a kind can have a count and still be left out, as a
        // mismatch would be in a run.
        if (!(check ? w.in_check : w.in_run)) continue;
        std::uint64_t n = totals.of_kind[static_cast<int>(w.kind)];
        if (n == 0) continue;
        lines += "gpsum: WARNING: " + std::to_string(n) + " " + (n == 1 ? w.one : w.many) + "\n";
    }
    // The archive warnings below belong to a check only.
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

std::string closing_line(const batch_totals& totals, bool check, bool list_failed) {
    std::uint64_t folders = folders_of(totals);
    std::uint64_t failed = failed_of(totals);
    std::string line = "gpsum: " + count_of(folders, "folder", "folders");
    if (!check) {
        std::uint64_t written = totals.of_kind[static_cast<int>(outcome_kind::ok)];
        std::uint64_t stopped = totals.of_kind[static_cast<int>(outcome_kind::stops)];
        line += " run: " + std::to_string(written) + " written, " + std::to_string(stopped) + " stopped, " +
                std::to_string(folders - written - stopped) + " not written";
    } else {
        // Kinds that passed are part of the OK count, and the brackets only name them: 10 folders,
        // 2 failed and 1 passed stop give "8 OK (1 stop), 2 FAILED".
        line += " checked: " + std::to_string(folders - failed) + " OK";
        std::string second_look;
        for (int k = 0; k < outcome_kinds; ++k) {
            auto kind = static_cast<outcome_kind>(k);
            if (kind == outcome_kind::ok || totals.passed[k] == 0) continue;
            second_look += (second_look.empty() ? "" : ", ") + passed_name(kind, totals.passed[k]);
        }
        if (!second_look.empty()) line += " (" + second_look + ")";
        line += ", " + std::to_string(failed) + " FAILED";
    }
    if (totals.unentered != 0) line += "; " + std::to_string(totals.unentered) + " not entered";
    if (totals.archives_damaged != 0)
        line += "; " + count_of(totals.archives_damaged, "archive damaged", "archives damaged");
    if (totals.archives_passed != 0)
        line += "; " + count_of(totals.archives_passed, "archive passed over", "archives passed over");
    // An unreadable list takes precedence over "nothing to check". The second test uses the raw
    // total, so a place that could not be entered is enough to keep it away.
    if (list_failed) line += "; the list could not be read";
    else if (check && totals.folders == 0) line += "; nothing to check";
    return line + "\n";
}

std::string interrupted_line(const batch_totals& totals) {
    return "gpsum: interrupted after " + count_of(folders_of(totals), "folder", "folders") + " (" +
           std::to_string(failed_of(totals)) + " FAILED)\n";
}

// Here ok is folders less failures in both modes, whereas the closing line of a run counts the ok
// kind itself.
std::string summary_record(const batch_totals& totals, bool check, bool list_failed, bool interrupted) {
    std::uint64_t folders = folders_of(totals);
    std::uint64_t failed = failed_of(totals);
    std::string line = std::string("{\"type\":\"summary\",\"mode\":") + (check ? "\"check\"" : "\"run\"");
    line += ",\"folders\":" + std::to_string(folders) + ",\"ok\":" + std::to_string(folders - failed) +
            ",\"failed\":" + std::to_string(failed) + ",\"unentered\":" + std::to_string(totals.unentered) +
            ",\"archives_damaged\":" + std::to_string(totals.archives_damaged) +
            ",\"archives_passed\":" + std::to_string(totals.archives_passed) +
            ",\"list_read\":" + (list_failed ? "false" : "true") + ",\"verdicts\":{";
    // Each kind is written even when its count is 0, so the keys are the same in every record.
    // These counts are raw: unentered places are not taken out as they are from folders.
    for (int k = 0; k < outcome_kinds; ++k)
        line += (k == 0 ? "" : ",") + json_string(kind_name(static_cast<outcome_kind>(k))) + ":" +
                std::to_string(totals.of_kind[k]);
    line += std::string("},\"interrupted\":") + (interrupted ? "true" : "false") + "}\n";
    return line;
}

}  // namespace gpsum::cli
