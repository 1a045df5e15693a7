#include "jobs/folder_job.h"

#include "platform/archive_sniff.h"
#include "jobs/capture_files.h"
#include "jobs/held_folder_files.h"
#include "jobs/lost_input_guard.h"
#include "platform/folder_policy.h"
#include "report/report_printer.h"
#include "report/text_forms.h"
#include "platform/list_source.h"
#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gpsum::cli {

namespace {

// What the folder's izvads.txt (in whatever case) holds, if it has one.
struct found_output {
    bool present = false;
    // Why its bytes are not known, when present: a directory, or the DOS
    // error of the call that failed.
    bool directory = false;
    int error = dos::error_none;
    std::string name = output_name;
    std::string bytes;  // the first bytes, enough to tell any result apart
    std::int64_t size = 0;
    bool time_known = false;  // modified holds its modification time
    dos::file_time modified;

    bool unreadable() const { return directory || error != dos::error_none; }
};

// expected, when given, is what the run wrote: a file that holds just that
// is no mismatch, and its time is not asked for (a call on Windows).
found_output read_output(name_lookup& names, const std::string* expected) {
    found_output f;
    dos::result attributes = names.get_attributes(output_name);
    f.name = names.name_used(output_name);
    if (!attributes.ok()) {
        f.present = attributes.error != dos::error_file_not_found;
        if (f.present) f.error = attributes.error;
        return f;
    }
    f.present = true;
    if ((attributes.value & dos::attribute_directory) != 0) {
        f.directory = true;
        return f;
    }
    dos::result opened = names.open(f.name.c_str(), dos::access::read_only);
    if (!opened.ok()) {
        f.error = opened.error;
        return f;
    }
    auto handle = static_cast<std::int16_t>(opened.value);
    // A run writing the file holds it alone until its close.
    names.policy().lock_for_reading(handle);
    // Twice what is shown: enough to know whether there is more.
    char block[2 * shown_bytes];
    while (f.bytes.size() < sizeof block) {
        dos::result got = names.read(handle, block, static_cast<std::uint16_t>(sizeof block - f.bytes.size()));
        if (!got.ok()) {
            f.error = got.error;
            break;
        }
        if (got.value <= 0) break;
        f.bytes.append(block, static_cast<std::size_t>(got.value));
    }
    f.size = static_cast<std::int64_t>(f.bytes.size());
    if (f.bytes.size() > shown_bytes && !names.policy().length_of(handle, f.size)) {
        dos::result end = names.seek(handle, 0, dos::origin::end);
        if (end.ok()) f.size = end.value;
    }
    if (expected == nullptr || f.bytes != *expected) f.time_known = names.policy().modified_time(handle, f.modified);
    names.close(handle);
    return f;
}

// The run again under a variant, over the same names and captured as the
// check's own run is: nothing is written.  A run that finds the folder
// refused, or the input gone, makes nothing; so does one whose reads gave
// other bytes than the check's run read: the input was replaced or written
// meanwhile, and the bytes would explain a file from another input.
class variant_runs final : public variant_maker {
public:
    variant_runs(name_lookup& names, const read_digest& read) : names_(names), read_(read) {}

