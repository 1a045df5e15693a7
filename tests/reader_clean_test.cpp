// The reader's way with a clean member (a sign, up to 20 digits and a byte
// that ends them) against every digit through the rounded steps: which
// texts take it, and the same value, flags, state and byte left for a
// table of texts and for long random files of members read one by one.
#include "numfiles/filestream.h"
#include "numfiles/number_reader.h"
#include "numfiles/number_reader_steps.h"
#include "platform/fpu.h"
#include "support/memory_files.h"
#include "support/reference_reader.h"
#include "ext_testing.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace gpsum_test {
namespace {

using gpsum::extended;

const extended unread = bits(0x4008, 0xC240000000000000);  // 777: no read stored here

struct outcome {
    extended value;
    std::uint16_t flags;
    std::uint16_t state;
    int current;
    bool operator==(const outcome&) const = default;
};

void PrintTo(const outcome& o, std::ostream* os) {
    gpsum::PrintTo(o.value, os);
    *os << " flags " << o.flags << " state " << o.state << " byte " << o.current;
}

struct reading {
    gpsum::dos::memory_files files;
    gpsum::filestream stream{files};
    explicit reading(const std::string& text) {
        files.files["ievads.txt"].bytes = text;
        gpsum::open_for_reading(stream, "ievads.txt");
    }
    // One read, the flags cleared before it.  A failed read is cleared and
    // its byte taken, so that the reads go on.
    outcome next(bool per_step, int significand_bits = 64) {
        extended target = unread;
        gpsum::fpu_clear_flags();
        if (per_step) gpsum::read_number_per_step(stream, target);
        else gpsum::read_number(stream, target, significand_bits);
        outcome o{target, gpsum::fpu_flags(), stream.state, gpsum::current_byte(stream)};
        if ((stream.state & gpsum::failbit) != 0 && o.current != gpsum::end_of_data) {
            stream.state = 0;
            gpsum::take_byte(stream);
        }
        return o;
    }
};

// Whether the member at the start of text (after white space) takes the
// clean way, with the padding that gives it room.
bool taken_clean(const std::string& text) {
    reading r(text + std::string(30, ' '));
    extended value = unread;
    gpsum::skip_white_space(r.stream);
    return gpsum::reader_steps::clean_member(r.stream, value);
}

struct clean_row {
    const char* text;
    bool clean;
};

TEST(reader_clean_member, which_texts_take_it_and_their_values) {
    // clang-format off
    const clean_row rows[] = {
        {"0", true},
        {"7", true},
        {"-0", true},
        {"+12", true},
        {"-12345678", true},
        {"123456789", true},
        {"1234567890123456", true},
        {"12345678901234567", true},
        {"1234567890123456789", true},
        {"9999999999999999999", true},
        {"12345678901234567890", true},
        {"18446744073709551615", true},   // 2^64 - 1: still exact
        {"18446744073709551616", true},   // 2^64: the rounded steps
        {"18446744073709551617", true},
        {"74000000000000000004", true},   // + 4 at an ulp of 8: a tie
        {"74000000000000000020", true},   // 10 m a tie
        {"74000000000000000025", true},
        {"74000000000000000065", true},
        {"99999999999999999999", true},
        {"00000000000000000000", true},
        {"-00000000000000000001", true},
        {"  \t42", true},
        {"5x", true},
        {"5/", true},
        {"5:", true},
        {"5\xB0", true},
        {"5-", true},
        {"123456789012345678901", false},  // 21 digits
        {"000000000000000000000", false},
        {"1.5", false},
        {"1.", false},
        {"1e5", false},
        {"1E5", false},
        {"1234567890123456789e1", false},
        {"12345678901234567890.", false},
        {".5", false},
        {"-", false},
        {"--1", false},
        {"-.5", false},
        {"x", false},
    };
    // clang-format on
    for (const clean_row& row : rows) {
        std::string text = row.text;
        EXPECT_EQ(taken_clean(text), row.clean) << text;
        reading fast(text + "\n" + std::string(30, ' ') + "1");
        reading literal(text + "\n" + std::string(30, ' ') + "1");
        for (int i = 0; i < 3; ++i) {
            outcome a = fast.next(false);
            outcome b = literal.next(true);
            EXPECT_EQ(a, b) << text << ", read " << i + 1;
        }
    }
}

// Texts of members near the room the clean way needs: the last ones run
// up to the end of the file and over the ends of the 512-byte reading area.
std::string random_members(std::mt19937_64& rng, std::size_t size) {
    const char* const separators[] = {"\n", " ", "\r\n", "\t", "  ", "\n\n", ",", "x", ".", "e", "E", "-", "+", "/"};
    std::string t;
    while (t.size() < size) {
        std::uint64_t shape = rng() % 8;
        if (rng() % 5 == 0) t += rng() % 2 == 0 ? '-' : '+';
        int digits = shape < 4 ? 20 : 1 + static_cast<int>(rng() % 23);
        if (shape == 4) t += "1844674407370955";  // near 2^64
        else if (shape == 5) t.append(static_cast<std::size_t>(rng() % 4), '0');
        for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + rng() % 10);
        std::uint64_t pick = rng() % 40;
        t += pick < 14 ? separators[pick] : "\n";
    }
    return t;
}

