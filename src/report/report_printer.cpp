#include "report/report_printer.h"

#include "progression/error_stop.h"
#include "report/explain_lines.h"
#include "report/diagnosis.h"
#include "report/inventory_format.h"
#include "report/text_forms.h"

#include <algorithm>
#include <array>

namespace gpsum::cli {

namespace {

// The name of the fault that stopped the run ("Divide by 0"), or "".
const char* fault_name(const folder_record& r) { return r.stopped() ? fault_table[r.fault_index - 1].message : ""; }

// "gpsum: FOLDER: reason", the line of a folder that failed.
std::string error_line(const folder_record& r) {
    bool escaped = false;
    return "gpsum: " + line_name(r.folder, escaped) + ": " + r.reason + "\n";
}

class text_printer final : public report_printer {
public:
    using report_printer::report_printer;

    void print_run(const folder_record& r, folder_report& out) const override {
        if (r.status() != 0) out.err = error_line(r);
    }
    void print_check(const folder_record& r, folder_report& out) const override {
        out.out = marked_line(r.folder, ": " + verdict_text(r));
    }
    void print_explanation(const folder_record& r, folder_report& out) const override {
        if (!r.entered) out.err = error_line(r);
        else out.out = explanation(r);
    }
    void print_archive(const folder_record& r, folder_report& out) const override {
        if (r.about_archive == archive_note::passed_over) {
            out.out = marked_line(r.folder, ": not checked (" + r.reason + ")");
            return;
        }
        std::string before = r.folders_before == 0
                                 ? "no folder before it, nothing of it checked"
                                 : std::to_string(r.folders_before) + (r.folders_before == 1 ? " folder" : " folders") +
                                       " before it reported, the rest not checked";
        out.out = marked_line(r.folder, ": FAILED (" + r.reason + "; " + before + ")");
    }
    void print_unentered(const folder_record&, folder_report&) const override {}

private:
    // A line naming a folder, marked with a backslash when its name is escaped.
    static std::string marked_line(const std::string& folder, const std::string& rest) {
        bool escaped = false;
        std::string name = line_name(folder, escaped);
        return (escaped ? "\\" : "") + name + rest + "\n";
    }

    // The bytes of izvads.txt as a verdict shows them: the first 32, then
    // "..." and the size.
    static std::string shown_found(const folder_record& r) {
        if (r.found.size() <= shown_bytes) return quoted_bytes(r.found);
        return quoted_bytes(std::string_view(r.found).substr(0, shown_bytes)) + "... (" + std::to_string(r.found_size) +
               " bytes)";
    }

    // A stop leaves izvads.txt as it was; the verdict shows what that is.
    static std::string left_as_it_was(const folder_record& r) {
        if (r.found_known) return "; " + r.output_name + " left as it was: " + shown_found(r);
        if (r.found_unreadable()) return "; " + output_problem(r);
        return "";
    }

    // A mismatch's diagnosis in words, after "; ", or nothing.
    static std::string explained(const folder_record& r) {
        std::string words = diagnosis_words(r.diagnosis_shown(), r.input_name, r.output_name);
        return words.empty() ? words : "; " + words;
    }

    static std::string verdict_text(const folder_record& r) {
        std::string gives = ", gives " + quoted_bytes(r.expected) + ")";
        switch (r.came_to) {
        case outcome_kind::ok: return "OK";
        case outcome_kind::stops:
        case outcome_kind::stops_unverified:
            return std::string(r.status() == 0 ? "OK" : "FAILED") + " (stops: " + fault_name(r) + left_as_it_was(r) +
                   ")";
        case outcome_kind::no_output: return "FAILED (no " + r.output_name + gives;
        case outcome_kind::no_output_ignored: return "IGNORED (no " + r.output_name + gives;
        case outcome_kind::mismatch:
            return "FAILED (has " + shown_found(r) + ", gives " + quoted_bytes(r.expected) + explained(r) + ")";
        default: break;
        }
        if (r.failed_on_output) return "FAILED (" + output_problem(r) + gives;
        return "FAILED (" + r.reason + ")";
    }

    // The steps in two columns, the texts aligned after the longest label.
    static std::string explanation(const folder_record& r) {
        bool escaped = false;
        std::string folder = line_name(r.folder, escaped);
        std::vector<explain_line> steps = explain_lines(r);
        std::size_t width = std::string_view("folder").size();
        for (const auto& step : steps) width = std::max(width, step.label.size());
        std::string text;
        auto add = [&](const std::string& label, const std::string& value) {
            text += label + ":" + std::string(width + 2 - label.size(), ' ') + value + "\n";
        };
        add("folder", folder);
        for (const auto& step : steps) add(step.label, step.text);
        return text;
    }
};

class json_printer final : public report_printer {
public:
    using report_printer::report_printer;

