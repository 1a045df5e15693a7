#include "cli/command_line.h"

#include "discovery/archive_folders.h"
#include "discovery/argument_look.h"
#include "platform/archive_sniff.h"
#include "cli/batch.h"
#include "report/batch_summary.h"
#include "jobs/explain.h"
#include "discovery/folder_list.h"
#include "cli/options.h"
#include "report/report_printer.h"
#include "report/text_forms.h"
#include "platform/archive_reader.h"
#include "platform/folder_arguments.h"
#include "platform/interrupts.h"
#include "platform/list_source.h"
#include "platform/process.h"
#include "progression/fp_environment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef GPSUM_VERSION
#define GPSUM_VERSION "0.0.0"
#endif
#ifndef GPSUM_REVISION
#define GPSUM_REVISION ""
#endif

namespace gpsum::cli {

namespace {

constexpr int usage_status = 2;

const char usage_text[] =
    "Usage: gpsum\n"
    "  or:  gpsum run [OPTION]... [FOLDER]...\n"
    "  or:  gpsum check [OPTION]... [FOLDER]...\n"
    "  or:  gpsum explain [--json] [FOLDER]\n"
    "Sum terms N+1 to M of the geometric progression in ievads.txt.\n"
    "\n"
    "With no arguments, read ievads.txt in the current folder and write the sum\n"
    "to izvads.txt; print nothing unless an arithmetic fault stops the run.\n"
    "\n"
    "  run       do that in each FOLDER (default: the current one), as\n"
    "            'cd FOLDER && gpsum' would; one line on standard error for\n"
    "            each folder that does not end with status 0\n"
    "  check     compute each FOLDER's result, write nothing, and compare it\n"
    "            with the izvads.txt there: FOLDER: OK, or FOLDER: FAILED (...)\n"
    "  explain   show, step by step, how FOLDER's result arises; writes nothing\n"
    "\n"
    "Options (they follow the mode: gpsum check -j4 DIR):\n"
    "  -j, --jobs=N          work on N folders at once (default: one per processor)\n"
    "      --files-from=FILE read the folders from FILE, one per line ('-' for\n"
    "                        standard input), after those on the command line\n"
    "  -0, --null            entries of FILE end in NUL, not in a line feed\n"
    "  -r, --recursive       take, in each FOLDER, every folder under it (itself\n"
    "                        included) that holds ievads.txt or izvads.txt in any\n"
    "                        case; links are not followed\n"
    "      --json            one JSON object per folder on standard output\n"
    "  -q, --quiet           check: print only the folders that failed\n"
    "      --status          check: print nothing; the exit status tells\n"
    "      --strict          check: a stop that leaves an izvads.txt FAILS\n"
    "      --ignore-missing  check: a folder without izvads.txt is IGNORED, not FAILED\n"
    "      --follow-symlinks a link ievads.txt or izvads.txt that names a regular\n"
    "                        file counts as that file (otherwise it is refused)\n"
    "      --replace         run: write izvads.txt through a temporary file renamed\n"
    "                        over it, so that a kill leaves the old or the new\n"
    "      --progress        show folders done, rate and time left on standard error\n"
    "      --no-progress     don't (the default unless standard error is a terminal)\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Reports follow the order of the folders, whatever the number of jobs.\n"
    "In the modes, ievads.txt and izvads.txt must be regular files: a link, FIFO,\n"
    "socket or device there is a reason, status 1, never read or written.\n"
    "\n"
    "Exit status:\n"
    "  gpsum, run:  0  every result written in full\n"
    "               1  an input not opened or not read in full, or a result not\n"
    "                  written in full (read-only, a directory, a full disk)\n"
    "               3  an arithmetic fault stopped a run (izvads.txt untouched)\n"
    "  check:       0  every folder OK, 1 otherwise\n"
    "  all modes:   2  a usage error\n"
    "\n"
    "Example: gpsum check -r archive\n";

int usage_error(const std::string& message) {
    std::fprintf(stderr, "gpsum: %s\nTry 'gpsum --help'.\n", message.c_str());
    return usage_status;
}

std::string shown_name(const std::string& name) {
    bool escaped = false;
    return line_name(name, escaped);
}

// An archive named where it cannot be taken: run writes, and a build
// without the readers reads none.  Looked at before anything is touched,
// each named path once; the list takes these looks on.
std::string archive_refused(const options& opts, const std::vector<argument_look>& looks) {
    for (const argument_look& look : looks) {
        if (look.kind != argument_kind::archive && look.kind != argument_kind::in_archive) continue;
        if (opts.what == mode::run)
            return "run writes izvads.txt files and cannot write into " + shown_name(look.archive) +
                   "; unpack it, or use check";
        if (!archives_built_in()) return "this build reads no archives";
    }
    return {};
}

int batch(const options& opts, const report_printer& printer) {
    std::vector<argument_look> looks;
    for (const std::string& named : opts.folders) looks.push_back(look_at(named));
    if (std::string refused = archive_refused(opts, looks); !refused.empty()) return usage_error(refused);
    std::vector<std::string> named = opts.folders;
    if (named.empty() && opts.files_from.empty()) {
        named.push_back(".");
        looks.push_back(look_at("."));
    }
    folder_list list(std::move(named), opts.files_from, opts.null_separated);
    list.walk_each(opts.recursive);
    list.read_archives(opts.what == mode::check);
    list.named_looks(std::move(looks));
    if (!list.open()) {
        std::fprintf(stderr, "gpsum: %s: %s\n", shown_name(opts.files_from).c_str(), std::strerror(list.error()));
        return usage_status;
    }
    unsigned long limit = open_file_limit();
    unsigned jobs = pool_size(opts.jobs, limit);
    if (opts.jobs != 0 && jobs < opts.jobs)
        std::fprintf(stderr, "gpsum: %u jobs lowered to %u: at most %lu open files\n", opts.jobs, jobs, limit);
    // Every thread holds the interrupting signals, which the watch takes: on
    // one, no folder is started, and the batch ends once the runs under way
    // have and their reports are out.  The signal takes effect as the watch
    // ends, after the batch's last lines.
    interrupt_watch interrupts;
    batch_totals totals = run_batch(list, opts, jobs, opts.what == mode::check ? check_folder : run_folder, printer,
                                    interrupts);
    bool interrupted = interrupts.requested();
    bool check = opts.what == mode::check;
    int status = check ? (totals.failed != 0 ? 1 : 0) : totals.highest_status;
    bool list_failed = list.error() != 0;
    if (list_failed) {
        std::fprintf(stderr, "gpsum: %s: %s\n", shown_name(opts.files_from).c_str(), std::strerror(list.error()));
        if (status == 0) status = 1;
    }
    if (opts.json && !opts.status_only && totals.report_error == 0)
        std::fputs(summary_record(totals, check, list_failed, interrupted).c_str(), stdout);
    if (std::fflush(stdout) != 0 && totals.report_error == 0) totals.report_error = errno;
    if (totals.report_error != 0) {
        std::fprintf(stderr, "gpsum: write error: %s\n", std::strerror(totals.report_error));
        return status == 0 ? 1 : status;
    }
    // A check of nothing proves nothing.
    if (check && no_folders(totals) && status == 0) status = 1;
    if (!opts.status_only) {
        std::string last = summary_lines(totals, check, list_failed || interrupted);
        // A run of one folder is the bare run's in that folder: it ends as
        // that one does.
        bool many = opts.recursive || !opts.files_from.empty() || opts.folders.size() > 1;
        if (interrupted) last += interrupted_line(totals);
        else if (check || many) last += closing_line(totals, check, list_failed);
        std::fputs(last.c_str(), stderr);
    }
    // A summary that could not be written is a report lost too.
    return std::ferror(stderr) && status == 0 ? 1 : status;
}

// Standard output written out; false, with the write error said, when any
// of it could not be.
bool flushed_or_write_error() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "gpsum: write error: %s\n", std::strerror(error));
    return false;
}

