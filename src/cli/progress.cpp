/*
 * Draws, redraws and erases one line on standard error, with drawn_ holding how many bytes of it
 * are showing. A tick that is due blanks the old line and writes the new one in a single write;
 * erase blanks it and sets drawn_ to 0, so that a second erase does nothing.
 */
#include "cli/progress.h"

#include "platform/process.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace gpsum::cli {

namespace {

// Quiet for the first second, so that a short batch shows nothing; then
// at most four drawings a second.
constexpr progress_line::clock::duration first_draw = std::chrono::seconds(1);
constexpr progress_line::clock::duration between_draws = std::chrono::milliseconds(250);
// One byte short of 80 columns, so that the cursor after it wraps nowhere.
constexpr unsigned widest = 79;

}  // namespace

progress_line::progress_line(bool shown, std::uint64_t total, bool erase_for_output)
    : shown_(shown), erase_for_output_(erase_for_output), total_(total) {
    // The times stay unset when nothing is shown; tick checks shown_ before tick_at reads them.
    if (!shown_) return;
    start_ = clock::now();
    next_draw_ = start_ + first_draw;
}

progress_line::~progress_line() { erase(); }

void progress_line::erase() {
    if (drawn_ == 0) return;
    // Room for both carriage returns and the longest line: format never returns more than widest.
    char blanks[widest + 2];
    blanks[0] = '\r';
    std::fill_n(blanks + 1, drawn_, ' ');
    blanks[drawn_ + 1] = '\r';
    write_standard_error(blanks, drawn_ + 2);
    drawn_ = 0;
}

unsigned progress_line::format(char* text, std::uint64_t done, std::uint64_t failed, std::uint64_t total,
                               clock::duration elapsed) {
    double seconds = std::chrono::duration<double>(elapsed).count();
    // The mean over the whole batch, not the current speed.
    double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    char line[160];
    int n = 0;
    if (total != 0)
        n = std::snprintf(line, sizeof line, "gpsum: %" PRIu64 " of %" PRIu64 " folders, %" PRIu64 " failed, %.0f/s",
                          done, total, failed, rate);
    else
        n = std::snprintf(line, sizeof line, "gpsum: %" PRIu64 " folders, %" PRIu64 " failed, %.0f/s", done, failed,
                          rate);
    // An unknown total is 0 and gets no time left; the test also keeps total - done from wrapping
    // below zero.
    if (total > done && rate > 0 && n > 0) {
        // Rounded up, so that it reaches 0 only at the end.
        double left = static_cast<double>(total - done) / rate;
        const char* unit = "s";
        // With 200 of 1000 done in 10 s the rate is 20/s and 40 s are left; 150 s become 2.5 and
        // show as 3 min, 7200 s as 2 h.
        if (left >= 6000) {
            left /= 3600;
            unit = "h";
        } else if (left >= 100) {
            left /= 60;
            unit = "min";
        }
        // Keeps the conversion below within an unsigned long of 32 bits.
        if (left > 1e9) left = 1e9;
        auto whole = static_cast<unsigned long>(left);
        if (static_cast<double>(whole) < left) ++whole;
        n += std::snprintf(line + n, sizeof line - static_cast<unsigned>(n), ", %lu %s left", whole, unit);
    }
    unsigned length = n < 0 ? 0 : static_cast<unsigned>(n);
    if (length > widest) length = widest;
    // No NUL is added: the caller uses the length. A line that is too long loses its end, the time
    // left first.
    std::copy_n(line, length, text);
    return length;
}

bool output_shares_progress() {
    if (standard_stream_is_terminal(1)) return true;
    dos::file_identity out, err;
    return identify_descriptor(1, out) && identify_descriptor(2, err) && out.device == err.device &&
           out.index == err.index;
}

void progress_line::tick_at(clock::time_point now) {
    if (now < next_draw_) return;
    // Counted from this drawing, not from when it was due, so that a late tick is not followed by
    // a burst.
    next_draw_ = now + between_draws;
    // The reports printed so far reach the terminal first.
    if (erase_for_output_) std::fflush(stdout);
    // The largest case is a carriage return, 79 blanks, another return and 79 bytes of text, 160
    // in all.
    char bytes[2 * widest + 3];
    unsigned size = 0;
    if (drawn_ != 0) {
        bytes[size++] = '\r';
        std::fill_n(bytes + size, drawn_, ' ');
        size += drawn_;
    }
    bytes[size++] = '\r';
    unsigned length = format(bytes + size, done_, failed_, total_, now - start_);
    write_standard_error(bytes, size + length);
    drawn_ = length;
}

}  // namespace gpsum::cli
