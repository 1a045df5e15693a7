/*
 * Runs or checks one folder and words the report, leaving the printing to the caller. Both ways
 * open the folder, run it, find a reason for a bad status and then let a refusal by the folder's
 * services override the outcome. A run writes its result through those services; a check captures
 * it instead and compares it with the bytes izvads.txt holds. The order matters: the reason is
 * looked up before the refusal is applied, and the captured result is taken before the output file
 * is read.
 */
#include "cli/folder_job.h"

#include "cli/capture_files.h"
#include "cli/text_forms.h"
#include "numfiles/folder_names.h"
#include "platform/process.h"
#include "progression/run.h"

#include <algorithm>
#include <cstring>

namespace gpsum::cli {

namespace {

// The reason, with a directory named as such: the services only say that
// the open was refused.
std::string reason_of(const outcome& o, dos::file_services& files) {
    // Asks for the attributes only when the refused open is the sole trouble; an ambiguous name, a
    // stop or a failed setup has its own reason, which failure_reason gives.
    if (!o.input_opened && o.input_candidates.empty() && o.stop.fault_index == 0 && !o.setup_failed &&
        o.input_error == dos::error_access_denied) {
        dos::result attributes = files.get_attributes(o.input_name.c_str());
        if (attributes.ok() && (attributes.value & dos::attribute_directory) != 0)
            return o.input_name + ": Is a directory";
    }
    return failure_reason(o);
}

// Presence is passed apart from the text, so that an empty izvads.txt is reported as an empty
// string and a missing one as null.
std::string json_or_null(bool present, std::string_view text) {
    return present ? json_string(text) : "null";
}

void add_text_line(std::string& to, const std::string& folder, const std::string& rest) {
    bool escaped = false;
    std::string name = line_name(folder, escaped);
    // The backslash in front tells whoever reads the line that the name after it is in escaped
    // form and not literal.
    if (escaped) to += '\\';
    to += name;
    to += rest;
    to += '\n';
}

// The common fields of a JSON line.
std::string json_common(const std::string& folder, const outcome& o, const std::string& reason) {
    bool stopped = o.stop.fault_index != 0;
    // The object is left open: each caller adds its own fields, if it has some, and then the
    // closing brace and line end.
    std::string line = "{\"folder\":" + json_string(folder);
    line += ",\"status\":" + std::to_string(o.status);
    line += ",\"result\":" + json_or_null(!stopped && o.text_length > 0, o.text);
    line += ",\"fault\":" + json_or_null(stopped, stopped ? o.stop.message() : "");
    line += ",\"reason\":" + json_or_null(!reason.empty(), reason);
    line += ",\"input\":" + json_string(o.input_name);
    line += ",\"output\":" + json_string(o.output_name);
    return line;
}

// The outcome for a folder that could not be opened, where no run took place. Both callers pass 0
// and take the reason from ff.error(), which is an errno value and not one of the services' codes.
outcome folder_missing(int error) {
    outcome o;
    o.status = 1;
    o.input_opened = false;
    o.input_error = error;
    return o;
}

// What the folder's izvads.txt (in whatever case) holds, if it has one.
struct found_output {
    // Three states: not present; present with a problem, when bytes and size are not to be relied
    // on; and present with no problem, when they are known.
    bool present = false;
    std::string problem;  // why its bytes are not known, when present
    std::string name = output_name;
    std::string bytes;    // the first bytes, enough to tell any result apart
    std::int64_t size = 0;
};

// A result has fewer than 32 characters; what is shown of a file is cut there.
constexpr std::size_t shown_bytes = 32;

// Tries the exact name first and looks for another case only when that is not found, so an exact
// match wins over its variants. Trouble is returned in problem, for the caller to word.
found_output read_output(dos::file_services& files) {
    found_output f;
    dos::result attributes = files.get_attributes(output_name);
    if (!attributes.ok() && attributes.error == dos::error_file_not_found) {
        folder_names names(files);
        const folder_names::found& other = names.other_case(output_name);
        if (other.kind == folder_names::match::several) {
            f.present = true;
            f.problem = std::string(output_name) + " is ambiguous: " + other.candidates;
            return f;
        }
        if (other.kind != folder_names::match::one) return f;
        f.name = other.name;
        // Asked again under the name that was found, so the tests below serve both ways of getting
        // here.
        attributes = files.get_attributes(f.name.c_str());
    }
    if (!attributes.ok()) {
        // Not found can only come from the second lookup here, when the file went away after its
        // name was seen; that counts as no output file.
        if (attributes.error != dos::error_file_not_found) {
            f.present = true;
            f.problem = file_error(f.name, attributes.error);
        }
        return f;
    }
    f.present = true;
    if ((attributes.value & dos::attribute_directory) != 0) {
        f.problem = f.name + " is a directory";
        return f;
    }
    dos::result opened = files.open(f.name.c_str(), dos::access::read_only);
    if (!opened.ok()) {
        f.problem = file_error(f.name, opened.error);
        return f;
    }
    auto handle = static_cast<std::int16_t>(opened.value);
    // A run writing the file holds it alone until its close.
    files.lock_for_reading(handle);
    // Twice what is shown, so a file that goes on after a correct beginning still compares as
    // different from a result, which has fewer than 32 characters.
    char block[2 * shown_bytes];
    while (f.bytes.size() < sizeof block) {
        // A read may give less than was asked, so the loop goes on until the limit or the end.
        // Each part starts at the front of block, as append has already copied the last one out.
        dos::result got = files.read(handle, block, static_cast<std::uint16_t>(sizeof block - f.bytes.size()));
        if (!got.ok()) {
            f.problem = file_error(f.name, got.error);
            break;
        }
        if (got.value <= 0) break;
        f.bytes.append(block, static_cast<std::size_t>(got.value));
    }
    f.size = static_cast<std::int64_t>(f.bytes.size());
    // With 32 bytes or fewer the loop met the end and the size is known. A file of 100 bytes gives
    // 64 here, and the seek then gives 100; if the seek fails, 64 stands.
    if (f.bytes.size() > shown_bytes) {
        dos::result end = files.seek(handle, 0, dos::origin::end);
        if (end.ok()) f.size = end.value;
    }
    files.close(handle);
    return f;
}

// The found bytes as a report shows them: the first 32, then "..." and the size.
std::string shown(const found_output& f) {
    if (f.bytes.size() <= shown_bytes) return quoted_bytes(f.bytes);
    return quoted_bytes(std::string_view(f.bytes).substr(0, shown_bytes)) + "... (" + std::to_string(f.size) +
           " bytes)";
}

}  // namespace

// A run whose input could not be opened or read for want of resources, or
// (confined) was no regular file, has no result: its services refused to
// write one.  Its outcome says so, whatever the run made of the rest.
void apply_refusal(outcome& o, std::string& reason, dos::file_services& files) {
    int refused = files.folder_refusal();
    // Without a refusal nothing is touched, so the caller's reason and outcome stand.
    if (refused == dos::error_none) return;
    o.status = 1;
    // Even a stop is dropped, so callers that look at fault_index afterwards see a failed folder
    // and not a stopped run.
    o.stop = stop_report{};
    o.text[0] = '\0';
    o.text_length = 0;
    reason = file_error(o.input_name, refused);
}

dos::folder_rules batch_rules(const options& opts, interrupt_watch* watch) {
    dos::folder_rules rules;
    // Set whatever the options say; only the other rules vary.
    rules.confined = true;
    rules.follow_symlinks = opts.follow_symlinks;
    rules.replace = opts.replace;
    rules.watch = watch;
    return rules;
}

folder_report run_folder(const std::string& folder, const options& opts, const dos::folder_rules& rules) {
    folder_report r;
    folder_files ff(folder.c_str(), rules);
    outcome o;
    std::string reason;
    if (!ff.ok()) {
        o = folder_missing(0);
        reason = std::strerror(ff.error());
    } else {
        o = run(ff.files());
        if (o.status != 0) reason = reason_of(o, ff.files());
        apply_refusal(o, reason, ff.files());
    }
    r.status = o.status;
    if (opts.json) {
        // A JSON line is given for success and failure alike, and then err stays empty. As text, a
        // folder that succeeds is silent.
        r.out = json_common(folder, o, reason) + "}\n";
    } else if (o.status != 0) {
        bool escaped = false;
        r.err = "gpsum: " + line_name(folder, escaped) + ": " + reason + "\n";
    }
    return r;
}

// The verdict is about the comparison, not the run: a run that stops has a status of its own, yet
// its folder can be OK.
folder_report check_folder(const std::string& folder, const options& opts, const dos::folder_rules& rules) {
    folder_report r;
    folder_files ff(folder.c_str(), rules);
    outcome o;
    std::string reason;
    std::string verdict;
    bool ok = false;
    found_output found;
    std::string expected;
    if (!ff.ok()) {
        o = folder_missing(0);
        reason = std::strerror(ff.error());
        verdict = "FAILED (" + reason + ")";
    } else {
        capture_files capture(ff.files());
        o = run(capture);
        if (o.status != 0) reason = reason_of(o, ff.files());
        apply_refusal(o, reason, ff.files());
        // Taken before izvads.txt is read: that read is no input.
        bool refused = ff.files().folder_refusal() != dos::error_none;
        if (!refused) expected = capture.captured();
        found = read_output(ff.files());
        o.output_name = found.name;
        // A reason from the run comes first; trouble with the output file is named only when the
        // run had none.
        if (reason.empty()) reason = found.problem;
        // Closes the parenthesis that the verdicts using it open.
        std::string gives = ", gives " + quoted_bytes(expected) + ")";
        // The order decides the verdict. A refused run has no result to compare; a stopped one is
        // OK whatever izvads.txt holds, as it gives no result either; input trouble comes next.
        // Only then do the file's absence, its problem and its bytes count.
        if (refused) {
            verdict = "FAILED (" + reason + ")";
        } else if (o.stop.fault_index != 0) {
            ok = true;
            verdict = std::string("OK (stops: ") + o.stop.message() + ")";
        } else if (!o.input_opened || o.input_read_error || o.setup_failed) {
            verdict = "FAILED (" + reason + ")";
        } else if (!found.present) {
            verdict = "FAILED (no " + found.name + gives;
        } else if (!found.problem.empty()) {
            verdict = "FAILED (" + found.problem + gives;
        } else if (found.bytes == expected) {
            ok = true;
            verdict = "OK";
        } else {
            verdict = "FAILED (has " + shown(found) + gives;
        }
    }
    // The status of the check replaces that of the run, which JSON still carries in its status
    // field.
    r.status = ok ? 0 : 1;
    if (opts.status_only) return r;
    // Quiet holds back only the folders that are OK; a failed one is reported either way.
    if (opts.json && (!ok || !opts.quiet)) {
        bool stopped = o.stop.fault_index != 0;
        bool known = found.present && found.problem.empty();
        std::string line = json_common(folder, o, reason);
        line += std::string(",\"ok\":") + (ok ? "true" : "false");
        line += ",\"expected\":" + json_or_null(!stopped && o.input_opened && !expected.empty(), expected);
        // The text is cut at 32 bytes while found_size gives the whole length, so a reader can
        // tell that there was more.
        line += ",\"found\":" +
                json_or_null(known, std::string_view(found.bytes).substr(0, std::min(found.bytes.size(), shown_bytes)));
        line += ",\"found_size\":" + (known ? std::to_string(found.size) : std::string("null"));
        r.out = line + "}\n";
    } else if (!opts.json && (!ok || !opts.quiet)) {
        add_text_line(r.out, folder, ": " + verdict);
    }
    return r;
}

}  // namespace gpsum::cli