    void print_run(const folder_record& r, folder_report& out) const override {
        out.out = common(r) + verdict(r) + "}\n";
    }
    void print_check(const folder_record& r, folder_report& out) const override {
        out.out = common(r) + check_fields(r) + verdict(r) + "}\n";
    }
    void print_explanation(const folder_record& r, folder_report& out) const override { out.out = explanation(r); }
    void print_archive(const folder_record& r, folder_report& out) const override {
        bool damaged = r.about_archive == archive_note::damaged;
        std::string line = "{\"type\":\"archive\",\"archive\":" + json_string(r.folder);
        line += std::string(",\"entered\":") + (damaged ? "true" : "false");
        line += ",\"damage\":" + or_null(damaged, r.damage);
        std::int64_t at = damaged ? stopped_at(r.damage) : -1;
        line += ",\"stopped_at\":" + (at >= 0 ? std::to_string(at) : std::string("null"));
        line += ",\"folders_before\":" + (damaged ? std::to_string(r.folders_before) : std::string("null"));
        line += ",\"reason\":" + json_string(r.reason);
        line += ",\"status\":" + std::to_string(r.status());
        out.out = line + "}\n";
    }
    void print_unentered(const folder_record& r, folder_report& out) const override {
        out.out = folder(r, "unentered") + place(r) + ",\"reason\":" + json_string(r.reason) + verdict(r) + "}\n";
    }

private:
    // The byte the reader names in its words of the damage ("truncated at
    // byte 8804"), or -1 where they name none.
    static std::int64_t stopped_at(std::string_view damage) {
        constexpr std::string_view mark = "at byte ";
        std::size_t at = damage.find(mark);
        if (at == std::string_view::npos) return -1;
        std::int64_t value = -1;
        for (std::size_t i = at + mark.size(); i < damage.size() && damage[i] >= '0' && damage[i] <= '9'; ++i)
            value = (value < 0 ? 0 : value * 10) + (damage[i] - '0');
        return value;
    }

    static std::string or_null(bool present, std::string_view text) { return present ? json_string(text) : "null"; }

    // The folder's name; a name that is not UTF-8, which the string holds
    // only in escapes that most readers turn into U+FFFD, has its bytes
    // beside it in base64 too.
    // A record's first keys: its type, the folder, and the folder's bytes
    // where its name is not UTF-8.
    static std::string folder(const folder_record& r, const char* type) {
        std::string field = std::string("{\"type\":\"") + type + "\",\"folder\":" + json_string(r.folder);
        if (!is_utf8(r.folder)) field += ",\"folder_bytes\":\"" + base64(r.folder) + "\"";
        return field;
    }

    // Where a folder of an archive is: the archive as named and the path in
    // it; null for a folder on disk.
    static std::string place(const folder_record& r) {
        return ",\"archive\":" + or_null(r.in_archive, r.archive) + ",\"path\":" + or_null(r.in_archive, r.inner);
    }

    // The fields every run and check line has.
    static std::string common(const folder_record& r) {
        std::string line = folder(r, "folder") + place(r);
        line += ",\"status\":" + std::to_string(r.run_status);
        line += ",\"result\":" + or_null(r.shows_result(), r.result);
        line += ",\"fault\":" + or_null(r.stopped(), fault_name(r));
        line += ",\"reason\":" + or_null(!r.reason.empty(), r.reason);
        line += ",\"input\":" + json_string(r.input_name);
        line += ",\"output\":" + json_string(r.output_name);
        return line;
    }

    static std::string verdict(const folder_record& r) {
        return std::string(",\"verdict\":\"") + kind_name(r.came_to) + "\"";
    }

    static std::string check_fields(const folder_record& r) {
        bool ok = r.status() == 0;
        std::string line = std::string(",\"ok\":") + (ok ? "true" : "false");
        line += ",\"expected\":" + or_null(r.expected_known, r.expected);
        std::string_view found(r.found);
        line += ",\"found\":" + or_null(r.found_known, found.substr(0, std::min(found.size(), shown_bytes)));
        line += ",\"found_size\":" + (r.found_known ? std::to_string(r.found_size) : std::string("null"));
        const char* diagnosed = diagnosis_name(r.diagnosis_shown());
        line += ",\"diagnosis\":" + std::string(diagnosed != nullptr ? "\"" + std::string(diagnosed) + "\"" : "null");
        return line;
    }