    bool remake(arithmetic_variant variant, std::string& bytes) override {
        class silent final : public run_observer {
        } none;
        capture_files capture(names_);
        outcome o = run(capture, none, variant);
        if (o.status != 0 || names_.policy().folder_refusal() != dos::error_none) return false;
        if (capture.input_read() != read_) return false;
        bytes = capture.captured();
        return true;
    }

private:
    name_lookup& names_;
    const read_digest& read_;
};

// Looked for only once the bytes differ: a match costs nothing more.  The
// variants are made only where the input can be read again whole.
diagnosis diagnosed(const check_run& c, const found_output& found, name_lookup& names, bool remakeable) {
    variant_runs variants(names, c.input_read);
    mismatch_facts facts;
    facts.maker = remakeable ? &variants : nullptr;
    facts.found = found.bytes;
    facts.found_size = found.size;
    facts.expected = c.captured;
    facts.value = c.o.value;
    facts.times_known = c.input_time_known && found.time_known;
    facts.input_newer = facts.times_known && found.modified < c.input_time;
    return diagnose(facts);
}

// The kind of a run that did not end with status 0.  A refused input
// comes first: the refusal took the place of whatever the run made.
outcome_kind failure_kind(const outcome& o, name_lookup& names) {
    if (names.policy().folder_refusal() != dos::error_none) return outcome_kind::input_unreadable;
    if (o.stop.fault_index != 0) return outcome_kind::stops;
    if (!names.ambiguity(input_name).empty() || o.output == output_fate::ambiguous) return outcome_kind::ambiguous;
    if (!o.input_seen.opened || o.input_seen.read_error) return outcome_kind::input_unreadable;
    return outcome_kind::not_written;
}

// Enters the folder of the entry; false, with the record made, when it
// cannot be, or is no longer the directory a walk found there.
bool entered(const list_entry& entry, const folder_files& ff, folder_record& r) {
    if (!ff.ok()) {
        folder_not_entered(r, ff.error());
        return false;
    }
    dos::file_identity id;
    if (entry.seen.identified && ff.identify(id) && (id.device != entry.seen.device || id.index != entry.seen.index)) {
        folder_not_entered(r, ENOENT);
        r.reason = replaced_reason;
        return false;
    }
    return true;
}

void seed_walked(const list_entry& entry, name_lookup& names) {
    if (entry.seen.walked) names.seed(entry.seen.matches);
}

}  // namespace

folder_record new_record(record_kind kind, const std::string& folder) {
    folder_record r;
    r.kind = kind;
    r.folder = folder;
    r.input_name = input_name;
    r.output_name = output_name;
    return r;
}

void folder_not_entered(folder_record& r, int error) {
    r.entered = false;
    r.entry_error = error;
    r.came_to = outcome_kind::not_a_folder;
    r.run_status = 1;
    r.reason = std::strerror(error);
}

void withhold_result(outcome& o) {
    o.status = 1;
    o.stop = stop_report{};
    o.text[0] = '\0';
    o.text_length = 0;
}

void apply_refusal(outcome& o, std::string& reason, name_lookup& names) {
    int refused = names.policy().folder_refusal();
    if (refused == dos::error_none) return;
    withhold_result(o);
    reason = file_error(names.name_used(input_name), refused);
}

bool input_is_directory(const outcome& o, name_lookup& names) {
    if (o.input_seen.opened || o.input_seen.open_error != dos::error_access_denied) return false;
    dos::result attributes = names.get_attributes(input_name);
    return attributes.ok() && (attributes.value & dos::attribute_directory) != 0;
}

std::string reason_of(const outcome& o, name_lookup& names) {
    return failure_reason(o, names, input_is_directory(o, names));
}

void record_run(folder_record& r, const outcome& o, const std::string& reason, const name_lookup& names) {
    r.run_status = o.status;
    r.fault_index = o.stop.fault_index;
    r.result.assign(o.text, o.text_length);
    r.has_result = !r.stopped() && o.text_length > 0;
    r.reason = reason;
    r.input_name = names.name_used(input_name);
    r.output_name = names.name_used(output_name);
}

dos::folder_rules batch_rules(bool follow_symlinks, bool replace, interrupt_watch* watch) {
    dos::folder_rules rules;
    rules.confined = true;
    rules.follow_symlinks = follow_symlinks;
    rules.replace = replace;
    rules.watch = watch;
    return rules;
}

folder_record run_folder(const list_entry& entry, const dos::folder_rules& rules) {
    folder_record r = new_record(record_kind::run, entry.folder);
    folder_files ff(entry.folder.c_str(), rules);
    if (!entered(entry, ff, r)) {
        // A listed archive: named on the command line, it is a usage error.
        std::string archive, inner;
        if (ff.error() == ENOTDIR && names_archive(entry.folder)) r.reason = archive_run_reason(true);
        else if (ff.error() == ENOTDIR && path_in_archive(entry.folder, archive, inner))
            r.reason = archive_run_reason(false);
        return r;
    }
    name_lookup names(ff.files());
    seed_walked(entry, names);
    lost_input_guard guarded(names, entry.seen.walked);
    outcome o = run(guarded);
    std::string reason;
    if (o.status != 0) reason = reason_of(o, names);
    apply_refusal(o, reason, names);
    // The input's own reason stands: the guard only kept izvads.txt.
    if (guarded.lost() != dos::error_none) withhold_result(o);
    record_run(r, o, reason, names);
    if (o.status != 0) r.came_to = failure_kind(o, names);
    return r;
}

