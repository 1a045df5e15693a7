/*
 * Words the facts recorded of one folder's run as labelled lines, in the order the run came to
 * them. explain_lines walks the steps and adds a line for what the run got past, then ends with
 * the stop or with the result. The helpers above it put single facts into words, and the lines
 * class collects what is added, so the order of the calls is the order of the output. Lines that
 * show a number also carry its decimal and its bits as separate strings.
 */
#include "report/explain_lines.h"

#include "progression/error_stop.h"
#include "report/diagnosis.h"
#include "report/exact_decimal.h"
#include "report/text_forms.h"

#include <cstdio>

namespace gpsum::cli {

namespace {

using step = run_step;

// These words follow "in " in the line of a stop, so they have to read on from it. The final
// return serves a value outside the enumerators.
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

// A negative value is the end of the data and must be sorted out before the formatting. Byte 0x78
// gives "'x' (0x78)"; a space, which would not show between quotes, gives "byte 0x20".
std::string byte_text(int byte) {
    if (byte < 0) return "the end of the data";
    char text[32];
    if (byte == 26) return "a Ctrl-Z (0x1A), which ends the data";
    if (byte >= 0x21 && byte < 0x7F) std::snprintf(text, sizeof text, "'%c' (0x%02X)", byte, byte);
    else std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

std::string count_text(const loop_count& n) {
    // An extended real has a 64-bit mantissa, so from 2^64 on its neighbours are at least 2 apart
    // and a whole number there is even. The count field is not consulted in this case.
    if (n.at_least_2_64) return "2^64 or more (an even number)";
    return std::to_string(n.count);
}

// The steps named need not add up to the count. With 1000 iterations, 40 literal steps, 900 steps
// in 3 runs and a fixed point, the text leaves 60 unmentioned, and the fixed point accounts for
// them.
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
std::string not_opened_why(const explain_facts& f) {
    // The first cause that holds is named, so the DOS error is worded only when neither of the
    // more telling ones applies.
    if (!f.ambiguity.empty()) return "ambiguous: " + f.ambiguity;
    if (f.input_is_directory) return "Is a directory";
    return dos_error_text(f.open_error);
}

// Where the reads ended, and what that left of N, M and the members.
std::string reading_stopped(const explain_facts& f) {
    const stop_point& where = f.where;
    // A failed read hides the byte, since no byte ended the data then. A byte-order mark is named
    // whole instead of by the one byte where the read stood.
    std::string at = !where.known          ? "where the data ended"
                     : f.cut_by_read_error ? "at byte offset " + std::to_string(where.offset) + ", where a read failed"
                                           : "at byte offset " + std::to_string(where.offset) + ", " +
                                                 (where.byte_order_mark ? "a UTF-8 byte-order mark (0xEF 0xBB 0xBF)"
                                                                        : byte_text(where.byte));
    bool at_end = f.cut_by_read_error || where.byte < 0 || where.byte == 26;
    // The tests follow the order of the reads, so the earliest failure is the one told. If M is
    // the text "x" at offset 2, the line is "at byte offset 2, 'x' (0x78): M is not a number; it
    // reads as 0".
    if (f.ir_failed)
        return at +
               (at_end ? ": no number at all; N and M stay 0" : ": N is not a number; it reads as 0 and M stays 0");
    if (f.max_failed) return at + (at_end ? ": no M; it stays 0" : ": M is not a number; it reads as 0");
    if (f.member_failed) return at + ": not a number; that member counts as 0, and every later one too";
    if (f.members_short) return at + ": fewer members than N; each missing one repeats the last read";
    return at + ", after the N members";
}

class lines {
public:
    std::vector<explain_line> all;

    void add(explain_item item, std::string label, std::string text) {
        all.push_back({item, std::move(label), std::move(text), std::nullopt});
    }
    // A number: "62  [0x4004 0xF800000000000000]", then the power's single
    // bits when it is one, then a note.
    void value(explain_item item, std::string label, extended x, const single* power = nullptr, const char* note = "") {
        explained_value v{short_decimal(x), field_bits(x), mantissa_bits(x),
                          power != nullptr ? bit_pattern(*power) : ""};
        // The text is put together from v's strings before v is moved into the line, so both show
        // the same digits and bits.
        std::string text = v.decimal + "  [" + v.field + " " + v.mantissa + "]";
        if (power != nullptr) text += "  [single " + v.single + "]";
        all.push_back({item, std::move(label), text + note, std::move(v)});
    }
    // A power kept extended has no single bits: the null pointer leaves them out of the text and
    // makes the separate string empty.
    void power(explain_item item, std::string label, const loop_power& p) {
        value(item, std::move(label), p.value, p.is_single ? &p.stored : nullptr);
    }
};

}  // namespace

// A folder that was not entered gives an empty list.
std::vector<explain_line> explain_lines(const folder_record& r) {
    lines l;
    if (!r.entered) return l.all;
    const explain_facts& f = r.explained;
    bool extended_powers = f.variant == arithmetic_variant::extended_powers;
    if (f.variant != arithmetic_variant::program)
        l.add(explain_item::arithmetic, "arithmetic",
              std::string(variant_words(f.variant)) + "; nothing is written under it");
    if (!f.opened)
        l.add(explain_item::ievads_txt, "ievads.txt",
              "not opened (" + not_opened_why(f) + "); N and M stay 0 and no member is read");
    else l.add(explain_item::ievads_txt, "ievads.txt", "read as " + r.input_name);
    // reached holds only for steps the run went past, not for the one it ended in. A run that
    // ended in the ratio step therefore shows maz and maz2 but no q, which was not obtained. This
    // relies on the values of run_step growing in the order of the run.
    if (f.reached(step::reading_ir))
        l.value(explain_item::ir, "number of members N (ir)", f.ir, nullptr,
                f.ir_failed ? "  (not read: stays 0)" : "");
    if (f.reached(step::reading_max))
        l.value(explain_item::max, "last term to sum M (max)", f.max, nullptr,
                f.max_failed ? "  (not read: stays 0)" : "");
    if (f.reached(step::reading_members)) {
        l.add(explain_item::members_read, "members read", std::to_string(f.member_reads));
        l.add(explain_item::reading_stopped, "reading stopped", reading_stopped(f));
        if (f.read_error)
            l.add(explain_item::read_error, "read error", "the system refused a read: the data ended there (status 1)");
        l.value(explain_item::maz, "smallest member so far (maz)", f.maz);
        l.value(explain_item::maz2, "second smallest member so far (maz2)", f.maz2);
        if (f.sentinel_kept)
            l.add(explain_item::note, "note",
                  "the starting bound 999999 was never displaced: no member below it took its place");
    }
    if (f.reached(step::ratio)) l.value(explain_item::q, "ratio (q = maz2 / maz)", f.q);
    // With maz = 5, M = 4 and N = 2, rez is 20 and rez2, here the result, is 20 - 10 = 10.
    if (f.ratio_one && f.reached(step::ratio_one)) {
        l.add(explain_item::ratio_one, "case",
              "the ratio is exactly 1: rez = maz * max, rez2 = rez - maz * ir is the result");
        l.value(explain_item::rez, "sum of the first M terms (rez)", f.rez);
        l.value(explain_item::rez2, "result (rez2 = rez - maz * ir)", f.rez2);
    }
    // reached compares step numbers alone, so a finished run of the ratio 1 would also count as
    // past the power loops; this test keeps their lines out. For maz = 2, q = 3, M = 4 and N = 2:
    // jauda is 81, rez 80, kvadr 9, rez2 8 and rez3 72, the sum of the terms 18 and 54.
    if (!f.ratio_one) {
        if (f.reached(step::first_power_loop)) {
            l.add(explain_item::first_power_loop, "first power loop", loop_text(f.first_count, f.first_loop));
            l.power(explain_item::jauda,
                    extended_powers ? "power q^M in extended (jauda)" : "power q^M in single (jauda)", f.jauda);
        }
        if (f.reached(step::rez)) l.value(explain_item::rez, "sum of the first M terms (rez)", f.rez);
        if (f.reached(step::second_power_loop)) {
            l.add(explain_item::second_power_loop, "second power loop", loop_text(f.second_count, f.second_loop));
            l.power(explain_item::kvadr,
                    extended_powers ? "power q^N in extended (kvadr)" : "power q^N in single (kvadr)", f.kvadr);
        }
        if (f.reached(step::rez2)) l.value(explain_item::rez2, "sum of the first N terms (rez2)", f.rez2);
        if (f.reached(step::rez3)) l.value(explain_item::rez3, "result (rez3 = rez - rez2)", f.rez3);
    }
    if (f.variant_declined) {
        l.add(explain_item::stopped, "not made",
              "a loop of more than 32767 iterations: the 16-bit counters of the builds this stands for never end it");
        // A declined run came to no result, so the list ends before the lines for a stop or for a
        // result's form, text and status.
        return l.all;
    }
    if (r.stopped()) {
        // fault_index counts from 1, so it must be at least 1 whenever stopped() holds.
        l.add(explain_item::stopped, "stopped",
              std::string("in ") + step_name(f.at) + ": " + fault_table[r.fault_index - 1].message);
        l.add(explain_item::standard_error, "standard error", quoted_bytes(r.standard_error));
        l.add(explain_item::izvads_txt, "izvads.txt", "left as it is; status 3");
    } else {
        l.add(explain_item::form, "form",
              f.scientific ? "scientific notation, 7 significant digits"
                           : "fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)");
        l.add(explain_item::text, "text", quoted_bytes(r.result));
        // The reason goes in parentheses after the number, and an empty one leaves the number
        // alone.
        l.add(explain_item::status, "status",
              std::to_string(r.run_status) + (r.reason.empty() ? "" : " (" + r.reason + ")"));
    }
    return l.all;
}

}  // namespace gpsum::cli
