#include "jobs/explain.h"

#include "jobs/capture_files.h"
#include "report/exact_decimal.h"
#include "jobs/folder_job.h"
#include "report/text_forms.h"
#include "numfiles/filestream.h"
#include "numfiles/name_lookup.h"
#include "numfiles/text_mode.h"
#include "platform/process.h"
#include "progression/run.h"

#include <cstdio>

namespace gpsum::cli {

namespace {

using step = run_step;

// Where the run was and what it had, for a person to follow: filled in as
// the run goes; after a stop it holds what was reached.
class explain_trace final : public run_observer {
public:
    step at = step::opening;
    extended ir{}, max{};
    std::uint16_t state_after_ir = 0, state_after_max = 0;
    std::uint64_t member_reads = 0;  // reads in the loop that stored a number
    bool member_failed = false;      // one stored 0 for text that is no number
    std::uint16_t state_after_members = 0;
    std::uint64_t held = 0;  // text bytes read ahead and not taken when the reads ended
    extended maz{}, maz2{}, q{};
    bool sentinel_kept = false;  // no member displaced 999999
    bool ratio_one = false;      // q is exactly 1: the sums are products
    loop_count first_count{}, second_count{};
    power_stats first_loop{}, second_loop{};
    single jauda{}, kvadr{};
    extended rez{}, rez2{}, rez3{};
    bool scientific = false;