check_run run_for_check(name_lookup& names) {
    check_run c;
    capture_files capture(names);
    c.o = run(capture);
    if (c.o.status != 0) c.reason = reason_of(c.o, names);
    apply_refusal(c.o, c.reason, names);
    // Taken before izvads.txt is read: that read is no input.
    c.refused = names.policy().folder_refusal() != dos::error_none;
    if (!c.refused) c.captured = capture.captured();
    c.input_read = capture.input_read();
    c.input_time_known = capture.input_time(c.input_time);
    return c;
}

void finish_check(folder_record& r, const check_run& c, name_lookup& names, bool remakeable) {
    const outcome& o = c.o;
    std::string reason = c.reason;
    bool refused = c.refused;
    if (!refused) r.expected = c.captured;
    found_output found = read_output(names, refused ? nullptr : &c.captured);
    record_run(r, o, reason, names);
    r.output_name = found.name;
    r.found_directory = found.directory;
    r.found_error = found.error;
    if (found.error == dos::error_ambiguous_name) r.found_matches = names.ambiguity(output_name);
    if (r.reason.empty() && r.found_unreadable()) r.reason = output_problem(r);
    r.expected_known = !r.stopped() && o.input_seen.opened && !r.expected.empty();
    r.found_known = found.present && !found.unreadable();
    r.found = found.bytes;
    r.found_size = found.size;
    r.failed_on_output = false;
    if (refused) {
        r.came_to = outcome_kind::input_unreadable;
    } else if (r.stopped()) {
        // The run leaves such a file as it was: its bytes prove nothing.
        r.came_to = found.present ? outcome_kind::stops_unverified : outcome_kind::stops;
    } else if (!o.input_seen.opened || o.input_seen.read_error || o.setup_failed) {
        r.came_to = names.ambiguity(input_name).empty() ? outcome_kind::input_unreadable : outcome_kind::ambiguous;
    } else if (!found.present) {
        r.came_to = outcome_kind::no_output;
    } else if (found.unreadable()) {
        r.failed_on_output = true;
        r.came_to = found.error == dos::error_ambiguous_name ? outcome_kind::ambiguous
                                                             : outcome_kind::output_unreadable;
    } else if (found.bytes == r.expected) {
        r.came_to = outcome_kind::ok;
    } else {
        r.came_to = outcome_kind::mismatch;
        r.diagnosed = diagnosed(c, found, names, remakeable);
    }
}

