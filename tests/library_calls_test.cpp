// libgpsum's contract apart from the bytes: the version, the codes for
// misuse, threads calling at once, and the caller's floating-point state
// and signal handling left as they were after every call, stops included.
#include "gpsum.h"
#include "library_corpus.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace gpsum_test {
namespace {

// Calls libgpsum directly, with no gpsum process started, and judges it by what it returns and by
// what it leaves changed. Records are compared as raw memory: filled with 0x55 before a refused
// call and expected all zero after it, or held against another thread's records with memcmp. The
// thread tests give each thread its own slot for failures and read the slots after the joins. The
// floating-point test sets an odd state, takes a snapshot of it and compares that after compute,
// explain, run and check in turn; run comes before check because check reads the folder as run
// left it.
TEST(library_calls, version) {
    EXPECT_STREQ(gpsum_version(), GPSUM_VERSION_STRING);
    EXPECT_STREQ(gpsum_version(), GPSUM_EXPECTED_VERSION);
    // The three numbers joined by dots must spell the string macro, so 1, 2 and 3 would have to go
    // with "1.2.3".
    EXPECT_EQ(std::to_string(GPSUM_VERSION_MAJOR) + "." + std::to_string(GPSUM_VERSION_MINOR) + "." +
                  std::to_string(GPSUM_VERSION_PATCH),
              GPSUM_VERSION_STRING);
}

// The position in each table is the value passed in, so reordering the library's codes fails here
// even when the set of names stays the same. The values just outside each table, -1 and 11 or -1
// and 8, must give a null pointer rather than a text.
TEST(library_calls, names_and_texts) {
    const char* names[] = {
        "ok",        "stops",        "mismatch",    "no_output",        "output_unreadable", "input_unreadable",
        "ambiguous", "not_a_folder", "not_written", "stops_unverified", "no_output_ignored"};
    for (int v = 0; v < 11; ++v) EXPECT_STREQ(gpsum_verdict_name(v), names[v]);
    EXPECT_EQ(gpsum_verdict_name(-1), nullptr);
    EXPECT_EQ(gpsum_verdict_name(11), nullptr);
    // Diagnosis 0 has no name: EXPECT_STREQ takes two null pointers as equal, so the first entry
    // demands null, not an empty string.
    const char* diagnoses[] = {nullptr,     "precision_53", "precision_24", "extended_powers",
                               "text_form", "line_end",     "empty",        "input_newer"};
    for (int d = 0; d < 8; ++d) EXPECT_STREQ(gpsum_diagnosis_name(d), diagnoses[d]);
    EXPECT_EQ(gpsum_diagnosis_name(-1), nullptr);
    EXPECT_EQ(gpsum_diagnosis_name(8), nullptr);
    EXPECT_STREQ(gpsum_error_text(GPSUM_OK), "no error");
    EXPECT_STREQ(gpsum_error_text(GPSUM_ERROR_ARGUMENT), "invalid argument");
    EXPECT_STREQ(gpsum_error_text(GPSUM_ERROR_MEMORY), "out of memory");
    EXPECT_STREQ(gpsum_error_text(12345), "unknown error");
}

// Looks at every byte, padding between the members included, so a record passes only when it was
// cleared as a whole and not member by member.
bool all_zero(const void* p, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(library_calls, misuse_is_refused) {
    gpsum_outcome o;
    gpsum_check_outcome k;
    char* json = nullptr;
    EXPECT_EQ(gpsum_compute("1", 1, nullptr), GPSUM_ERROR_ARGUMENT);
    EXPECT_EQ(gpsum_compute(nullptr, 0, nullptr), GPSUM_ERROR_ARGUMENT);
    // The 0x55 fill makes a byte the call did not touch show up as non-zero. It is repeated before
    // each refused call, since the call before it has already cleared the record.
    std::memset(&o, 0x55, sizeof o);
    // A null pointer is accepted with size 0, where it means a missing input; with any other size
    // there is nothing to read, so the call is refused.
    EXPECT_EQ(gpsum_compute(nullptr, 3, &o), GPSUM_ERROR_ARGUMENT);
    EXPECT_TRUE(all_zero(&o, sizeof o));
    std::memset(&o, 0x55, sizeof o);
    EXPECT_EQ(gpsum_run(nullptr, &o), GPSUM_ERROR_ARGUMENT);
    EXPECT_TRUE(all_zero(&o, sizeof o));
    EXPECT_EQ(gpsum_run(".", nullptr), GPSUM_ERROR_ARGUMENT);
    std::memset(&k, 0x55, sizeof k);
    EXPECT_EQ(gpsum_check(nullptr, &k), GPSUM_ERROR_ARGUMENT);
    EXPECT_TRUE(all_zero(&k, sizeof k));
    EXPECT_EQ(gpsum_check(".", nullptr), GPSUM_ERROR_ARGUMENT);
    int diagnosis = 0x55;
    std::memset(&k, 0x55, sizeof k);
    EXPECT_EQ(gpsum_check_diagnosed(nullptr, &k, &diagnosis), GPSUM_ERROR_ARGUMENT);
    EXPECT_TRUE(all_zero(&k, sizeof k));
    EXPECT_EQ(diagnosis, GPSUM_DIAGNOSIS_NONE);
    // One null output does not excuse the other: the record is still cleared here, and below the
    // diagnosis is still reset when the record is the null one.
    std::memset(&k, 0x55, sizeof k);
    EXPECT_EQ(gpsum_check_diagnosed(".", &k, nullptr), GPSUM_ERROR_ARGUMENT);
    EXPECT_TRUE(all_zero(&k, sizeof k));
    diagnosis = 0x55;
    EXPECT_EQ(gpsum_check_diagnosed(".", nullptr, &diagnosis), GPSUM_ERROR_ARGUMENT);
    EXPECT_EQ(diagnosis, GPSUM_DIAGNOSIS_NONE);
    EXPECT_EQ(gpsum_explain("1", 1, nullptr), GPSUM_ERROR_ARGUMENT);
    // Any non-null address serves here. It is neither read nor freed, and only shows that the
    // refused call set the pointer to null, so that a caller may pass it to gpsum_free.
    json = reinterpret_cast<char*>(&o);
    EXPECT_EQ(gpsum_explain(nullptr, 2, &json), GPSUM_ERROR_ARGUMENT);
    EXPECT_EQ(json, nullptr);
    EXPECT_EQ(gpsum_explain_folder(".", nullptr), GPSUM_ERROR_ARGUMENT);
    json = reinterpret_cast<char*>(&o);
    EXPECT_EQ(gpsum_explain_folder(nullptr, &json), GPSUM_ERROR_ARGUMENT);
    EXPECT_EQ(json, nullptr);
    gpsum_free(nullptr);
}

// A non-null pointer with size 0 is an empty file, not a missing one.
TEST(library_calls, empty_is_not_missing) {
    gpsum_outcome empty, missing;
    ASSERT_EQ(gpsum_compute("", 0, &empty), GPSUM_OK);
    ASSERT_EQ(gpsum_compute(nullptr, 0, &missing), GPSUM_OK);
    // Both calls return GPSUM_OK, because a missing input is a result of the run and not misuse;
    // the difference shows in the status and the reason.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(missing.status, 1);
    EXPECT_STREQ(missing.reason, "ievads.txt: No such file or directory");
}

// Gives one record per corpus entry, in corpus order, so that two calls can be compared index by
// index. An entry without bytes is passed as null and 0, the form for a missing file. EXPECT is
// used because ASSERT cannot return from a function that gives a value.
std::vector<gpsum_outcome> compute_all(const std::vector<corpus_input>& corpus) {
    std::vector<gpsum_outcome> all(corpus.size());
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const corpus_input& c = corpus[i];
        EXPECT_EQ(gpsum_compute(c.bytes ? c.bytes->data() : nullptr, c.bytes ? c.bytes->size() : 0, &all[i]), GPSUM_OK);
    }
    return all;
}

// Many threads at once, with no set-up call before the first: each gets
// the records one thread alone gets.
TEST(library_calls, threads_at_once) {
    // Built before any thread starts and only read afterwards, so the threads share it without a
    // lock.
    std::vector<corpus_input> corpus = library_corpus();
    constexpr std::size_t thread_count = 16;
    constexpr int rounds = 20;
    // Each thread writes only its own element of this vector and the next, which needs no lock as
    // long as the vectors are not resized.
    std::vector<int> mismatches(thread_count, 0);
    std::vector<std::vector<gpsum_outcome>> first(thread_count);
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < thread_count; ++t)
            threads.emplace_back([&, t] {
                for (int r = 0; r < rounds; ++r) {
                    std::vector<gpsum_outcome> got = compute_all(corpus);
                    // Round 0 is the thread's reference and the other 19 rounds are held against
                    // it, which catches a result that changes within one thread.
                    if (r == 0) first[t] = got;
                    else if (std::memcmp(got.data(), first[t].data(), got.size() * sizeof got[0]) != 0) ++mismatches[t];
                }
            });
        // The joins must come before the slots are read, and before the threads vector is
        // destroyed, since destroying a joinable std::thread ends the program.
        for (std::thread& th : threads) th.join();
    }
    // Done after the threads so that the first calls this test makes are the concurrent ones;
    // computing it earlier would hide a fault in first-use set-up.
    std::vector<gpsum_outcome> alone = compute_all(corpus);
    for (std::size_t t = 0; t < thread_count; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(mismatches[t], 0);
        // ASSERT, because the loop below indexes first[t] by the size of alone.
        ASSERT_EQ(first[t].size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            SCOPED_TRACE(corpus[i].name);
            EXPECT_EQ(std::memcmp(&first[t][i], &alone[i], sizeof alone[i]), 0);
        }
    }
}

