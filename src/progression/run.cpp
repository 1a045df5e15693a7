#include "progression/run.h"

#include "numfiles/filestream.h"
#include "numfiles/number_reader.h"
#include "numfiles/result_formatter.h"
#include "progression/fp_environment.h"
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

struct run_frame {
    dos::file_services& files;
    run_trace* trace;
    outcome result;
    folder_names names{files};
    stream_slot infile;
    stream_slot outfile;
    recovery_point recovery;
};

void at(run_frame& f, run_trace::step s) {
    if (f.trace != nullptr) f.trace->at = s;
}

output_fate refusal_of(const filestream& stream) {
    if ((stream.found_attributes & dos::attribute_directory) != 0) return output_fate::directory;
    if ((stream.found_attributes & dos::attribute_read_only) != 0) return output_fate::read_only;
    return output_fate::not_openable;
}

// Writes the result; true when it reached the file in full.
bool write_result(run_frame& f, extended result) {
    // Every pending fault report is in before the output file is touched.
    ext_settle(result);
    at(f, run_trace::step::writing);
    filestream& outfile = f.outfile.make(f.files);
    create_for_writing(outfile, output_name, &f.names);
    at(f, run_trace::step::formatting);
    formatted text;
    put_extended(outfile, result, &text);
    at(f, run_trace::step::writing);
    bool opened = outfile.handle >= 0;
    close(outfile);

    outcome& o = f.result;
    unsigned length = 0;
    if (text.negative) o.text[length++] = '-';
    auto digits = static_cast<unsigned>(std::strlen(text.text));
    std::memcpy(o.text + length, text.text, digits);
    o.text_length = length + digits;
    o.text[o.text_length] = '\0';
    if (f.trace != nullptr) f.trace->scientific = text.scientific;

    if (outfile.name_used != nullptr) o.output_name = outfile.name_used;
    if (outfile.name_ambiguous) {
        o.output = output_fate::ambiguous;
        o.output_candidates = f.names.other_case(output_name).candidates;
    } else if (!opened) {
        o.output = refusal_of(outfile);
        o.output_error = outfile.open_error;
    } else if (outfile.write_error || (outfile.state & badbit) != 0) {
        o.output = output_fate::write_failed;
    } else if (outfile.close_error) {
        o.output = output_fate::close_failed;
    } else {
        o.output = output_fate::written;
    }
    bool written = outfile.state == 0;
    // The output stream goes at the end of the branch that made it.
    f.outfile.reset();
    return written;
}

// Where one power loop's figures go, for a trace.
struct trace_of_loop {
    run_trace::step loop;
    run_trace::step sum;
    loop_count* count = nullptr;
    power_stats* stats = nullptr;
    single* power = nullptr;
};

// One power loop and the sum it gives: power = single(power × q) once for
// each of 0, 1, 2, ... below bound, then ((power − 1) × maz) / (q − 1), the
// difference first, as three rounded operations.
extended sum_through(run_frame& f, single& power, extended q, extended bound, extended maz,
                     const trace_of_loop& t) {
    const extended one = ext_from_i16(1);
    at(f, t.loop);
    loop_count n = iterations_below(bound);
    if (t.count != nullptr) *t.count = n;
    power = power_after(power, q, n, t.stats);
    if (t.power != nullptr) *t.power = power;
    at(f, t.sum);
    return ext_div(ext_mul(ext_sub(ext_from_single(power), one), maz), ext_sub(q, one));
}