    // One object of the same keys whatever the run reached (a folder that
    // could not be entered has its reason and nothing else): the folder,
    // each line of the text under its item's key (null when absent; a
    // number as an object of its decimal and its fields), then
    // the keys of a run's record. The text's "text" and "status" lines are
    // "result", "status" and "reason" here, and the stop's lines are given
    // as they are rather than quoted.
    static std::string explanation(const folder_record& r) {
        std::array<std::string, explain_keys.size()> value;
        value.fill("null");
        for (const auto& step : explain_lines(r)) {
            std::string& v = value[static_cast<std::size_t>(step.item)];
            if (!step.value) v = json_string(step.text);
            else
                v = "{\"decimal\":" + json_string(step.value->decimal) + ",\"field\":\"" + step.value->field +
                    "\",\"mantissa\":\"" + step.value->mantissa +
                    "\",\"single\":" + or_null(!step.value->single.empty(), step.value->single) + "}";
        }
        if (r.stopped()) value[static_cast<std::size_t>(explain_item::standard_error)] = json_string(r.standard_error);
        std::string out = folder(r, "folder") + place(r);
        for (std::size_t i = 0; i < explain_keys.size(); ++i) {
            auto item = static_cast<explain_item>(i);
            if (item == explain_item::text || item == explain_item::status) continue;
            out += std::string(",\"") + explain_keys[i] + "\":" + value[i];
        }
        out += ",\"status\":" + std::to_string(r.run_status);
        out += ",\"reason\":" + or_null(!r.reason.empty(), r.reason);
        out += ",\"result\":" + or_null(r.shows_result(), r.result);
        out += ",\"fault\":" + or_null(r.stopped(), fault_name(r));
        out += "}\n";
        return out;
    }
};

// The text's lines of a record, then its JSON's: one run read by both.
class paired_printer final : public report_printer {
public:
    explicit paired_printer(report_style style) : report_printer(style), text_(style), json_(style) {}

private:
    void print_run(const folder_record& r, folder_report& out) const override {
        join(out, r, &text_printer::print_run, &json_printer::print_run);
    }
    void print_check(const folder_record& r, folder_report& out) const override {
        join(out, r, &text_printer::print_check, &json_printer::print_check);
    }
    void print_explanation(const folder_record& r, folder_report& out) const override {
        join(out, r, &text_printer::print_explanation, &json_printer::print_explanation);
    }
    void print_archive(const folder_record& r, folder_report& out) const override {
        join(out, r, &text_printer::print_archive, &json_printer::print_archive);
    }
    void print_unentered(const folder_record& r, folder_report& out) const override {
        join(out, r, &text_printer::print_unentered, &json_printer::print_unentered);
    }

    template <class Text, class Json>
    void join(folder_report& out, const folder_record& r, Text text, Json json) const {
        folder_report t, j;
        (text_.*text)(r, t);
        (json_.*json)(r, j);
        out.out += t.out + j.out;
        out.err += t.err + j.err;
    }

    text_printer text_;
    json_printer json_;
};

}  // namespace

folder_report report_printer::print(const folder_record& r) const {
    folder_report out;
    out.status = r.status();
    out.came_to = r.came_to;
    out.about_archive = r.about_archive;
    // An archive's own record is something to look at: shown with --quiet.
    if (r.about_archive != archive_note::none) {
        if (!style_.status_only) print_archive(r, out);
        return out;
    }
    switch (r.kind) {
    case record_kind::list_problem:
        out.unentered = true;
        out.err = error_line(r);
        if (!style_.status_only) print_unentered(r, out);
        break;
    case record_kind::run: print_run(r, out); break;
    case record_kind::check:
        // --status prints nothing; --quiet only the failures.
        if (!style_.status_only && (r.status() != 0 || !style_.quiet)) print_check(r, out);
        break;
    case record_kind::explain: print_explanation(r, out); break;
    // One form: an inventory is text alone.
    case record_kind::inventory:
        if (r.digested) out.out = inventory_line(r);
        else out.err = error_line(r);
        break;
    }
    return out;
}

std::unique_ptr<report_printer> make_printer(report_style style) {
    if (style.both) return std::make_unique<paired_printer>(style);
    if (style.json) return std::make_unique<json_printer>(style);
    return std::make_unique<text_printer>(style);
}

}  // namespace gpsum::cli
