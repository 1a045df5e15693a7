/* libgpsum: the gpsum run, check and explain as calls.
 *
 * Valid C (C99 and later) and C++.  Every call may be made from any number
 * of threads at once with no set-up call.  No call prints, exits, jumps out
 * to its caller, installs a signal handler or leaves the floating-point
 * unit other than it found it (control word, status flags, MXCSR): the
 * library computes with its own software arithmetic, which gives the bytes
 * the gpsum command gives.
 *
 * Every call returns GPSUM_OK (0) when it filled its record, whatever the
 * record says (a stop, a missing file and a failed check are outcomes, not
 * errors), or a negative enum gpsum_error.  On an error the record is left
 * zeroed where the caller's pointer allowed it.
 *
 * Strings in the records are NUL-terminated bytes.  Names and reasons are
 * as the file system gives them (not necessarily UTF-8); a reason longer
 * than its field is cut to fit.  The records are the caller's memory, so
 * their layout is part of libgpsum.so.1's interface: it changes only with
 * the library's SONAME.
 */
#ifndef GPSUM_H
#define GPSUM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GPSUM_VERSION_MAJOR 1
#define GPSUM_VERSION_MINOR 1
#define GPSUM_VERSION_PATCH 0
#define GPSUM_VERSION_STRING "1.1.0"

#if defined(_WIN32) || !defined(__GNUC__)
#define GPSUM_API
#else
#define GPSUM_API __attribute__((visibility("default")))
#endif

/* The library's version, "MAJOR.MINOR.PATCH": that of the library loaded,
 * which may be newer than the header's GPSUM_VERSION_STRING. */
GPSUM_API const char* gpsum_version(void);

/* What the calls return. */
enum gpsum_error {
    GPSUM_OK = 0,
    /* A required pointer was NULL, or input NULL with a size other than 0. */
    GPSUM_ERROR_ARGUMENT = -1,
    /* The library could not get the memory it needed; nothing was done. */
    GPSUM_ERROR_MEMORY = -2
};

/* A short English text for a gpsum_error ("invalid argument", ...); never
 * NULL, "unknown error" for any other value. */
GPSUM_API const char* gpsum_error_text(int error);

/* The fault that stopped a run. */
enum gpsum_fault {
    GPSUM_FAULT_NONE = 0,
    GPSUM_FAULT_DOMAIN = 1,         /* "Floating point error: Domain." */
    GPSUM_FAULT_DIVIDE_BY_ZERO = 2, /* "Floating point error: Divide by 0." */
    GPSUM_FAULT_OVERFLOW = 3,       /* "Floating point error: Overflow." */
    GPSUM_FAULT_OTHER = 4           /* any other the arithmetic reports; see fault_name */
};

/* What a folder came to: the "verdict" of gpsum's JSON records.  These
 * numbers are the library's interface, fixed by a table of their own. */
enum gpsum_verdict {
    GPSUM_VERDICT_OK = 0,                /* "ok" */
    GPSUM_VERDICT_STOPS = 1,             /* "stops": the run stops, no result */
    GPSUM_VERDICT_MISMATCH = 2,          /* "mismatch": check, izvads.txt holds other bytes */
    GPSUM_VERDICT_NO_OUTPUT = 3,         /* "no_output": check, no izvads.txt */
    GPSUM_VERDICT_OUTPUT_UNREADABLE = 4, /* "output_unreadable": check */
    GPSUM_VERDICT_INPUT_UNREADABLE = 5,  /* "input_unreadable": ievads.txt not opened or read in full */
    GPSUM_VERDICT_AMBIGUOUS = 6,         /* "ambiguous": several names match ignoring case */
    GPSUM_VERDICT_NOT_A_FOLDER = 7,      /* "not_a_folder": the folder could not be entered */
    GPSUM_VERDICT_NOT_WRITTEN = 8,       /* "not_written": run, the result did not reach izvads.txt */
    GPSUM_VERDICT_STOPS_UNVERIFIED = 9,  /* "stops_unverified": check, a stop that leaves an izvads.txt */
    GPSUM_VERDICT_NO_OUTPUT_IGNORED = 10 /* "no_output_ignored": check --ignore-missing, no izvads.txt */
};

/* The name of a verdict as the JSON records write it ("ok", "stops", ...);
 * NULL for a value that is none. */
GPSUM_API const char* gpsum_verdict_name(int verdict);

/* Why a check's izvads.txt holds other bytes than the run gives: the
 * "diagnosis" of gpsum's check records, the first explanation whose bytes
 * are exactly the stored ones.  Only a mismatch has one.  These numbers
 * are the library's interface, fixed by a table of their own. */
enum gpsum_diagnosis {
    GPSUM_DIAGNOSIS_NONE = 0,            /* null: not a mismatch, or none of these fits */
    GPSUM_DIAGNOSIS_PRECISION_53 = 1,    /* "precision_53": the run's bytes under 53-bit precision */
    GPSUM_DIAGNOSIS_PRECISION_24 = 2,    /* "precision_24": under 24-bit precision */
    GPSUM_DIAGNOSIS_EXTENDED_POWERS = 3, /* "extended_powers": with the powers kept extended */
    GPSUM_DIAGNOSIS_TEXT_FORM = 4,       /* "text_form": the same number written another way */
    GPSUM_DIAGNOSIS_LINE_END = 5,        /* "line_end": the run's bytes, then CR LF, LF or Ctrl-Z */
    GPSUM_DIAGNOSIS_EMPTY = 6,           /* "empty": an empty file */
    GPSUM_DIAGNOSIS_INPUT_NEWER = 7      /* "input_newer": ievads.txt modified after izvads.txt */
};

