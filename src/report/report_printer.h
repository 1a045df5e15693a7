// The printers of folder records: lines of text as the coreutils tools
// write them, or one JSON object per line.  Which one a command uses is
// chosen once, by make_printer.
#pragma once

#include "report/folder_record.h"

#include <memory>
#include <string>

namespace gpsum::cli {

// What a command asks of its report: JSON lines or text, and for a check
// only the failures (--quiet) or nothing (--status).  both: each record's
// text lines, then its JSON lines, from the one run that made it (json is
// then ignored); a check's record is then two lines or none.
struct report_style {
    bool json = false;
    bool quiet = false;
    bool status_only = false;
    bool both = false;
};

// A record's lines, and the status it counts with.
struct folder_report {
    std::string out;  // for the standard output
    std::string err;  // for the standard error
    int status = 0;
    outcome_kind came_to = outcome_kind::ok;
    archive_note about_archive = archive_note::none;  // counted apart from the folders
    bool unentered = false;                           // a place the batch could not enter, not a folder's report
};

// Turns records into lines.  What both forms print alike (a list entry
// that names no folder, a folder that could not be explained, which check
// records are left out) is decided here; each form says how a run, a check
// and an explanation look.
class report_printer {
public:
    explicit report_printer(report_style style) : style_(style) {}
    virtual ~report_printer() = default;
    report_printer(const report_printer&) = delete;
    report_printer& operator=(const report_printer&) = delete;

    folder_report print(const folder_record& record) const;

protected:
    virtual void print_run(const folder_record& r, folder_report& out) const = 0;
    virtual void print_check(const folder_record& r, folder_report& out) const = 0;
    virtual void print_explanation(const folder_record& r, folder_report& out) const = 0;
    // The record of an archive itself (folder_record::about_archive).
    virtual void print_archive(const folder_record& r, folder_report& out) const = 0;
    // A place the batch could not enter (a list entry that names no folder,
    // a folder a walk could not read), beside its line on the standard error.
    virtual void print_unentered(const folder_record& r, folder_report& out) const = 0;

private:
    report_style style_;
};

// A check shows at most this many bytes of a file: every result is shorter.
inline constexpr std::size_t shown_bytes = 32;

// The printer the style asks for: JSON, text or both, with check's --quiet and
// --status as they say.
std::unique_ptr<report_printer> make_printer(report_style style);

}  // namespace gpsum::cli
