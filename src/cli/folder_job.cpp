#include "cli/folder_job.h"

#include "cli/capture_files.h"
#include "cli/text_forms.h"
#include "numfiles/folder_names.h"
#include "platform/process.h"
#include "progression/run.h"

#include <cstring>

namespace gpsum::cli {

namespace {

// The reason, with a directory named as such: the services only say that
// the open was refused.
std::string reason_of(const outcome& o, dos::file_services& files) {
    if (!o.input_opened && o.input_candidates.empty() && o.stop.fault_index == 0 && !o.setup_failed &&
        o.input_error == dos::error_access_denied) {
        dos::result attributes = files.get_attributes(o.input_name.c_str());
        if (attributes.ok() && (attributes.value & dos::attribute_directory) != 0)
            return o.input_name + ": Is a directory";
    }
    return failure_reason(o);
}

std::string json_or_null(bool present, std::string_view text) {
    return present ? json_string(text) : "null";
}

void add_text_line(std::string& to, const std::string& folder, const std::string& rest) {
    bool escaped = false;
    std::string name = line_name(folder, escaped);
    if (escaped) to += '\\';
    to += name;
    to += rest;
    to += '\n';
}

// The common fields of a JSON line.
std::string json_common(const std::string& folder, const outcome& o, const std::string& reason) {
    bool stopped = o.stop.fault_index != 0;
    std::string line = "{\"folder\":" + json_string(folder);
    line += ",\"status\":" + std::to_string(o.status);
    line += ",\"result\":" + json_or_null(!stopped && o.text_length > 0, o.text);
    line += ",\"fault\":" + json_or_null(stopped, stopped ? o.stop.message() : "");
    line += ",\"reason\":" + json_or_null(!reason.empty(), reason);
    line += ",\"input\":" + json_string(o.input_name);
    line += ",\"output\":" + json_string(o.output_name);
    return line;
}

outcome folder_missing(int error) {
    outcome o;
    o.status = 1;
    o.input_opened = false;
    o.input_error = error;
    return o;
}

// What the folder's izvads.txt (in whatever case) holds, if it has one.
struct found_output {
    bool present = false;
    bool directory = false;
    std::string name = output_name;
    std::string bytes;
};

found_output read_output(dos::file_services& files) {
    found_output f;
    dos::result attributes = files.get_attributes(output_name);
    if (!attributes.ok() && attributes.error == dos::error_file_not_found) {
        folder_names names(files);
        const folder_names::found& other = names.other_case(output_name);
        if (other.kind != folder_names::match::one) return f;
        f.name = other.name;
        attributes = files.get_attributes(f.name.c_str());
    }
    if (!attributes.ok()) return f;
    f.present = true;
    if ((attributes.value & dos::attribute_directory) != 0) {
        f.directory = true;
        return f;
    }
    dos::result opened = files.open(f.name.c_str(), dos::access::read_only);
    if (!opened.ok()) return f;
    auto handle = static_cast<std::int16_t>(opened.value);
    // Enough to tell any result from what is there, and to show it.
    char block[512];
    while (f.bytes.size() < 4096) {
        dos::result got = files.read(handle, block, sizeof block);
        if (!got.ok() || got.value <= 0) break;
        f.bytes.append(block, static_cast<std::size_t>(got.value));
    }
    files.close(handle);
    return f;
}

}  // namespace

folder_report run_folder(const std::string& folder, const options& opts) {
    folder_report r;
    folder_files ff(folder.c_str());
    outcome o;
    std::string reason;
    if (!ff.ok()) {
        o = folder_missing(0);
        reason = std::strerror(ff.error());
    } else {
        o = run(ff.files());
        if (o.status != 0) reason = reason_of(o, ff.files());
    }
    r.status = o.status;
    if (opts.json) {
        r.out = json_common(folder, o, reason) + "}\n";
    } else if (o.status != 0) {
        bool escaped = false;
        r.err = "gpsum: " + line_name(folder, escaped) + ": " + reason + "\n";
    }
    return r;
}

folder_report check_folder(const std::string& folder, const options& opts) {
    folder_report r;
    folder_files ff(folder.c_str());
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
        expected = capture.captured();
        found = read_output(ff.files());
        o.output_name = found.name;
        if (o.stop.fault_index != 0) {
            ok = true;
            verdict = std::string("OK (stops: ") + o.stop.message() + ")";
        } else if (!o.input_opened || o.input_read_error || o.setup_failed) {
            verdict = "FAILED (" + reason + ")";
        } else if (!found.present) {
            verdict = "FAILED (no " + found.name + ", gives " + quoted_bytes(expected) + ")";
        } else if (found.directory) {
            verdict = "FAILED (" + found.name + " is a directory, gives " + quoted_bytes(expected) + ")";
        } else if (found.bytes == expected) {
            ok = true;
            verdict = "OK";
        } else {
            std::string shown = found.bytes.size() > 64 ? found.bytes.substr(0, 64) : found.bytes;
            verdict = "FAILED (has " + quoted_bytes(shown) + (found.bytes.size() > 64 ? "..." : "") + ", gives " +
                      quoted_bytes(expected) + ")";
        }
    }
    r.status = ok ? 0 : 1;
    if (opts.status_only) return r;
    if (opts.json && (!ok || !opts.quiet)) {
        bool stopped = o.stop.fault_index != 0;
        std::string line = json_common(folder, o, reason);
        line += std::string(",\"ok\":") + (ok ? "true" : "false");
        line += ",\"expected\":" + json_or_null(!stopped && o.input_opened && !expected.empty(), expected);
        line += ",\"found\":" + json_or_null(found.present && !found.directory, found.bytes);
        r.out = line + "}\n";
    } else if (!opts.json && (!ok || !opts.quiet)) {
        add_text_line(r.out, folder, ": " + verdict);
    }
    return r;
}

}  // namespace gpsum::cli
