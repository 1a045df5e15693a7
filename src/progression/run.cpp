#include "progression/run.h"

#include "numfiles/filestream.h"
#include "numfiles/file_names.h"
#include "numfiles/number_reader.h"
#include "numfiles/result_formatter.h"
#include "platform/folder_policy.h"
#include "progression/fp_environment.h"
#include "progression/input_reads.h"
#include "progression/power_loop.h"
#include "progression/recovery.h"

#include <cstring>
#include <new>

namespace gpsum {

namespace {

constexpr int status_written = 0;
constexpr int status_not_written = 1;

// A stream the run may or may not have made yet, owned by the frame outside
// the guarded step so that an error stop can release it.
class stream_slot {
public:
    stream_slot() = default;
    ~stream_slot() { reset(); }
    stream_slot(const stream_slot&) = delete;
    stream_slot& operator=(const stream_slot&) = delete;

    filestream& make(dos::file_services& files) {
        reset();
        made_ = new (storage_) filestream(files);
        return *made_;
    }
    void reset() {
        if (made_ != nullptr) made_->~filestream();
        made_ = nullptr;
    }

private:
    alignas(filestream) unsigned char storage_[sizeof(filestream)];
    filestream* made_ = nullptr;
};

class no_observer final : public run_observer {};

struct run_frame {
    dos::file_services& files;
    run_observer& watch;
    arithmetic_variant variant;
    outcome result;
    // The input's services: what its reads met goes into the outcome.
    input_reads input;
    stream_slot infile;
    stream_slot outfile;
    // The folder's interrupts wait from izvads.txt's truncation to its close.
    bool output_held = false;
    recovery_point recovery;
};

// Closes izvads.txt if a stop left it open, and lets the interrupts through
// once it is closed.
void end_output(run_frame& f) {
    f.outfile.reset();
    if (!f.output_held) return;
    f.output_held = false;
    f.files.policy().release_interrupts();
}

// What became of izvads.txt, from what its stream saw and its state after
// the close.
output_fate fate_of(const file_record& seen, std::uint16_t state) {
    if (seen.open_error == dos::error_ambiguous_name) return output_fate::ambiguous;
    if (!seen.opened) {
        if ((seen.found_attributes & dos::attribute_directory) != 0) return output_fate::directory;
        if ((seen.found_attributes & dos::attribute_read_only) != 0) return output_fate::read_only;
        return output_fate::not_openable;
    }
    if (seen.write_error || (state & badbit) != 0) return output_fate::write_failed;
    if (seen.close_error) return output_fate::close_failed;
    return output_fate::written;
}

// The result's text as the outcome keeps it: the sign, then the digits.
void keep_text(outcome& o, const formatted& text) {
    unsigned length = 0;
    if (text.negative) o.text[length++] = '-';
    auto digits = static_cast<unsigned>(std::strlen(text.text));
    std::memcpy(o.text + length, text.text, digits);
    o.text_length = length + digits;
    o.text[o.text_length] = '\0';
}

// Writes the result to izvads.txt; true when it reached the file in full.
bool write_result(run_frame& f, extended result) {
    // Every pending fault report is in before the output file is touched.
    ext_settle(result);
    f.watch.entered(run_step::writing);
    filestream& outfile = f.outfile.make(f.files);
    file_record& seen = f.result.output_seen;
    write_opening opening = create_for_writing(outfile, output_name, true);
    f.output_held = opening.holding;
    seen.opened = outfile.state == 0;
    seen.open_error = opening.error;
    seen.found_attributes = opening.found_attributes;
    f.watch.entered(run_step::formatting);
    formatted text;
    put_extended(outfile, result, &text);
    f.watch.entered(run_step::writing);
    closing closed = close(outfile);
    seen.write_error = closed.write_failed;
    seen.close_error = closed.close_failed;
    keep_text(f.result, text);
    f.result.value = result;
    f.watch.formatted_as(text.scientific);
    f.result.output = fate_of(seen, outfile.state);
    bool written = outfile.state == 0;
    // The output stream goes at the end of the branch that made it.
    end_output(f);
    return written;
}

// power = single(power × q) n times, as the program takes the loop; a
// variant's, literally, its powers stored to single unless they are kept
// extended.
[[gnu::always_inline]] inline loop_power power_loop(single power, extended q, loop_count n, power_stats& stats,
                                                    arithmetic_variant variant) {
    loop_power p;
    if (variant == arithmetic_variant::program) {
        p.stored = power_after(power, q, n, &stats);
        p.value = ext_from_single(p.stored);
        return p;
    }
    p.is_single = variant != arithmetic_variant::extended_powers;
    p.value = power_literal(ext_from_single(power), q, n.count, p.is_single);
    stats.literal_steps = n.count;
    // Exact: the value is a single's.
    if (p.is_single) p.stored = ext_to_single(p.value);
    return p;
}

// The run's own steps.  Everything it owns lives in the frame; its locals
// are values only, which a jump to the recovery point may abandon.  Never
// inlined into the function that sets the recovery point, whose own locals
// a jump could clobber.
[[gnu::noinline]] void progression(run_frame& f) {
    run_observer& watch = f.watch;
    const arithmetic_variant variant = f.variant;
    const bool literal = variant != arithmetic_variant::program;
    const int bits = significand_bits(variant);
    // A variant's loops are literal, and none of its builds ended a loop
    // above the limit.
    auto beyond_variant = [&](const loop_count& n) {
        if (!literal || (!n.at_least_2_64 && n.count <= variant_loop_limit)) return false;
        f.result.variant_declined = true;
        f.result.status = status_not_written;
        return true;
    };
    extended maz = ext_from_i32(999999);
    extended maz2 = ext_from_i16(0);
    single jauda = ext_to_single(ext_from_i16(1));
    single kvadr = jauda;
    // ir and max keep +0 when their reads store nothing.
    extended ir = ext_from_i16(0);
    extended max = ext_from_i16(0);
    extended sk = ext_from_i16(0);
    const extended one = ext_from_i16(1);

    filestream& infile = f.infile.make(f.input);
    file_record& input = f.result.input_seen;
    input.open_error = open_for_reading(infile, input_name);
    input.opened = input.open_error == dos::error_none;
    // An input never read for want of memory for the stream's buffer ends
    // the folder as one the system could not read.
    if (infile.buffer == nullptr) f.files.policy().refuse_folder(input.open_error);
    watch.entered(run_step::reading_ir);
    read_number(infile, ir, bits);
    watch.read_ir(infile, ir);
    watch.entered(run_step::reading_max);
    read_number(infile, max, bits);
    watch.read_max(infile, max);

    watch.entered(run_step::reading_members);
    // The counter counts 0, 1, 2, ... while it is below ir, as an extended
    // counter would: each step of such a counter is exact below 2^64, and
    // the integers below ir are iterations_below(ir) in number (the power
    // loops count the same way).  A 16-bit counter would wrap at 32768.
    int reads_after_failure = 0;
    loop_count members = iterations_below(ir);
    if (beyond_variant(members)) {
        close(infile);
        return;
    }
    for (std::uint64_t i = 0; members.at_least_2_64 || i < members.count; ++i) {
        // A failed stream leaves sk as it is, and a constant sk can change
        // maz and maz2 in two iterations at most: the rest are skipped.
        if (infile.state != 0 && ++reads_after_failure > 2) break;
        read_number(infile, sk, bits);
        watch.read_member(infile);
        if (ext_less_plain(sk, maz)) {
            maz2 = maz;
            maz = sk;
        } else if (ext_less_plain(sk, maz2)) {
            maz2 = sk;
        }
    }
    watch.members_done(infile, maz, maz2);
    input.close_error = close(infile).close_failed;

    watch.entered(run_step::ratio);
    extended q = ext_div(maz2, maz);
    watch.computed(run_value::q, q);
    bool written;
    if (ext_equal(q, one)) {
        watch.entered(run_step::ratio_one);
        extended rez = ext_mul(maz, max);
        watch.computed(run_value::rez, rez);
        extended rez2 = ext_sub(rez, ext_mul(maz, ir));
        watch.computed(run_value::rez2, rez2);
        written = write_result(f, rez2);
    } else {
        // jauda = single(jauda × q) once for each of 0, 1, 2, ... below max,
        // then the sum ((jauda − 1) × maz) / (q − 1), the difference first,
        // as three rounded operations; kvadr likewise below ir.
        watch.entered(run_step::first_power_loop);
        loop_count first_count = iterations_below(max);
        if (beyond_variant(first_count)) return;
        power_stats first_stats;
        loop_power first = power_loop(jauda, q, first_count, first_stats, variant);
        watch.power_loop(run_step::first_power_loop, first_count, first_stats, first);
        watch.entered(run_step::rez);
        extended rez = ext_div(ext_mul(ext_sub(first.value, one), maz), ext_sub(q, one));
        watch.computed(run_value::rez, rez);

        watch.entered(run_step::second_power_loop);
        loop_count second_count = iterations_below(ir);
        power_stats second_stats;
        loop_power second = power_loop(kvadr, q, second_count, second_stats, variant);
        watch.power_loop(run_step::second_power_loop, second_count, second_stats, second);
        watch.entered(run_step::rez2);
        extended rez2 = ext_div(ext_mul(ext_sub(second.value, one), maz), ext_sub(q, one));
        watch.computed(run_value::rez2, rez2);

        watch.entered(run_step::rez3);
        extended rez3 = ext_sub(rez, rez2);
        watch.computed(run_value::rez3, rez3);
        written = write_result(f, rez3);
    }
    watch.entered(run_step::done);
    input.read_error = f.input.refused();
    bool input_whole = input.opened && !input.read_error;
    f.result.status = input_whole && written ? status_written : status_not_written;
}

// Kept out of line: the frame lives in the caller, not in the function that
// sets the recovery point, so nothing it holds is lost to the jump.
[[gnu::noinline]] void guarded_progression(run_frame& f) {
    arm_recovery(f.recovery);
    if (GPSUM_RECOVERY_SET(f.recovery.buffer) == 0) {
        progression(f);
        disarm_recovery(f.recovery);
        return;
    }
    // An error stop: the recovery point was disarmed by the jump.
    f.result.status = error_stop_status;
    f.result.stop = f.recovery.report;
    f.result.output = output_fate::not_reached;
}

}  // namespace

outcome run(dos::file_services& folder, run_observer& observer, arithmetic_variant variant) {
    run_frame f{folder, observer, variant, {}, input_reads(folder), {}, {}, false, {}};
    if (!fp_install()) {
        f.result.setup_failed = true;
        f.result.status = status_not_written;
        return f.result;
    }
    fp_setup(variant);
    guarded_progression(f);
    // Whatever a stop left open goes now: the output stream, then the input.
    end_output(f);
    f.infile.reset();
    f.result.input_seen.read_error = f.input.refused();
    f.result.input_seen.delivered = f.input.delivered();
    // The next run on this thread starts from a clean unit.
    fp_setup();
    return f.result;
}

outcome run(dos::file_services& folder, run_observer& observer) {
    return run(folder, observer, arithmetic_variant::program);
}

outcome run(dos::file_services& folder) {
    no_observer none;
    return run(folder, none);
}

}  // namespace gpsum