// The run's own steps.  Everything it owns lives in the frame; its locals
// are values only, which a jump to the recovery point may abandon.  Never
// inlined into the function that sets the recovery point, whose own locals
// a jump could clobber.
[[gnu::noinline]] void progression(run_frame& f) {
    run_trace* trace = f.trace;
    extended maz = ext_from_i32(999999);
    extended maz2 = ext_from_i16(0);
    single jauda = ext_to_single(ext_from_i16(1));
    single kvadr = jauda;
    // ir and max keep +0 when their reads store nothing.
    extended ir = ext_from_i16(0);
    extended max = ext_from_i16(0);
    extended sk = ext_from_i16(0);
    const extended one = ext_from_i16(1);

    filestream& infile = f.infile.make(f.files);
    open_for_reading(infile, input_name);
    if (infile.state != 0 && infile.open_error == dos::error_file_not_found) {
        const folder_names::found& other = f.names.other_case(input_name);
        if (other.kind == folder_names::match::one) {
            open_for_reading(infile, other.name.c_str());
            f.result.input_name = other.name;
        } else if (other.kind == folder_names::match::several) {
            f.result.input_candidates = other.candidates;
        }
    }
    f.result.input_opened = infile.state == 0;
    f.result.input_error = infile.open_error;
    at(f, run_trace::step::reading_ir);
    read_number(infile, ir);
    if (trace != nullptr) trace->ir = ir, trace->state_after_ir = infile.state;
    at(f, run_trace::step::reading_max);
    read_number(infile, max);
    if (trace != nullptr) trace->max = max, trace->state_after_max = infile.state;

    at(f, run_trace::step::reading_members);
    // The counter counts 0, 1, 2, ... while it is below ir, as an extended
    // counter would: each step of such a counter is exact below 2^64, and
    // the integers below ir are iterations_below(ir) in number (the power
    // loops count the same way).  A 16-bit counter would wrap at 32768.
    int reads_after_failure = 0;
    loop_count members = iterations_below(ir);
    for (std::uint64_t i = 0; members.at_least_2_64 || i < members.count; ++i) {
        // A failed stream leaves sk as it is, and a constant sk can change
        // maz and maz2 in two iterations at most: the rest are skipped.
        if (infile.state != 0 && ++reads_after_failure > 2) break;
        bool could_read = infile.state == 0;
        read_number(infile, sk);
        if (trace != nullptr && could_read) {
            if ((infile.state & failbit) == 0) ++trace->member_reads;
            else if ((infile.state & eofbit) == 0 || infile.get_pos != infile.get_end) trace->member_failed = true;
        }
        if (ext_less_plain(sk, maz)) {
            maz2 = maz;
            maz = sk;
        } else if (ext_less_plain(sk, maz2)) {
            maz2 = sk;
        }
    }
    if (trace != nullptr) {
        trace->state_after_members = infile.state;
        trace->bytes_taken = infile.delivered - static_cast<std::uint64_t>(infile.get_end - infile.get_pos);
        trace->stop_byte = infile.get_pos != infile.get_end ? *infile.get_pos : -1;
        trace->maz = maz;
        trace->maz2 = maz2;
        trace->sentinel_kept = maz == ext_from_i32(999999) || maz2 == ext_from_i32(999999);
    }
    f.result.input_read_error = infile.read_error;
    close(infile);

    at(f, run_trace::step::ratio);
    extended q = ext_div(maz2, maz);
    if (trace != nullptr) trace->q = q;
    bool written;
    if (ext_equal(q, one)) {
        at(f, run_trace::step::ratio_one);
        if (trace != nullptr) trace->ratio_one = true;
        extended rez = ext_mul(maz, max);
        extended rez2 = ext_sub(rez, ext_mul(maz, ir));
        if (trace != nullptr) trace->rez = rez, trace->rez2 = rez2;
        written = write_result(f, rez2);
    } else {
        // The power loops: jauda = single(jauda × q) once for each of
        // 0, 1, 2, ... below max; then kvadr likewise below ir.
        trace_of_loop first{run_trace::step::first_power_loop, run_trace::step::rez};
        if (trace != nullptr) first = {first.loop, first.sum, &trace->first_count, &trace->first_loop, &trace->jauda};
        extended rez = sum_through(f, jauda, q, max, maz, first);
        if (trace != nullptr) trace->rez = rez;
        trace_of_loop second{run_trace::step::second_power_loop, run_trace::step::rez2};
        if (trace != nullptr)
            second = {second.loop, second.sum, &trace->second_count, &trace->second_loop, &trace->kvadr};
        extended rez2 = sum_through(f, kvadr, q, ir, maz, second);
        at(f, run_trace::step::rez3);
        extended rez3 = ext_sub(rez, rez2);
        if (trace != nullptr) trace->rez2 = rez2, trace->rez3 = rez3;
        written = write_result(f, rez3);
    }
    at(f, run_trace::step::done);
    bool input_whole = f.result.input_opened && !f.result.input_read_error;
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

outcome run(dos::file_services& folder, run_trace* trace) {
    run_frame f{folder, trace, {}, folder_names{folder}, {}, {}, {}};
    if (!fp_install()) {
        f.result.setup_failed = true;
        f.result.status = status_not_written;
        return f.result;
    }
    fp_setup();
    guarded_progression(f);
    // Whatever a stop left open goes now: the output stream, then the input.
    f.outfile.reset();
    f.infile.reset();
    // The next run on this thread starts from a clean unit.
    fp_setup();
    return f.result;
}

}  // namespace gpsum