// Runs and checks of folders of their own, from many threads at once.
TEST(library_calls, folder_threads_at_once) {
    constexpr std::size_t thread_count = 12;
    std::vector<int> wrong(thread_count, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < thread_count; ++t)
        threads.emplace_back([&, t] {
            // One folder per thread, so the threads share the library but no file.
            temp_dir folder;
            const char* inputs[] = {"3 5 2 4 8", "2 5 0 0", "3 5 2 3 4.5"};
            const char* results[] = {"48", "", "16.875"};
            for (std::size_t r = 0; r < 30; ++r) {
                // Neighbouring threads are on different inputs in the same round: thread 4 takes
                // 1, 2, 0 and thread 5 takes 2, 0, 1. Results and stops therefore overlap in time,
                // and each folder passes from one to the other.
                std::size_t i = (t + r) % 3;
                write_file(folder.file("ievads.txt"), inputs[i]);
                gpsum_outcome o;
                gpsum_check_outcome k;
                // The text is looked at only when the call succeeded. The stop, "2 5 0 0", must
                // give an empty text.
                if (gpsum_run(folder.path().c_str(), &o) != GPSUM_OK || std::strcmp(o.text, results[i]) != 0)
                    ++wrong[t];
                // The check must accept what the run has just left, the stop included. A round can
                // add two to the count, one for the run and one for the check.
                if (gpsum_check(folder.path().c_str(), &k) != GPSUM_OK || k.ok != 1) ++wrong[t];
            }
        });
    for (std::thread& th : threads) th.join();
    for (std::size_t t = 0; t < thread_count; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// The floating-point state a caller may hold, as exactly as the host lets
// a program read it.
struct fp_state {
    int rounding = 0;
    int flags = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The x87 unit and the SSE unit each hold their own rounding mode and flags, so a change in
    // just one of them may not show in the two portable values above.
    std::uint16_t x87_control = 0;
    std::uint16_t x87_status = 0;
#endif
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    std::uint32_t mxcsr = 0;
#endif
    // Compares every field this build has, so a field added under an #if is compared without
    // further work.
    bool operator==(const fp_state&) const = default;
};

std::ostream& operator<<(std::ostream& out, const fp_state& s) {
    out << std::hex << "rounding " << s.rounding << ", flags " << s.flags;
#if defined(__x86_64__) || defined(__i386__)
    out << ", x87 control " << s.x87_control << ", status " << s.x87_status;
#endif
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    out << ", MXCSR " << s.mxcsr;
#endif
    // std::hex stays set on a stream, so decimal is put back for whatever is printed next.
    return out << std::dec;
}

fp_state current_fp_state() {
    fp_state s;
    s.rounding = std::fegetround();
    s.flags = std::fetestexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    // These forms store the words without first waiting for a pending exception, so taking the
    // snapshot does not disturb what it measures.
    __asm__ volatile("fnstcw %0" : "=m"(s.x87_control));
    __asm__ volatile("fnstsw %0" : "=m"(s.x87_status));
#endif
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    __asm__ volatile("stmxcsr %0" : "=m"(s.mxcsr));
#endif
    return s;
}

// An unusual state: rounding upward, 53-bit x87 precision, flush-to-zero
// and denormals-are-zero in the MXCSR; with flags, inexact (and, where
// there is one, underflow) set in each unit, else every flag clear, so
// that a flag raised and a flag cleared both show.
void set_unusual_fp_state(bool with_flags) {
#ifdef FE_UPWARD
    std::fesetround(FE_UPWARD);
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
    // Loading the control word replaces what fesetround set in this unit, so the snapshot can be
    // held against one exact value.
    std::uint16_t control = 0x0A7F;  // all masked, double precision, upward
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    // The low six bits are the exception flags, and they are 0 here, so this load also clears
    // them.
    std::uint32_t mxcsr = 0xDFC0;  // masks, FZ, DAZ, upward
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
    if (!with_flags) return;
    int raised = 0;
#ifdef FE_INEXACT
    raised |= FE_INEXACT;
#endif
#ifdef FE_UNDERFLOW
    raised |= FE_UNDERFLOW;
#endif
    std::feraiseexcept(raised);
    // A long double division is the x87 unit's where there is one.
    volatile long double one = 1, three = 3;
    // 1/3 has no exact binary form, so the division raises inexact. The volatile operands keep the
    // compiler from working it out beforehand, which would leave the flag unset.
    volatile long double third = one / three;
    (void)third;
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
    // Gives 0xDFF0. It is loaded last, so the register holds exactly this whatever the calls above
    // raised in it.
    std::uint32_t flagged = 0xDFC0 | 0x30;  // and precision and underflow
    __asm__ volatile("ldmxcsr %0" : : "m"(flagged));
#endif
}

bool same_sigfpe_handling(const struct sigaction& a, const struct sigaction& b) {
    return a.sa_handler == b.sa_handler && a.sa_flags == b.sa_flags;
}

void expect_state_kept(bool with_flags) {
    // The test's own path arithmetic may use the floating-point unit
    // (libstdc++ sizes path buffers with it): done before the state is set.
    temp_dir folder;
    const std::string folder_name = folder.path().string();
    const std::string input_file = folder.file("ievads.txt");
    std::fenv_t saved;
    // Kept so that the odd rounding and flags do not reach the test framework or later tests; the
    // last line of this function puts it back.
    std::fegetenv(&saved);
    set_unusual_fp_state(with_flags);
    // Taken after the state is set. The assertions below confirm that the setting took effect, as
    // otherwise an ordinary state would be compared with itself.
    const fp_state before = current_fp_state();
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(before.x87_control, 0x0A7F);
    ASSERT_EQ((before.x87_status & 0x20) != 0, with_flags);
#endif
#if defined(__x86_64__)
    ASSERT_EQ(before.mxcsr, with_flags ? 0xDFC0u | 0x30u : 0xDFC0u);
#endif
    struct sigaction handler_before = {};
    // With a null new action this only reads the present one, and pthread_sigmask with a null set
    // does the same for the mask.
    sigaction(SIGFPE, nullptr, &handler_before);
    sigset_t mask_before, mask_after;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);

    // clang-format off
    const struct { const char* name; std::string input; int status; int fault; } rows[] = {
        {"a result", "3 5 2 4 8", 0, GPSUM_FAULT_NONE},
        {"inexact powers", "2 10 1 1.1", 0, GPSUM_FAULT_NONE},
        {"domain", "2 5 0 0", 3, GPSUM_FAULT_DOMAIN},
        {"divide by 0", "3 5 0 1 2", 3, GPSUM_FAULT_DIVIDE_BY_ZERO},
        {"overflow", "3 128 1 2 4", 3, GPSUM_FAULT_OVERFLOW},
        {"a denormal result", "2 3 1e-4940 1e-4940", 0, GPSUM_FAULT_NONE},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gpsum_outcome o;
        ASSERT_EQ(gpsum_compute(row.input.data(), row.input.size(), &o), GPSUM_OK);
        EXPECT_EQ(o.status, row.status);
        EXPECT_EQ(o.fault, row.fault);
        // Compared after each call, so that a failure names the call that changed the state.
        EXPECT_EQ(current_fp_state(), before) << "after compute";
        char* json = nullptr;
        ASSERT_EQ(gpsum_explain(row.input.data(), row.input.size(), &json), GPSUM_OK);
        gpsum_free(json);
        EXPECT_EQ(current_fp_state(), before) << "after explain";
        // Runs under the odd state too, with a path made beforehand; a flag it raised would be
        // blamed on the run that follows.
        write_file(input_file, row.input);
        ASSERT_EQ(gpsum_run(folder_name.c_str(), &o), GPSUM_OK);
        EXPECT_EQ(o.fault, row.fault);
        EXPECT_EQ(current_fp_state(), before) << "after run";
        gpsum_check_outcome k;
        ASSERT_EQ(gpsum_check(folder_name.c_str(), &k), GPSUM_OK);
        EXPECT_EQ(current_fp_state(), before) << "after check";
    }
    struct sigaction handler_after = {};
    sigaction(SIGFPE, nullptr, &handler_after);
    EXPECT_TRUE(same_sigfpe_handling(handler_before, handler_after));
    pthread_sigmask(SIG_SETMASK, nullptr, &mask_after);
    // Goes through signals 1 to 31 one by one, as sigset_t has no portable comparison.
    for (int sig = 1; sig < 32; ++sig) EXPECT_EQ(sigismember(&mask_before, sig), sigismember(&mask_after, sig)) << sig;
    std::fesetenv(&saved);
}

TEST(library_calls, caller_floating_point_state_kept) {
    {
        SCOPED_TRACE("flags clear");
        // A failed ASSERT leaves only expect_state_kept, so the second pass runs even when this
        // one fails.
        expect_state_kept(false);
    }
    {
        SCOPED_TRACE("flags set");
        expect_state_kept(true);
    }
}

}  // namespace
}  // namespace gpsum_test