TEST(reader_clean_member, random_files_read_as_the_per_step_reader_reads_them) {
    std::mt19937_64 rng(20261224);
    int mismatches = 0;
    for (int file = 0; file < 40; ++file) {
        std::string text = random_members(rng, 16 * 1024);
        reading fast(text);
        reading literal(text);
        for (int i = 0;; ++i) {
            outcome a = fast.next(false);
            outcome b = literal.next(true);
            if (!(a == b)) {
                ADD_FAILURE() << "file " << file << ", read " << i + 1 << ": " << testing::PrintToString(a)
                              << " against " << testing::PrintToString(b);
                if (++mismatches >= 10) return;
            }
            if (a.current == gpsum::end_of_data || b.current == gpsum::end_of_data) {
                EXPECT_EQ(a, b);
                break;
            }
        }
    }
}

// Under the other precision controls the unit rounds every step to 53 or
// 24 bits: the reader then gathers digits only while they stay exact at
// that precision, and must still read as the per-step reader does under
// the same word (everything masked, so that the flags are compared too).
TEST(reader_clean_member, reduced_precision_reads_as_the_per_step_reader) {
    struct precision {
        std::uint16_t control;
        int bits;
    };
    for (precision p : {precision{0x127F, 53}, precision{0x107F, 24}}) {
        SCOPED_TRACE(p.bits);
        std::mt19937_64 rng(20270104u + static_cast<unsigned>(p.bits));
        int mismatches = 0;
        gpsum::fpu_init();
        gpsum::fpu_set_control(p.control);
        for (int file = 0; file < 20 && mismatches < 10; ++file) {
            std::string text = random_members(rng, 16 * 1024);
            // Integers about 2^24 and 2^53, where the gathering stops.
            text += "\n16777215 16777216 16777217 167772161 9007199254740991 9007199254740993 90071992547409931\n";
            // The same digits with a point, leading zeros, a sign or an
            // exponent, where the gathering stops within the fraction.
            text +=
                "1677721.7 1677721.6 0.16777217 000000016777217 -16777217 16777217e-3 1.6777217e7 "
                "33554431 33554433 134217727.5 900719925474099.3 0.9007199254740993 9007199254740993e-5 "
                "4503599627370497.5 18014398509481983 18446744073709551617 99999999999999999999999 "
                "16777217e-4940 9007199254740993e-4935 1677721.65e4930 -0.000000016777217\n";
            reading fast(text);
            reading literal(text);
            for (int i = 0;; ++i) {
                outcome a = fast.next(false, p.bits);
                outcome b = literal.next(true);
                if (!(a == b)) {
                    ADD_FAILURE() << "file " << file << ", read " << i + 1 << ": " << testing::PrintToString(a)
                                  << " against " << testing::PrintToString(b);
                    if (++mismatches >= 10) break;
                }
                if (a.current == gpsum::end_of_data || b.current == gpsum::end_of_data) break;
            }
        }
        gpsum::fpu_init();
    }
}

}  // namespace
}  // namespace gpsum_test
