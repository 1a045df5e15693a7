/*
 * Turns the program's arguments into an exit status. Options are parsed first; help and version
 * are answered at once, explain treats a single folder, and run, check and inventory share batch.
 * There the work for one folder is chosen, the folder list and that work go to run_batch, and the
 * totals that come back become the status and the closing lines. Reports go to standard output and
 * messages to standard error. Standard output is flushed before the status is settled, because a
 * report that could not be written changes it.
 */
#include "cli/command_line.h"

#include "discovery/archive_folders.h"
#include "discovery/argument_look.h"
#include "platform/archive_sniff.h"
#include "cli/batch.h"
#include "report/batch_summary.h"
#include "jobs/explain.h"
#include "jobs/inventory_check.h"
#include "discovery/folder_list.h"
#include "cli/options.h"
#include "report/inventory_format.h"
#include "report/report_printer.h"
#include "jobs/file_digest.h"
#include "report/text_forms.h"
#include "platform/archive_reader.h"
#include "platform/folder_arguments.h"
#include "platform/interrupts.h"
#include "platform/list_source.h"
#include "platform/process.h"
#include "platform/sha256.h"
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

// Returned for bad arguments, and also when the inventory cannot be read or the folder list cannot
// be opened: in each case no folder has been worked on.
constexpr int usage_status = 2;

// A reader of the output that has gone ends gpsum without a word, with the
// status a shell shows for a tool that a closed pipe ended: 128 + SIGPIPE
// (13 on every POSIX host).
constexpr int broken_pipe_status = 128 + 13;

// The statuses listed here are the ones batch, explain, write_failure and usage_error return, so a
// change to any of them has to be made in this text too.
const char usage_text[] =
    "Usage: gpsum\n"
    "  or:  gpsum run [OPTION]... [FOLDER]...\n"
    "  or:  gpsum check [OPTION]... [FOLDER]...\n"
    "  or:  gpsum explain [--json] [--as=VARIANT] [FOLDER]\n"
    "  or:  gpsum inventory [OPTION]... [FOLDER]...\n"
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
    "  inventory write, for each FOLDER, the SHA-256 of its ievads.txt and\n"
    "            izvads.txt ('-' for none) and its name, one line each, for a\n"
    "            later check --inventory\n"
    "\n"
    "check and explain also take an archive where they take a FOLDER: a zip, a\n"
    "tar (plain, .gz, .bz2, .xz or .zst) or a 7z, known by its content, is read\n"
    "as the folder it would unpack to, and ARCHIVE/PATH names a folder in it.\n"
    "run refuses archives: it would write into them.\n"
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
    "      --archives        check -r: check the archives the walk meets (else\n"
    "                        each is named and counted, not entered)\n"
    "      --inventory=FILE  check: also fail a folder FILE lists that is not\n"
    "                        found, a file changed since FILE was written, and a\n"
    "                        folder FILE does not list; with no FOLDER, check the\n"
    "                        folders FILE lists\n"
    "      --strict          check: a stop that leaves an izvads.txt FAILS\n"
    "      --ignore-missing  check: a folder without izvads.txt is IGNORED, not FAILED\n"
    "      --as=VARIANT      explain: the run as another build made it: precision_53\n"
    "                        or precision_24 (every operation rounded to 53 or 24\n"
    "                        bits), or extended_powers (jauda and kvadr kept\n"
    "                        extended), the variants a check's diagnosis names\n"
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
    "  explain:     0  the run ends normally (explain writes nothing)\n"
    "               1  an input not opened or not read in full, no such folder\n"
    "                  or archive, or the report not written in full\n"
    "               3  an arithmetic fault stops the run\n"
    "  inventory:   0  every folder's files read in full, 1 otherwise\n"
    "  all modes:   2  a usage error\n"
    "             141  the reader of standard output has gone (128 + SIGPIPE);\n"
    "                  nothing is said\n"
    "\n"
    "Example: gpsum check -r archive\n";

// Said after the help by a build without the digests' library.
const char no_inventories_text[] = "This build makes no inventories: inventory and --inventory are refused.\n";

