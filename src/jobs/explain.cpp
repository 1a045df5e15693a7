#include "jobs/explain.h"

#include "jobs/capture_files.h"
#include "jobs/folder_job.h"
#include "numfiles/filestream.h"
#include "numfiles/name_lookup.h"
#include "numfiles/text_mode.h"
#include "platform/process.h"
#include "progression/run.h"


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
    loop_power jauda{}, kvadr{};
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
    void power_loop(step loop, loop_count n, const power_stats& stats, const loop_power& power) override {
        bool first = loop == step::first_power_loop;
        (first ? first_count : second_count) = n;
        (first ? first_loop : second_loop) = stats;
        (first ? jauda : kvadr) = power;
    }
    void formatted_as(bool in_scientific) override { scientific = in_scientific; }

private:
    std::uint16_t last_state_ = 0;
};

// Where the reads stopped in the file itself: the text the reader saw has
// no carriage returns, the file may.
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

}  // namespace

folder_record explain_folder(const std::string& folder, bool follow_symlinks, arithmetic_variant variant) {
    folder_record r = new_record(record_kind::explain, folder);
    folder_files ff(folder.c_str(), batch_rules(follow_symlinks, false, nullptr));
    if (!ff.ok()) {
        folder_not_entered(r, ff.error());
        return r;
    }
    name_lookup names(ff.files());
    explain_with(r, names, variant);
    return r;
}

void explain_with(folder_record& r, name_lookup& names, arithmetic_variant variant) {
    capture_files capture(names);
    explain_trace t;
    outcome o = run(capture, t, variant);
    // The reason as a run of the folder gives it.
    std::string reason;
    if (o.status != 0) reason = reason_of(o, names);
    apply_refusal(o, reason, names);
    record_run(r, o, reason, names);
    if (r.stopped()) r.standard_error.assign(o.stop.lines, o.stop.length);

    explain_facts& f = r.explained;
    f.variant = variant;
    f.variant_declined = o.variant_declined;
    f.at = t.at;
    f.opened = o.input_seen.opened;
    f.ambiguity = names.ambiguity(input_name);
    f.open_error = o.input_seen.open_error;
    f.input_is_directory = input_is_directory(o, names);
    f.read_error = o.input_seen.read_error;
    f.ir = t.ir;
    f.max = t.max;
    f.ir_failed = (t.state_after_ir & failbit) != 0;
    f.max_failed = (t.state_after_max & failbit) != 0;
    f.member_reads = t.member_reads;
    f.member_failed = t.member_failed;
    f.members_short = (t.state_after_members & failbit) != 0;
    // Text bytes the file gave before the reads ended, and those they took.
    std::uint64_t bytes_delivered = o.input_seen.delivered;
    std::uint64_t bytes_taken = bytes_delivered - t.held;
    if (f.reached(step::reading_members) && f.opened) f.where = locate(names, r.input_name, bytes_taken);
    // A refused read ended the data where the reads had taken all it gave:
    // what the file holds from there on, read again here, is nothing the
    // run saw.
    f.cut_by_read_error = f.read_error && bytes_taken == bytes_delivered;
    f.maz = t.maz;
    f.maz2 = t.maz2;
    f.sentinel_kept = t.sentinel_kept;
    f.q = t.q;
    f.ratio_one = t.ratio_one;
    f.first_count = t.first_count;
    f.second_count = t.second_count;
    f.first_loop = t.first_loop;
    f.second_loop = t.second_loop;
    f.jauda = t.jauda;
    f.kvadr = t.kvadr;
    f.rez = t.rez;
    f.rez2 = t.rez2;
    f.rez3 = t.rez3;
    f.scientific = t.scientific;
}

}  // namespace gpsum::cli
