#include "numfiles/filestream.h"
#include "numfiles/number_reader.h"
#include "numfiles/result_formatter.h"
#include "platform/extended.h"
#include "progression/power_loop.h"
#include "progression/run.h"

namespace gpsum {

namespace {

constexpr int status_written = 0;
constexpr int status_not_written = 1;

// Writes the result; true when it reached the file in full.
bool write_result(extended result) {
    // Every pending fault report is in before the output file is touched.
    ext_settle(result);
    filestream outfile;
    create_for_writing(outfile, "izvads.txt");
    put_extended(outfile, result);
    close(outfile);
    return outfile.state == 0;
}

}  // namespace

int main() {
    extended maz = ext_from_i32(999999);
    extended maz2 = ext_from_i16(0);
    single jauda = ext_to_single(ext_from_i16(1));
    single kvadr = jauda;
    // ir and max keep +0 when their reads store nothing.
    extended ir = ext_from_i16(0);
    extended max = ext_from_i16(0);
    extended sk = ext_from_i16(0);
    const extended one = ext_from_i16(1);

    filestream infile;
    open_for_reading(infile, "ievads.txt");
    bool input_opened = infile.state == 0;
    read_number(infile, ir);
    read_number(infile, max);

    // The counter is an extended real counting up by one: exact for any
    // count the loop can reach, where a 16-bit counter would wrap at 32768.
    int reads_after_failure = 0;
    for (extended i = ext_from_i16(0); ext_less(i, ir); i = ext_add(i, one)) {
        // A failed stream leaves sk as it is, and a constant sk can change
        // maz and maz2 in two iterations at most: the rest are skipped.
        if (infile.state != 0 && ++reads_after_failure > 2) break;
        read_number(infile, sk);
        if (ext_less(sk, maz)) {
            maz2 = maz;
            maz = sk;
        } else if (ext_less(sk, maz2)) {
            maz2 = sk;
        }
    }
    close(infile);

    extended q = ext_div(maz2, maz);
    bool written;
    if (ext_equal(q, one)) {
        extended rez = ext_mul(maz, max);
        extended rez2 = ext_sub(rez, ext_mul(maz, ir));
        written = write_result(rez2);
    } else {
        // The power loops: jauda = single(jauda × q) once for each of
        // 0, 1, 2, ... below max; then kvadr likewise below ir.
        jauda = power_after(jauda, q, iterations_below(max));
        extended rez = ext_div(ext_mul(ext_sub(ext_from_single(jauda), one), maz), ext_sub(q, one));
        kvadr = power_after(kvadr, q, iterations_below(ir));
        extended rez2 = ext_div(ext_mul(ext_sub(ext_from_single(kvadr), one), maz), ext_sub(q, one));
        extended rez3 = ext_sub(rez, rez2);
        written = write_result(rez3);
    }
    return input_opened && written ? status_written : status_not_written;
}

}  // namespace gpsum
