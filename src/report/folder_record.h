// What one folder gave in a mode: filled by the run and the mode, and
// turned into lines by a printer (report_printer.h).
#pragma once

#include "report/diagnosis.h"
#include "report/explain_facts.h"

#include <cstdint>
#include <string>

namespace gpsum::cli {

enum class record_kind {
    run,
    check,
    explain,
    list_problem,  // an entry of a list that names no folder; folder is the list's name
    inventory,     // a folder's digests for an inventory line
};

// What a folder came to, by kind: a check's or a run's summary counts the
// kinds and JSON names them ("verdict").  A check is OK for ok, stops and
// no_output_ignored, and for stops_unverified unless --strict.
enum class outcome_kind {
    ok,                 // check: the file holds what the run gives
    stops,              // the run stops: no result (in check, no failure)
    mismatch,           // check: izvads.txt holds other bytes
    no_output,          // check: no izvads.txt
    output_unreadable,  // check: izvads.txt could not be read
    input_unreadable,   // ievads.txt could not be opened or read in full, or was refused
    ambiguous,          // several entries match a name ignoring case
    not_a_folder,       // the folder could not be entered
    not_written,        // run: the result did not reach izvads.txt in full
    bad_entry,          // an entry of a list that names no folder
    stops_unverified,   // check: the run stops and leaves an izvads.txt whose bytes prove nothing
    no_output_ignored,  // check --ignore-missing: no izvads.txt, counted apart
    archive_cut,        // check: the damage that ended its archive came before the folder was whole
    not_found,          // check --inventory: a folder the inventory lists is not there
    changed,            // check --inventory: ievads.txt or izvads.txt is not what it lists
    unlisted,           // check --inventory: a folder found that it does not list
};
inline constexpr int outcome_kinds = 16;
static_assert(outcome_kinds == static_cast<int>(outcome_kind::unlisted) + 1);

// A record of an archive itself, not of a folder: the damage that ended
// it, or an archive a walk met and did not enter.  Counted apart from the
// folders.
enum class archive_note { none, damaged, passed_over };

// What a check counts as passing: --strict fails a stop that leaves an
// izvads.txt, --ignore-missing passes a folder without one.
struct check_policy {
    bool strict = false;
    bool ignore_missing = false;
};

// The JSON name of a kind: "ok", "stops", "mismatch", ...
const char* kind_name(outcome_kind kind);

struct folder_record {
    record_kind kind = record_kind::run;
    std::string folder;
    // A folder of an archive: the archive as named, and the folder's path
    // in it ("" for its top).
    bool in_archive = false;
    std::string archive;
    std::string inner;
    bool entered = true;  // false: the folder could not be entered; reason says why
    archive_note about_archive = archive_note::none;
    std::string damage;                // damaged: the reader's words ("truncated at byte 8804")
    std::uint64_t folders_before = 0;  // damaged: the folders found before it, each reported
    int entry_error = 0;               // then the host's error, when it gave one
    // A check of a list whose files are taken at their turn (see
    // folder_list::files_at_their_turn): the entry names a regular file,
    // whose records the list gives; nothing else of this record counts.
    bool names_file = false;
    outcome_kind came_to = outcome_kind::ok;
    int run_status = 0;  // the run's own status
    bool has_result = false;
    std::string result;   // the result's text, when the run made one
    int fault_index = 0;  // the stop's, as error_stop.h numbers faults; 0: no stop
    std::string reason;   // why the status is not 0 (or a check failed), or empty
    std::string input_name;
    std::string output_name;

    // A check: what the run gives, what the file holds.
    bool expected_known = false;
    std::string expected;
    bool found_known = false;  // izvads.txt is there and was read
    // Why izvads.txt, there, could not be read: it is a directory, or the
    // DOS error of the call that failed (error_ambiguous_name: found_matches
    // names the entries that match it); 0 when it was read or is not there.
    bool found_directory = false;
    int found_error = 0;
    std::string found_matches;
    // --strict: a stop that leaves an izvads.txt FAILS.
    bool unverified_fails = false;
    // The check failed for that alone: the run went as it should, and what
    // it gives is shown beside the problem.
    bool failed_on_output = false;
    std::string found;  // its first bytes, enough to tell any result apart
    std::int64_t found_size = 0;
    // A mismatch: why the bytes differ, where an explanation fits them.
    diagnosis diagnosed = diagnosis::none;
    diagnosis diagnosis_shown() const { return came_to == outcome_kind::mismatch ? diagnosed : diagnosis::none; }

    // An inventory's digests (inventory, and check --inventory): the
    // SHA-256 of ievads.txt and of izvads.txt in hex, empty for a file that
    // is not there; digest_problem says why one could not be made.
    bool digested = false;
    std::string input_digest;
    std::string output_digest;
    std::string digest_problem;
    bool digest_failed_on_output = false;  // the problem is izvads.txt's

    // An explanation: what the run went through, for explain_lines.h to word.
    explain_facts explained;
    std::string standard_error;  // a stop's lines, as they are
    bool stopped() const { return fault_index != 0; }
    // Whether a report shows the result: not after a stop or where the run
    // made none, nor for a check whose input was not read, which compares
    // nothing, whatever a run of the folder would write.
    bool shows_result() const {
        return has_result && (kind != record_kind::check || came_to != outcome_kind::input_unreadable);
    }
    bool found_unreadable() const { return found_directory || found_error != 0; }
    // The folder's exit status: a check's 0 when OK, 1 when FAILED; else the
    // run's.
    int status() const {
        if (kind == record_kind::inventory) return digested ? 0 : 1;
        if (kind != record_kind::check) return run_status;
        switch (came_to) {
        case outcome_kind::ok:
        case outcome_kind::stops:
        case outcome_kind::no_output_ignored: return 0;
        case outcome_kind::stops_unverified: return unverified_fails ? 1 : 0;
        default: return 1;
        }
    }
};

// A check's record as the policy counts it.
void apply_policy(folder_record& r, check_policy policy);

}  // namespace gpsum::cli