// One folder explained: its lines out, and the run's status.
int explain(const options& opts, const report_printer& printer) {
    std::string folder = opts.folders.empty() ? "." : opts.folders[0];
    // An archive, or a folder in one: a path that is no folder, a leading
    // part of which is an archive.
    argument_look look = look_at(folder);
    bool in_archive = look.kind == argument_kind::archive || look.kind == argument_kind::in_archive;
    if (in_archive && !archives_built_in()) return usage_error("this build reads no archives");
    folder_record record;
    if (in_archive) {
        std::string usage;
        record = explain_in_archive(look.archive, look.inner, look.kind == argument_kind::in_archive, usage);
        if (!usage.empty()) return usage_error(usage);
    } else if (look.kind == argument_kind::plain_file || look.kind == argument_kind::unreadable_file) {
        record = not_an_archive(folder, look.error);
        record.kind = record_kind::explain;
    } else {
        record = explain_folder(folder, opts.follow_symlinks);
    }
    folder_report r = printer.print(record);
    if (!r.err.empty()) std::fputs(r.err.c_str(), stderr);
    std::fwrite(r.out.data(), 1, r.out.size(), stdout);
    if (!flushed_or_write_error()) return r.status == 0 ? 1 : r.status;
    return r.status;
}

int command_line(int argc, char** argv, bool both_forms) {
    parsed p = parse_options(argc, argv);
    if (!p.ok) return usage_error(p.error);
    options& opts = p.opts;
    switch (opts.what) {
    case mode::help: std::fputs(usage_text, stdout); return flushed_or_write_error() ? 0 : 1;
    case mode::version:
        std::printf("gpsum %s%s%s\nfeatures: %s\n", GPSUM_VERSION, GPSUM_REVISION[0] != '\0' ? " " : "", GPSUM_REVISION,
                    archive_features());
        return flushed_or_write_error() ? 0 : 1;
    case mode::run:
    case mode::check:
    case mode::explain: break;
    }
    opts.folders = expand_folder_patterns(opts.folders);
    if (opts.what == mode::explain && opts.folders.size() > 1) return usage_error("explain takes one folder");
    ignore_write_signals();
    guard_standard_streams();
    if (!fp_install()) {
        std::fprintf(stderr, "gpsum: cannot install the floating-point fault handler\n");
        return 1;
    }
    std::unique_ptr<report_printer> printer = make_printer({opts.json, opts.quiet, opts.status_only, both_forms});
    if (opts.what == mode::explain) return explain(opts, *printer);
    return batch(opts, *printer);
}

}  // namespace

int command_line(int argc, char** argv) { return command_line(argc, argv, false); }

int command_line_both_forms(int argc, char** argv) { return command_line(argc, argv, true); }

}  // namespace gpsum::cli