// Returns the status as well as printing, so that a caller can end with it in one statement. The
// message comes without "gpsum: " and without a line feed.
int usage_error(const std::string& message) {
    std::fprintf(stderr, "gpsum: %s\nTry 'gpsum --help'.\n", message.c_str());
    return usage_status;
}

// A name as messages show it. Whether line_name had to escape something is of no use to the
// callers here, so that answer is dropped.
std::string shown_name(const std::string& name) {
    bool escaped = false;
    return line_name(name, escaped);
}

// An archive named where it cannot be taken: run writes, and a build
// without the readers reads none.  Looked at before anything is touched,
// each named path once; the list takes these looks on.
std::string archive_refused(const options& opts, const std::vector<argument_look>& looks) {
    // Run is tested first, so it gives its own reason even in a build that could not read the
    // archive anyway. Entries of --files-from have no look here and are not judged by this loop.
    for (const argument_look& look : looks) {
        if (look.kind != argument_kind::archive && look.kind != argument_kind::in_archive) continue;
        if (opts.what == mode::run)
            return "run writes izvads.txt files and cannot write into " + shown_name(look.archive) +
                   "; unpack it, or use check";
        if (!archives_built_in()) return "this build reads no archives";
    }
    // Empty means nothing is refused; batch takes any other text as a usage error.
    return {};
}

// The status after a report could not be written: 1 at least, the error
// said; a reader that has gone, quietly, as the coreutils tools end.
int write_failure(int error, int status) {
    // A write gets as far as EPIPE only while SIGPIPE does not end the process first. This status
    // replaces the one the folders earned, whatever it was.
    if (error == EPIPE) return broken_pipe_status;
    std::fprintf(stderr, "gpsum: write error: %s\n", std::strerror(error));
    // Only a 0 is raised: a run that already stands at 3 for an arithmetic fault stays 3.
    return status == 0 ? 1 : status;
}

// The inventory of check --inventory, read; false, said, when it cannot be.
bool read_inventory(const std::string& path, inventory& listed) {
    bool standard_input = path == "-";
    // Standard input is not opened here and so is not closed below. Binary mode keeps the bytes as
    // they are on hosts that translate line ends in text mode.
    std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    std::string error;
    // A file that did not open is never handed to listed.read; its message is then made on the
    // next line, while a failed read fills error itself.
    bool read = file != nullptr && listed.read(file, shown_name(path), error);
    if (file == nullptr) error = shown_name(path) + ": " + std::strerror(errno);
    if (file != nullptr && !standard_input) std::fclose(file);
    if (!read) std::fprintf(stderr, "gpsum: %s\n", error.c_str());
    return read;
}