namespace {

// A check of a folder held from an archive: as on disk, over its held
// files, with the names seeded from its entries; then what the archive
// could not give fails it: the input it was reading, the izvads.txt, a
// header of the folder, the end of an archive it was not whole before, or
// what fails every folder of the archive.  Where that is the damage that
// ended the archive, the folder was cut by it (archive_cut).
folder_record check_held(const list_entry& entry, folder_extra extra) {
    const held_folder& folder = *entry.held;
    folder_record r = archive_record(record_kind::check, folder.archive, folder.inner);
    std::vector<std::string> matches;
    bool read_badly = false;
    for (const held_file& f : folder.files) {
        matches.push_back(f.name);
        read_badly = read_badly || !f.problem.empty();
    }
    held_folder_files files(folder.files);
    name_lookup names(files);
    names.seed(matches);
    auto held_as = [&](const std::string& name) -> const held_file* {
        for (const held_file& f : folder.files)
            if (f.name == name) return &f;
        return nullptr;
    };
    auto cut_or = [&](const std::string& problem, outcome_kind kind) {
        return !folder.ended_by.empty() && problem == folder.ended_by ? outcome_kind::archive_cut : kind;
    };
    dos::result input = names.get_attributes(input_name);
    const held_file* in = input.ok() ? held_as(names.name_used(input_name)) : nullptr;
    bool in_read = in != nullptr && in->type == archive_entry_type::regular;
    // An input streamed past what is held cannot be read again.
    bool remakeable = in == nullptr || (in->problem.empty() && in->bytes.size() == static_cast<std::size_t>(in->size));
    if (in_read && in->run) finish_check(r, in->run->of(*in), names, remakeable);
    else finish_check(r, run_for_check(names), names, remakeable);
    const held_file* out = held_as(names.name_used(output_name));
    if (in_read && !in->problem.empty()) {
        r.run_status = 1;
        r.has_result = false;
        r.expected_known = false;
        archive_failure(r, "archive: " + in->problem, cut_or(in->problem, outcome_kind::input_unreadable));
    } else if (out != nullptr && out->type == archive_entry_type::regular && !out->problem.empty()) {
        r.found_known = false;
        archive_failure(r, "archive: " + out->problem, cut_or(out->problem, outcome_kind::output_unreadable));
    } else if (!folder.damage.empty()) {
        archive_failure(r, "archive: " + folder.damage, outcome_kind::input_unreadable);
    } else if (!folder.ended_by.empty() && !held_whole(folder) && !read_badly) {
        archive_failure(r, "archive: " + folder.ended_by, outcome_kind::archive_cut);
    } else if (!folder.whole_archive.empty()) {
        archive_failure(r, folder.whole_archive, outcome_kind::input_unreadable);
    }
    if (extra != nullptr) extra(entry, names, r);
    return r;
}

}  // namespace

input_run::input_run(check_run made) {
    std::call_once(once_, [&] { result_ = std::move(made); });
}

const check_run& input_run::of(const held_file& file) {
    std::call_once(once_, [&] {
        std::vector<held_file> alone{file};
        held_folder_files files(alone);
        name_lookup names(files);
        result_ = run_for_check(names);
    });
    return result_;
}

std::string archive_folder_name(const std::string& archive, const std::string& inner) {
    if (inner.empty()) return archive;
    if (!archive.empty() && archive.back() == '/') return archive + inner;
    return archive + '/' + inner;
}

folder_record archive_record(record_kind kind, const std::string& archive, const std::string& inner) {
    folder_record r = new_record(kind, archive_folder_name(archive, inner));
    r.in_archive = true;
    r.archive = archive;
    r.inner = inner;
    return r;
}

void archive_failure(folder_record& r, const std::string& reason, outcome_kind kind) {
    r.failed_on_output = false;
    r.reason = reason;
    r.came_to = kind;
    // An input the archive cannot vouch for is refused: what the run made
    // of its bytes is no result, and the record says the input was not read.
    if (kind == outcome_kind::input_unreadable) {
        r.run_status = 1;
        r.has_result = false;
        r.expected_known = false;
        r.fault_index = 0;
        r.standard_error.clear();
    }
}

folder_record check_folder(const list_entry& entry, const dos::folder_rules& rules) {
    return check_folder(entry, rules, nullptr);
}

folder_record check_folder(const list_entry& entry, const dos::folder_rules& rules, folder_extra extra) {
    if (entry.held) return check_held(entry, extra);
    if (entry.made) return *entry.made;
    folder_record r = new_record(record_kind::check, entry.folder);
    folder_files ff(entry.folder.c_str(), rules);
    if (!entered(entry, ff, r)) {
        // Looked at only now that it is no folder: the list did not.
        // A path through an archive cannot be entered for a part of it
        // that is no directory.
        std::string archive, inner;
        r.names_file = entry.unlooked && (names_regular_file(entry.folder.c_str()) ||
                                          (ff.error() == ENOTDIR && path_in_archive(entry.folder, archive, inner)));
        return r;
    }
    name_lookup names(ff.files());
    seed_walked(entry, names);
    finish_check(r, run_for_check(names), names, true);
    if (extra != nullptr) extra(entry, names, r);
    return r;
}

}  // namespace gpsum::cli