    void entered(step s) override {
        at = s;
        if (s == step::ratio_one) ratio_one = true;
    }
    void read_ir(const filestream& in, extended value) override {
        ir = value;
        state_after_ir = last_state_ = in.state;
    }
    void read_max(const filestream& in, extended value) override {
        max = value;
        state_after_max = last_state_ = in.state;
    }
    void read_member(const filestream& in) override {
        // Only a read from a good stream counts: a failed one reads nothing.
        if (last_state_ == 0) {
            if ((in.state & failbit) == 0) ++member_reads;
            else if ((in.state & eofbit) == 0 || in.get_pos != in.get_end) member_failed = true;
        }
        last_state_ = in.state;
    }
    void members_done(const filestream& in, extended smallest, extended second) override {
        state_after_members = in.state;
        held = static_cast<std::uint64_t>(in.get_end - in.get_pos);
        maz = smallest;
        maz2 = second;
        sentinel_kept = maz == ext_from_i32(999999) || maz2 == ext_from_i32(999999);
    }
    void computed(run_value which, extended value) override {
        switch (which) {
        case run_value::q: q = value; break;
        case run_value::rez: rez = value; break;
        case run_value::rez2: rez2 = value; break;
        case run_value::rez3: rez3 = value; break;
        }
    }
    void power_loop(step loop, loop_count n, const power_stats& stats, single power) override {
        bool first = loop == step::first_power_loop;
        (first ? first_count : second_count) = n;
        (first ? first_loop : second_loop) = stats;
        (first ? jauda : kvadr) = power;
    }
    void formatted_as(bool in_scientific) override { scientific = in_scientific; }

private:
    std::uint16_t last_state_ = 0;
};

const char* step_name(step s) {
    switch (s) {
    case step::opening: return "opening ievads.txt";
    case step::reading_ir: return "reading N";
    case step::reading_max: return "reading M";
    case step::reading_members: return "reading the members";
    case step::ratio: return "the ratio q = maz2 / maz";
    case step::ratio_one: return "the sums of the ratio 1 (rez = maz * max, rez2 = rez - maz * ir)";
    case step::first_power_loop: return "the first power loop (jauda = single(jauda * q))";
    case step::rez: return "rez = ((jauda - 1) * maz) / (q - 1)";
    case step::second_power_loop: return "the second power loop (kvadr = single(kvadr * q))";
    case step::rez2: return "rez2 = ((kvadr - 1) * maz) / (q - 1)";
    case step::rez3: return "rez3 = rez - rez2";
    case step::formatting: return "formatting the result";
    case step::writing: return "writing izvads.txt";
    case step::done: return "done";
    }
    return "";
}

// Where the reads stopped in the file itself: the text the reader saw has
// no carriage returns, the file may.
struct stop_point {
    bool known = false;
    std::uint64_t offset = 0;
    int byte = -1;  // -1: the end of the data
    bool byte_order_mark = false;
};

stop_point locate(dos::file_services& files, const std::string& name, std::uint64_t text_bytes) {
    stop_point p;
    dos::result opened = files.open(name.c_str(), dos::access::read_only);
    if (!opened.ok()) return p;
    auto handle = static_cast<std::int16_t>(opened.value);
    raw_place at = locate_text_byte(files, handle, text_bytes);
    files.close(handle);
    p.known = true;
    p.offset = at.offset;
    p.byte = at.byte;
    p.byte_order_mark = p.offset == 0 && p.byte == 0xEF;
    return p;
}

std::string byte_text(int byte) {
    if (byte < 0) return "the end of the data";
    char text[32];
    if (byte == 26) return "a Ctrl-Z (0x1A), which ends the data";
    if (byte >= 0x21 && byte < 0x7F) std::snprintf(text, sizeof text, "'%c' (0x%02X)", byte, byte);
    else std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

// A line of a number: "62  [0x4004 0xF800000000000000]", then the power's
// single bits when it is one, then a note.
void add_value(folder_record& r, explain_item item, std::string label, extended x, const single* power = nullptr,
               const char* note = "") {
    folder_record::explained_value v{short_decimal(x), field_bits(x), mantissa_bits(x),
                                     power != nullptr ? bit_pattern(*power) : ""};
    std::string text = v.decimal + "  [" + v.field + " " + v.mantissa + "]";
    if (power != nullptr) text += "  [single " + v.single + "]";
    r.add_step(item, std::move(label), text + note);
    r.steps.back().value = std::move(v);
}

void add_power(folder_record& r, explain_item item, std::string label, single power) {
    add_value(r, item, std::move(label), ext_from_single(power), &power);
}

std::string count_text(const loop_count& n) {
    if (n.at_least_2_64) return "2^64 or more (an even number)";
    return std::to_string(n.count);
}

std::string loop_text(const loop_count& n, const power_stats& s) {
    std::string t = count_text(n) + " iterations: " + std::to_string(s.literal_steps) + " taken one by one";
    if (s.runs_jumped > 0)
        t += ", " + std::to_string(s.steps_jumped) + " in " + std::to_string(s.runs_jumped) +
             " runs of equal steps jumped";
    if (s.fixed_point) t += ", then a fixed point: the rest only decides the sign";
    return t;
}

// Why the input was not opened, in the words of the run's reason: a
// directory in its place is refused as the system refuses it, but is named
// for what it is.
std::string not_opened_why(const outcome& o, name_lookup& names) {
    if (o.input_seen.open_error == dos::error_access_denied) {
        dos::result attributes = names.get_attributes(input_name);
        if (attributes.ok() && (attributes.value & dos::attribute_directory) != 0) return "Is a directory";
    }
    return dos_error_text(o.input_seen.open_error);
}

}  // namespace

folder_record explain_folder(const std::string& folder, bool follow_symlinks) {
    folder_record r = new_record(record_kind::explain, folder);
    folder_files ff(folder.c_str(), batch_rules(follow_symlinks, false, nullptr));
    if (!ff.ok()) {
        folder_not_entered(r, ff.error());
        return r;
    }
    name_lookup names(ff.files());
    explain_with(r, names);
    return r;
}

void explain_with(folder_record& r, name_lookup& names) {
    capture_files capture(names);
    explain_trace t;
    outcome o = run(capture, t);
    // Text bytes the file gave before the reads ended, and those they took.
    std::uint64_t bytes_delivered = o.input_seen.delivered;
    std::uint64_t bytes_taken = bytes_delivered - t.held;
    // The reason as a run of the folder gives it.
    std::string reason;
    if (o.status != 0) reason = reason_of(o, names);
    apply_refusal(o, reason, names);
    record_run(r, o, reason, names);
    bool stopped = r.stopped;
    auto reached = [&](step s) { return static_cast<int>(t.at) > static_cast<int>(s); };

    const std::string used_input = names.name_used(input_name);
    const std::string ambiguity = names.ambiguity(input_name);
    if (!o.input_seen.opened) {
        std::string why = !ambiguity.empty() ? "ambiguous: " + ambiguity : not_opened_why(o, names);
        r.add_step(explain_item::ievads_txt, "ievads.txt",
                   "not opened (" + why + "); N and M stay 0 and no member is read");
    } else {
        r.add_step(explain_item::ievads_txt, "ievads.txt", "read as " + used_input);
    }
    if (reached(step::reading_ir)) {
        add_value(r, explain_item::ir, "number of members N (ir)", t.ir, nullptr,
                  (t.state_after_ir & failbit) != 0 ? "  (not read: stays 0)" : "");
    }
    if (reached(step::reading_max)) {
        add_value(r, explain_item::max, "last term to sum M (max)", t.max, nullptr,
                  (t.state_after_max & failbit) != 0 ? "  (not read: stays 0)" : "");
    }
    stop_point where;
    if (reached(step::reading_members)) {
        r.add_step(explain_item::members_read, "members read", std::to_string(t.member_reads));
        if (o.input_seen.opened) where = locate(names, used_input, bytes_taken);
        // A refused read ended the data where the reads had taken all it
        // gave: what the file holds from there on, read again here, is
        // nothing the run saw.
        bool cut_by_read_error = o.input_seen.read_error && bytes_taken == bytes_delivered;
        std::string at = !where.known ? "where the data ended"
                         : cut_by_read_error
                             ? "at byte offset " + std::to_string(where.offset) + ", where a read failed"
                             : "at byte offset " + std::to_string(where.offset) + ", " +
                                   (where.byte_order_mark ? "a UTF-8 byte-order mark (0xEF 0xBB 0xBF)"
                                                          : byte_text(where.byte));
        bool at_end = cut_by_read_error || where.byte < 0 || where.byte == 26;
        if ((t.state_after_ir & failbit) != 0) {
            r.add_step(explain_item::reading_stopped, "reading stopped",
                       at + (at_end ? ": no number at all; N and M stay 0"
                                    : ": N is not a number; it reads as 0 and M stays 0"));
        } else if ((t.state_after_max & failbit) != 0) {
            r.add_step(explain_item::reading_stopped, "reading stopped",
                       at + (at_end ? ": no M; it stays 0" : ": M is not a number; it reads as 0"));
        } else if (t.member_failed) {
            r.add_step(explain_item::reading_stopped, "reading stopped",
                       at + ": not a number; that member counts as 0, and every later one too");
        } else if ((t.state_after_members & failbit) != 0) {
            r.add_step(explain_item::reading_stopped, "reading stopped",
                       at + ": fewer members than N; each missing one repeats the last read");
        } else {
            r.add_step(explain_item::reading_stopped, "reading stopped", at + ", after the N members");
        }
        if (o.input_seen.read_error)
            r.add_step(explain_item::read_error, "read error",
                       "the system refused a read: the data ended there (status 1)");
        add_value(r, explain_item::maz, "smallest member so far (maz)", t.maz);
        add_value(r, explain_item::maz2, "second smallest member so far (maz2)", t.maz2);
        if (t.sentinel_kept)
            r.add_step(explain_item::note, "note",
                       "the starting bound 999999 was never displaced: no member below it took its place");
    }
    if (reached(step::ratio)) add_value(r, explain_item::q, "ratio (q = maz2 / maz)", t.q);
    if (t.ratio_one && reached(step::ratio_one)) {
        r.add_step(explain_item::ratio_one, "case",
                   "the ratio is exactly 1: rez = maz * max, rez2 = rez - maz * ir is the result");
        add_value(r, explain_item::rez, "sum of the first M terms (rez)", t.rez);
        add_value(r, explain_item::rez2, "result (rez2 = rez - maz * ir)", t.rez2);
    }
    if (!t.ratio_one && reached(step::first_power_loop)) {
        r.add_step(explain_item::first_power_loop, "first power loop", loop_text(t.first_count, t.first_loop));
        add_power(r, explain_item::jauda, "power q^M in single (jauda)", t.jauda);
    }
    if (!t.ratio_one && reached(step::rez)) add_value(r, explain_item::rez, "sum of the first M terms (rez)", t.rez);
    if (!t.ratio_one && reached(step::second_power_loop)) {
        r.add_step(explain_item::second_power_loop, "second power loop", loop_text(t.second_count, t.second_loop));
        add_power(r, explain_item::kvadr, "power q^N in single (kvadr)", t.kvadr);
    }
    if (!t.ratio_one && reached(step::rez2))
        add_value(r, explain_item::rez2, "sum of the first N terms (rez2)", t.rez2);
    if (!t.ratio_one && reached(step::rez3)) add_value(r, explain_item::rez3, "result (rez3 = rez - rez2)", t.rez3);
    if (stopped) {
        r.add_step(explain_item::stopped, "stopped", std::string("in ") + step_name(t.at) + ": " + o.stop.message());
        r.standard_error.assign(o.stop.lines, o.stop.length);
        r.add_step(explain_item::standard_error, "standard error", quoted_bytes(r.standard_error));
        r.add_step(explain_item::izvads_txt, "izvads.txt", "left as it is; status 3");
    } else {
        r.add_step(explain_item::form, "form",
                   t.scientific ? "scientific notation, 7 significant digits"
                                : "fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)");
        r.add_step(explain_item::text, "text", quoted_bytes(o.text));
        r.add_step(explain_item::status, "status",
                   std::to_string(o.status) + (r.reason.empty() ? "" : " (" + r.reason + ")"));
    }
}

}  // namespace gpsum::cli