// Takes its options by value because the folders may be replaced by those of the inventory. The
// steps that can end in a usage error come before the first folder is started.
int batch(options opts, const report_printer& printer) {
    inventory listed;
    bool judged = !opts.inventory.empty();
    if (judged && !read_inventory(opts.inventory, listed)) return usage_status;
    // The roots a listed folder is looked for under; none: every listed
    // folder is to be met.
    std::vector<std::string> roots = opts.files_from.empty() ? opts.folders : std::vector<std::string>();
    // Has to follow the copy into roots. With an inventory listing a and b and no FOLDER given,
    // the folders become a and b while roots stays empty; taken later, roots would hold a and b
    // themselves.
    if (judged && opts.folders.empty() && opts.files_from.empty()) opts.folders = listed.folders();
    // One look for each name, in the same order; whatever is added to named below needs its look
    // added too.
    std::vector<argument_look> looks;
    for (const std::string& named : opts.folders) looks.push_back(look_at(named));
    if (std::string refused = archive_refused(opts, looks); !refused.empty()) return usage_error(refused);
    std::vector<std::string> named = opts.folders;
    // The current folder is the default only when nothing else names folders. With --inventory the
    // list may be empty, and the check then ends as one that met no folder instead of turning to
    // the current one.
    if (named.empty() && opts.files_from.empty() && !judged) {
        named.push_back(".");
        looks.push_back(look_at("."));
    }
    folder_list list(std::move(named), opts.files_from, opts.null_separated);
    list.walk_each(opts.recursive);
    list.read_archives(opts.what != mode::run);
    list.archives_met(opts.what == mode::check, opts.archives);
    list.named_looks(std::move(looks));
    // A list that cannot be opened ends here with status 2. One that fails later, while being
    // read, is handled after the batch, when folders may already have been reported.
    if (!list.open()) {
        std::fprintf(stderr, "gpsum: %s: %s\n", shown_name(opts.files_from).c_str(), std::strerror(list.error()));
        return usage_status;
    }
    unsigned long limit = open_file_limit();
    unsigned jobs = pool_size(opts.jobs, limit);
    // Only a number the user asked for is worth a message; with 0 the size of the pool was left to
    // pool_size.
    if (opts.jobs != 0 && jobs < opts.jobs)
        std::fprintf(stderr, "gpsum: %u jobs lowered to %u: at most %lu open files\n", opts.jobs, jobs, limit);
    // Stays as it is for run; explain never comes here, so the branches below cover the other two
    // modes.
    folder_work work = run_folder;
    closing_records closing;
    if (opts.what == mode::inventory) {
        work = inventory_folder;
        // Written before the workers start, so that it stands above every record.
        if (!opts.status_only) std::fputs(inventory_heading, stdout);
    } else if (judged) {
        // The workers share the one inventory through this reference, so judge is called from
        // several threads. It sees the record before the printer does, and what it changes in the
        // record is what gets reported.
        work = [&listed](const list_entry& e, const dos::folder_rules& rules) {
            folder_record r = check_folder(e, rules, digest_folder);
            listed.judge(r);
            return r;
        };
        // Called by run_batch once the folders are done, when each one met has been through judge.
        // The references to listed and roots hold because run_batch returns before batch does.
        closing = [&] { return listed.not_met(roots, opts.recursive); };
    } else if (opts.what == mode::check) {
        // check_folder is overloaded, and std::function cannot choose between overloads by name;
        // the cast picks the form without a digest function.
        work = static_cast<folder_record (*)(const list_entry&, const dos::folder_rules&)>(check_folder);
    }
    // Every thread holds the interrupting signals, which the watch takes: on
    // one, no folder is started, and the batch ends once the runs under way
    // have and their reports are out.  The signal takes effect as the watch
    // ends, after the batch's last lines.
    interrupt_watch interrupts;
    batch_totals totals = run_batch(list, opts, jobs, work, printer, interrupts, closing);
    // Read once, so that the JSON summary and the closing lines agree even if a signal arrives
    // between them.
    bool interrupted = interrupts.requested();
    bool check = opts.what == mode::check;
    // Check and inventory know only 0 and 1, by the count of failures. Run passes on the highest
    // status, so a 3 among many folders is not flattened to 1.
    int status = check || opts.what == mode::inventory ? (totals.failed != 0 ? 1 : 0) : totals.highest_status;
    bool list_failed = list.error() != 0;
    if (list_failed) {
        std::fprintf(stderr, "gpsum: %s: %s\n", shown_name(opts.files_from).c_str(), std::strerror(list.error()));
        // Folders read before the error still count: a status of 3 stays, a 0 becomes 1.
        if (status == 0) status = 1;
    }
    // Goes out before the flush below, so that a failure to write it is caught there too.
    if (opts.json && !opts.status_only && totals.report_error == 0)
        std::fputs(summary_record(totals, check, list_failed, interrupted).c_str(), stdout);
    // An error met during the batch is kept over this one, being the first cause.
    if (std::fflush(stdout) != 0 && totals.report_error == 0) totals.report_error = errno;
    // Leaves before the closing lines, so a reader that has gone gets none of them on standard
    // error.
    if (totals.report_error != 0) return write_failure(totals.report_error, status);
    // A check of nothing proves nothing.
    if (check && no_folders(totals) && status == 0) status = 1;
    if (!opts.status_only) {
        // An interruption is passed like a failed list: both explain why no folder may have been
        // reached, and each has a line of its own.
        std::string last = summary_lines(totals, check, list_failed || interrupted);
        // A run of one folder is the bare run's in that folder: it ends as
        // that one does.
        bool many = opts.recursive || !opts.files_from.empty() || opts.folders.size() > 1;
        // The interruption's line takes the place of the closing one. Otherwise check always gets
        // a closing line, run only when it could cover several folders, and inventory none.
        if (interrupted) last += interrupted_line(totals);
        else if (check || (many && opts.what == mode::run)) last += closing_line(totals, check, list_failed);
        std::fputs(last.c_str(), stderr);
    }
    // A summary that could not be written is a report lost too.
    return std::ferror(stderr) && status == 0 ? 1 : status;
}

