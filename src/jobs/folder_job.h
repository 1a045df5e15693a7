// One folder of a batch: its run or its check, as a record for a printer.
#pragma once

#include "jobs/check_run.h"
#include "jobs/folder_entry.h"
#include "report/folder_record.h"
#include "numfiles/name_lookup.h"
#include "platform/dos_files.h"
#include "progression/run.h"

#include <string>

namespace gpsum::cli {

// How a batch meets its folders: confined to each, following symbolic
// links to regular files or not, replacing izvads.txt through a renamed
// temporary or not; watch, when set, is the batch's interrupt watch.
dos::folder_rules batch_rules(bool follow_symlinks, bool replace, interrupt_watch* watch);

// A record of the kind for a folder, before anything is known of it.
folder_record new_record(record_kind kind, const std::string& folder);
// The record of a folder that could not be entered; error is the host's.
void folder_not_entered(folder_record& r, int error);

// A run whose input could not be opened or read for want of resources, or
// (confined) was no regular file, has no result: its services refused to
// write one.  Its outcome then says so, status 1, whatever the run made of
// the rest, and reason says why.
void apply_refusal(outcome& o, std::string& reason, name_lookup& names);
// The outcome of a run whose result was kept from izvads.txt: status 1, no
// result and no stop.
void withhold_result(outcome& o);

// Whether the run's ievads.txt was refused for being a directory: the
// services only say that the open was refused.
bool input_is_directory(const outcome& o, name_lookup& names);
// The reason of a run that did not end with status 0, with a directory
// named as such.
std::string reason_of(const outcome& o, name_lookup& names);

// The fields of a record that come from the run: the status, the result or
// the stop, the reason and the names used.
void record_run(folder_record& r, const outcome& o, const std::string& reason, const name_lookup& names);

// gpsum run on one folder: its bare run, as 'cd FOLDER && gpsum' would make
// it, under the batch's rules.  A folder a walk found is not listed again:
// the walk's read of it stands for the listing.
folder_record run_folder(const list_entry& entry, const dos::folder_rules& rules);
// The run of a check over names, through a capture of izvads.txt.
check_run run_for_check(name_lookup& names);
// The check's record from its run and the izvads.txt that names find; a
// mismatch is diagnosed, remaking the run under the variants only where
// the input can be read again whole (remakeable).
void finish_check(folder_record& r, const check_run& c, name_lookup& names, bool remakeable);

// The record of a folder of an archive (inner its path there, empty for the
// archive itself), and a check that failed for the archive's sake,
// whatever the run made.
// The name a folder of an archive is shown by: the archive, then its path
// there.
std::string archive_folder_name(const std::string& archive, const std::string& inner);
folder_record archive_record(record_kind kind, const std::string& archive, const std::string& inner);
void archive_failure(folder_record& r, const std::string& reason, outcome_kind kind);

// gpsum check on one folder: the run over a capture of izvads.txt, which
// writes nothing, and its result against the file's bytes.  A folder of an
// archive is checked over its held files the same way; an entry that comes
// with its record made (the archive's own) is that record.
folder_record check_folder(const list_entry& entry, const dos::folder_rules& rules);
// The same, with more done while the folder is open (an inventory's
// digests), over the names its check used.
using folder_extra = void (*)(const list_entry& entry, name_lookup& names, folder_record& r);
folder_record check_folder(const list_entry& entry, const dos::folder_rules& rules, folder_extra extra);

}  // namespace gpsum::cli
