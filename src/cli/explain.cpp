/*
 * Runs one folder with its output captured and tells, label by label, how the result came about.
 * The run leaves its values in a trace, and the step it got to decides which of them are reported,
 * since later ones were not computed. The input file is then read a second time, to turn the count
 * of text bytes taken into an offset in the file. The label and text pairs gather in the order of
 * the run and are written in one go at the end, as aligned text or as one JSON object.
 */
#include "cli/explain.h"

#include "cli/capture_files.h"
#include "cli/exact_decimal.h"
#include "cli/folder_job.h"
#include "cli/text_forms.h"
#include "numfiles/filestream.h"
#include "platform/process.h"
#include "progression/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gpsum::cli {

namespace {

using step = run_trace::step;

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
    // Reached only by a value that is none of the cases above.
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

// Reads the file again and counts as the reader did, leaving out carriage returns, until
// text_bytes are passed; the next byte is where the reads stopped. With text_bytes 3, the bytes 5
// CR LF 7 x give offset 4 and byte x: four bytes precede it, but only three were counted. If the
// file cannot be opened, known stays false.
stop_point locate(dos::file_services& files, const std::string& name, std::uint64_t text_bytes) {
    stop_point p;
    dos::result opened = files.open(name.c_str(), dos::access::read_only);
    if (!opened.ok()) return p;
    auto handle = static_cast<std::int16_t>(opened.value);
    std::vector<unsigned char> block(512);
    std::uint64_t seen = 0;
    std::uint64_t raw = 0;
    std::vector<unsigned char> head;
    for (;;) {
        dos::result got = files.read(handle, block.data(), static_cast<std::uint16_t>(block.size()));
        // A failed read is taken as the end of the data, like an empty one: byte stays -1 and the
        // offset is the number of bytes read so far.
        if (!got.ok() || got.value <= 0) {
            p.known = true;
            p.offset = raw;
            break;
        }
        bool found = false;
        // raw goes up with i and is not reset between blocks, so it stays an offset in the whole
        // file. A break skips the increment and leaves it on the byte that stopped the search.
        for (int i = 0; i < got.value; ++i, ++raw) {
            unsigned char c = block[static_cast<std::size_t>(i)];
            if (head.size() < 3) head.push_back(c);
            // This comes before the count is tested, so a carriage return is never named as the
            // stopping byte: with 1 2 CR LF and a count of 2, the stop is the LF at offset 3.
            if (c == 13) continue;
            if (c == 26) {
                p.known = true;
                p.offset = raw;
                p.byte = 26;
                found = true;
                break;
            }
            if (seen == text_bytes) {
                p.known = true;
                p.offset = raw;
                p.byte = c;
                found = true;
                break;
            }
            ++seen;
        }
        if (found) break;
    }
    files.close(handle);
    p.byte_order_mark = p.offset == 0 && p.byte == 0xEF;
    return p;
}

// Only 0x21 to 0x7E are shown as characters. A space or a line end would be invisible between the
// quotes, so those come out by number alone, a space as byte 0x20.
std::string byte_text(int byte) {
    if (byte < 0) return "the end of the data";
    char text[32];
    if (byte == 26) return "a Ctrl-Z (0x1A), which ends the data";
    if (byte >= 0x21 && byte < 0x7F) std::snprintf(text, sizeof text, "'%c' (0x%02X)", byte, byte);
    else std::snprintf(text, sizeof text, "byte 0x%02X", byte);
    return text;
}

std::string value_line(extended x) { return short_decimal(x) + "  [" + bit_pattern(x) + "]"; }

// The flag is asked first: count is printed only for totals below 2^64.
std::string count_text(const loop_count& n) {
    if (n.at_least_2_64) return "2^64 or more (an even number)";
    return std::to_string(n.count);
}

// For a count of 1000 with 40 literal steps and 960 jumped in 3 runs, this gives "1000 iterations:
// 40 taken one by one, 960 in 3 runs of equal steps jumped".
std::string loop_text(const loop_count& n, const power_stats& s) {
    std::string t = count_text(n) + " iterations: " + std::to_string(s.literal_steps) + " taken one by one";
    if (s.runs_jumped > 0)
        t += ", " + std::to_string(s.steps_jumped) + " in " + std::to_string(s.runs_jumped) +
             " runs of equal steps jumped";
    if (s.fixed_point) t += ", then a fixed point: the rest only decides the sign";
    return t;
}

// A list and not a map, because the lines must come out in the order they were added. Labels
// become the keys of the JSON object, so no label may be added twice for one folder.
struct explanation {
    std::vector<std::pair<std::string, std::string>> lines;  // label, text
    void add(std::string label, std::string text) { lines.emplace_back(std::move(label), std::move(text)); }
};

}  // namespace