// Standard output written out: the status; else that of write_failure.
int flushed(int status) {
    // The error flag is looked at as well, since a write that failed earlier need not make this
    // last flush fail.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    return write_failure(errno != 0 ? errno : EIO, status);
}

// One folder explained: its lines out, and the run's status.
int explain(const options& opts, const report_printer& printer) {
    // command_line has already refused more than one folder.
    std::string folder = opts.folders.empty() ? "." : opts.folders[0];
    // An archive, or a folder in one: a path that is no folder, a leading
    // part of which is an archive.
    argument_look look = look_at(folder);
    bool in_archive = look.kind == argument_kind::archive || look.kind == argument_kind::in_archive;
    if (in_archive && !archives_built_in()) return usage_error("this build reads no archives");
    folder_record record;
    if (in_archive) {
        std::string usage;
        // The third argument tells whether a path inside the archive was named. When usage comes
        // back filled, the arguments were at fault, and the record is dropped for a usage error.
        record = explain_in_archive(look.archive, look.inner, look.kind == argument_kind::in_archive, usage, opts.as);
        if (!usage.empty()) return usage_error(usage);
    } else if (look.kind == argument_kind::plain_file || look.kind == argument_kind::unreadable_file) {
        record = not_an_archive(folder, look.error);
        // Marks the record as explain's, the mode the printer is to report it under.
        record.kind = record_kind::explain;
    } else {
        record = explain_folder(folder, opts.follow_symlinks, opts.as);
    }
    folder_report r = printer.print(record);
    if (!r.err.empty()) std::fputs(r.err.c_str(), stderr);
    // Written by length, so a NUL byte in the report would not cut it short.
    std::fwrite(r.out.data(), 1, r.out.size(), stdout);
    return flushed(r.status);
}

int command_line(int argc, char** argv, bool both_forms) {
    parsed p = parse_options(argc, argv);
    if (!p.ok) return usage_error(p.error);
    options& opts = p.opts;
    switch (opts.what) {
    case mode::help:
        std::fputs(usage_text, stdout);
        if (!digests_built_in()) std::fputs(no_inventories_text, stdout);
        return flushed(0);
    case mode::version:
        std::printf("gpsum %s%s%s\nfeatures: %s\n", GPSUM_VERSION, GPSUM_REVISION[0] != '\0' ? " " : "", GPSUM_REVISION,
                    archive_features());
        return flushed(0);
    // Every mode is named and there is no default, so a compiler can warn when a new one is left
    // out.
    case mode::run:
    case mode::check:
    case mode::explain:
    case mode::inventory: break;
    }
    // Asked before any inventory or folder is opened; both the mode and the option depend on
    // digests.
    if ((opts.what == mode::inventory || !opts.inventory.empty()) && !digests_built_in())
        return usage_error("this build makes no inventories");
    opts.folders = expand_folder_patterns(opts.folders);
    // Counted after the patterns are expanded: a single pattern that matches two folders is
    // refused as well.
    if (opts.what == mode::explain && opts.folders.size() > 1) return usage_error("explain takes one folder");
    ignore_write_signals();
    guard_standard_streams();
    // Has to succeed before any folder is computed, for explain as much as for batch; without the
    // handler no run is attempted.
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

// The same path as command_line; the flag matters only to make_printer.
int command_line_both_forms(int argc, char** argv) { return command_line(argc, argv, true); }

}  // namespace gpsum::cli