/* The name of a diagnosis as the JSON records write it ("precision_53",
 * ...); NULL for GPSUM_DIAGNOSIS_NONE (the records' null) and for a value
 * that is none. */
GPSUM_API const char* gpsum_diagnosis_name(int diagnosis);

/* A run's outcome.  The fields match the JSON record of `gpsum run --json`
 * (status, result, fault, reason, input, output, verdict). */
struct gpsum_outcome {
    /* The run's status: 0 the result computed (and, for gpsum_run, written
     * in full to izvads.txt); 1 no input, input unread, or the result not
     * written; 3 stopped by a fault. */
    int status;
    int verdict; /* enum gpsum_verdict */
    int fault;   /* enum gpsum_fault; GPSUM_FAULT_NONE unless status is 3 */
    /* The result as the JSON record's "result" shows it: the bytes the
     * command writes to izvads.txt ("48", "16.875", "-0.333333",
     * "1.099511e+12"); "" when there is none. */
    char text[32];
    /* The fault's message as the stop line names it ("Domain",
     * "Divide by 0", "Overflow"); "" when there is no stop. */
    char fault_name[32];
    /* The exact bytes the gpsum command writes to its standard error when
     * it stops: "Floating point error: Domain.\r\nAbnormal program
     * termination\r\n"; "" when there is no stop. */
    char stop_lines[96];
    /* Why the status is not 0 (the words of `gpsum run`'s report after
     * "gpsum: FOLDER: "); "" when it is 0. */
    char reason[512];
    /* The names of the two files as they were found (case as on disk):
     * "ievads.txt" and "izvads.txt" when there were none. */
    char input_name[256];
    char output_name[256];
};

/* Computes from the bytes of an ievads.txt, input[0..size), as the gpsum
 * command computes in a folder with that file.  input NULL (size 0) is a
 * folder with no ievads.txt: status 1.  No file is touched. */
GPSUM_API int gpsum_compute(const void* input, size_t size, struct gpsum_outcome* out);

/* As `gpsum run FOLDER`: the folder's ievads.txt read and its izvads.txt
 * written, with the same file rules (only regular files, symbolic links not
 * followed, names matched ignoring case; an izvads.txt with another name, a
 * hard link, or an ambiguous ievads.txt leaves the file as it is, status 1).  A folder that cannot be entered
 * is status 1, verdict GPSUM_VERDICT_NOT_A_FOLDER, and reason says why.
 * A write beyond the file-size limit fails as a write (status 1): the
 * SIGXFSZ it raises is taken back in the calling thread, never delivered.
 * Folders on disk only: an archive is not opened. */
GPSUM_API int gpsum_run(const char* folder, struct gpsum_outcome* out);

/* A check's outcome, as the JSON record of `gpsum check --json`.  (Not
 * named gpsum_check: in C++ a structure of the function's name would be
 * hidden by it.) */
struct gpsum_check_outcome {
    /* 1 when the check is OK (the file holds what the run gives, or the
     * run stops), 0 when FAILED: the "ok" of the JSON record and the
     * command's status 0 or 1. */
    int ok;
    /* The run over the folder, which writes nothing: its status, result,
     * fault, stop lines, names and verdict (the check's verdict); reason
     * says why the check failed when it did. */
    struct gpsum_outcome run;
    /* The bytes izvads.txt should hold, as the run writes them; known
     * when expected_known is 1. */
    int expected_known;
    char expected[40];
    size_t expected_length;
    /* izvads.txt's first bytes (at most 32; they may hold NUL bytes, so
     * found_length counts them) and its size; known when found_known is 1
     * (the file is there and was read), else found is "" and found_size -1. */
    int found_known;
    char found[40];
    size_t found_length;
    long long found_size;
};

/* As `gpsum check FOLDER`: the run over the folder with its izvads.txt
 * read, not written, and its result held against the file's bytes. */
GPSUM_API int gpsum_check(const char* folder, struct gpsum_check_outcome* out);

/* gpsum_check, and the check's diagnosis in *diagnosis (enum
 * gpsum_diagnosis): GPSUM_DIAGNOSIS_NONE unless the verdict is
 * GPSUM_VERDICT_MISMATCH.  A call of its own, not a field, because the
 * caller allocates struct gpsum_check_outcome: a grown structure would be
 * written past the end of one compiled against an earlier gpsum.h.
 * diagnosis is required; on an error it is set to GPSUM_DIAGNOSIS_NONE
 * where the pointer allows it. */
GPSUM_API int gpsum_check_diagnosed(const char* folder, struct gpsum_check_outcome* out, int* diagnosis);

/* The JSON record of `gpsum explain --json` for the bytes of an ievads.txt
 * (input NULL: no ievads.txt), with "folder" "" and "archive" and "path"
 * null: one object, no line feed.  *json is set to a string the caller
 * frees with gpsum_free, or to NULL on an error. */
GPSUM_API int gpsum_explain(const void* input, size_t size, char** json);

/* The same for a folder on disk, as `gpsum explain --json FOLDER`. */
GPSUM_API int gpsum_explain_folder(const char* folder, char** json);

/* Frees what a call of the library handed over; NULL is accepted. */
GPSUM_API void gpsum_free(void* p);

#ifdef __cplusplus
}
#endif

#endif /* GPSUM_H */