int explain_folder(const std::string& folder, const options& opts) {
    folder_files ff(folder.c_str(), batch_rules(opts, nullptr));
    bool escaped = false;
    if (!ff.ok()) {
        std::fprintf(stderr, "gpsum: %s: %s\n", line_name(folder, escaped).c_str(), std::strerror(ff.error()));
        return 1;
    }
    capture_files capture(ff.files());
    run_trace t;
    outcome o = run(capture, &t);
    std::string refusal;
    // Must come before stopped is worked out: a refusal clears the stop report and the text, and
    // sets status 1. The trace is left alone, so the steps below are still told.
    apply_refusal(o, refusal, ff.files());
    bool stopped = o.stop.fault_index != 0;
    // True once the run has gone past s, which relies on the steps being declared in the order
    // they are run. The comparison is strict because t.at is the step under way: a run stopped in
    // the ratio shows maz and maz2 but not q.
    auto reached = [&](step s) { return static_cast<int>(t.at) > static_cast<int>(s); };

    explanation e;
    // JSON gets the raw name, since json_string does its own escaping when the object is built;
    // escaping here as well would do it twice.
    e.add("folder", opts.json ? folder : line_name(folder, escaped));
    if (!o.input_opened) {
        std::string why = !o.input_candidates.empty() ? "ambiguous: " + o.input_candidates
                                                      : std::string(dos_error_text(o.input_error));
        e.add("ievads.txt", "not opened (" + why + "); N and M stay 0 and no member is read");
    } else {
        e.add("ievads.txt", "read as " + o.input_name);
    }
    if (reached(step::reading_ir)) {
        e.add("N (ir)", value_line(t.ir) + ((t.state_after_ir & failbit) != 0 ? "  (not read: stays 0)" : ""));
    }
    if (reached(step::reading_max)) {
        e.add("M (max)", value_line(t.max) + ((t.state_after_max & failbit) != 0 ? "  (not read: stays 0)" : ""));
    }
    stop_point where;
    if (reached(step::reading_members)) {
        e.add("members read", std::to_string(t.member_reads));
        if (o.input_opened) where = locate(ff.files(), o.input_name, t.bytes_taken);
        std::string at = where.known ? "at byte offset " + std::to_string(where.offset) + ", " +
                                           (where.byte_order_mark ? "a UTF-8 byte-order mark (0xEF 0xBB 0xBF)"
                                                                  : byte_text(where.byte))
                                     : "where the data ended";
        // Tells data that ran out from a character that does not belong. Ctrl-Z counts as the end,
        // and so does a place that was not found, as its byte is still -1.
        bool at_end = where.byte < 0 || where.byte == 26;
        // Asked in reading order, so the earliest failure gives the reason; after a failed N, the
        // later states are not consulted.
        if ((t.state_after_ir & failbit) != 0) {
            e.add("reading stopped", at + (at_end ? ": no number at all; N and M stay 0"
                                                  : ": N is not a number; it reads as 0 and M stays 0"));
        } else if ((t.state_after_max & failbit) != 0) {
            e.add("reading stopped", at + (at_end ? ": no M; it stays 0" : ": M is not a number; it reads as 0"));
        } else if (t.member_failed) {
            // A member that was there but malformed is asked about before the general failure
            // below, which is then left to mean that the members ran out.
            e.add("reading stopped", at + ": not a number; that member counts as 0, and every later one too");
        } else if ((t.state_after_members & failbit) != 0) {
            e.add("reading stopped", at + ": fewer members than N; each missing one repeats the last read");
        } else {
            e.add("reading stopped", at + ", after the N members");
        }
        if (o.input_read_error) e.add("read error", "the system refused a read: the data ended there (status 1)");
        e.add("smallest (maz)", value_line(t.maz));
        e.add("second smallest (maz2)", value_line(t.maz2));
        if (t.sentinel_kept)
            e.add("note", "the starting bound 999999 was never displaced: no member below it took its place");
    }
    if (reached(step::ratio)) e.add("ratio (q = maz2 / maz)", value_line(t.q));
    // A ratio of 1 has its own sums because the general formulas divide by q - 1, which would be
    // 0. With maz 3, M 5 and N 2, rez is 15 and rez2 is 15 - 6 = 9.
    if (t.ratio_one && reached(step::ratio_one)) {
        e.add("case", "the ratio is exactly 1: rez = maz * max, rez2 = rez - maz * ir is the result");
        e.add("rez", value_line(t.rez));
        e.add("rez2", value_line(t.rez2));
    }
    // The test for ratio_one is needed besides reached: a run with the ratio 1 also gets past this
    // step's place in the order, without going through the loops.
    if (!t.ratio_one && reached(step::first_power_loop)) {
        e.add("first power loop", loop_text(t.first_count, t.first_loop));
        // Widening a single to extended is exact, so both bit patterns stand for the same number.
        e.add("jauda", value_line(ext_from_single(t.jauda)) + "  [single " + bit_pattern(t.jauda) + "]");
    }
    if (!t.ratio_one && reached(step::rez)) e.add("rez", value_line(t.rez));
    if (!t.ratio_one && reached(step::second_power_loop)) {
        e.add("second power loop", loop_text(t.second_count, t.second_loop));
        e.add("kvadr", value_line(ext_from_single(t.kvadr)) + "  [single " + bit_pattern(t.kvadr) + "]");
    }
    if (!t.ratio_one && reached(step::rez2)) e.add("rez2", value_line(t.rez2));
    // With maz 1, q 2, jauda 32 and kvadr 4, rez is 31, rez2 is 3 and rez3 is 28.
    if (!t.ratio_one && reached(step::rez3)) e.add("rez3 = rez - rez2", value_line(t.rez3));
    if (stopped) {
        e.add("stopped", std::string("in ") + step_name(t.at) + ": " + o.stop.message());
        e.add("standard error", quoted_bytes(std::string_view(o.stop.lines, o.stop.length)));
        e.add("izvads.txt", "left as it is; status 3");
    } else {
        e.add("form", t.scientific ? "scientific notation, 7 significant digits"
                                   : "fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)");
        e.add("text", quoted_bytes(o.text));
        e.add("status", std::to_string(o.status) + (o.status == 0 ? "" : " (" + failure_reason(o) + ")"));
    }

    std::string out;
    if (opts.json) {
        out = "{";
        bool first = true;
        for (const auto& [label, text] : e.lines) {
            if (!first) out += ",";
            first = false;
            out += json_string(label) + ":" + json_string(text);
        }
        // The comma needs no test for a first field: the folder line is always in the list. These
        // three fields give a program the bare values, where the lines above are worded for a
        // person.
        out += ",\"status_code\":" + std::to_string(o.status);
        out += ",\"result\":" + (stopped ? std::string("null") : json_string(o.text));
        out += ",\"fault\":" + (stopped ? json_string(o.stop.message()) : std::string("null"));
        out += "}\n";
    } else {
        // Lines the texts up two spaces after the longest label's colon. If that label has 22
        // characters, "folder" gets 22 + 2 - 6 = 18 spaces. As width is the maximum, the unsigned
        // subtraction cannot wrap.
        std::size_t width = 0;
        for (const auto& line : e.lines) width = std::max(width, line.first.size());
        for (const auto& [label, text] : e.lines) out += label + ":" + std::string(width + 2 - label.size(), ' ') + text + "\n";
    }
    // The flush belongs to the test, since buffered output may fail only when it is really
    // written. A run that already failed keeps its own status; only a 0 becomes 1.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "gpsum: write error: %s\n", std::strerror(errno));
        return o.status == 0 ? 1 : o.status;
    }
    return o.status;
}

}  // namespace gpsum::cli
