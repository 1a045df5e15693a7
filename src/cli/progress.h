// The progress line of a batch on standard error: folders done, failures,
// the rate and, when the total is known, the time left, rewritten in place
// a few times a second once the batch has run for a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace gpsum::cli {

class progress_line {
public:
    using clock = std::chrono::steady_clock;

    // shown false: every call does nothing.  total: the folders of the
    // batch, 0 when not known.  erase_for_output: report lines on the
    // standard output erase the line too (the two share a terminal).
    progress_line(bool shown, std::uint64_t total, bool erase_for_output);
    // Erases the line for good.
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    // Before report lines go out: out to the standard output, err to the
    // standard error.  The line is redrawn at a later tick.
    void before_report(bool out, bool err) {
        if (drawn_ != 0 && (err || (out && erase_for_output_))) erase();
    }
    // The folders reported so far and those that failed; redraws when due.
    void reported(std::uint64_t done, std::uint64_t failed) {
        done_ = done;
        failed_ = failed;
        tick();
    }
    // The batch holds more folders than it was thought to (a named archive
    // holds many): the total is not known after all.
    void forget_total() { total_ = 0; }
    // Redraws the line when it is due; called at every wait too.
    void tick() {
        if (shown_) tick_at(clock::now());
    }
    // Takes the line off the terminal: a carriage return, blanks over it
    // and a carriage return.  Writes go straight to the handle and a
    // failed one is ignored: the line is only a help to the eye.
    void erase();

    // The text of the line (at most 79 bytes, no line end) for the counts
    // after elapsed of the batch.
    static unsigned format(char* text, std::uint64_t done, std::uint64_t failed, std::uint64_t total,
                           clock::duration elapsed);

private:
    void tick_at(clock::time_point now);

    bool shown_;
    bool erase_for_output_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
    std::uint64_t failed_ = 0;
    clock::time_point start_;
    clock::time_point next_draw_;
    unsigned drawn_ = 0;  // the length of the line on the terminal, 0 when none
};

// Whether report lines on the standard output must erase the line too: the
// output shows on a terminal, or goes to the same file as the error.
bool output_shares_progress();

}  // namespace gpsum::cli
