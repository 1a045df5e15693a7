/* The Python module gpsum: libgpsum's calls as functions that return small
 * typed records.
 *
 * Plain C over Python's limited API (3.11 and later): the built module is
 * gpsum.abi3.so and loads into any later CPython 3 without a rebuild.  The
 * library is linked in; its C++ needs only the C++ runtime's shared
 * library, and this file none.  Calls release the GIL while the library
 * works (compute only on an input that could take long, see quick_input),
 * so threads compute in parallel.  Exceptions are raised for
 * misuse only (a wrong type, a NUL in a path) and for a library that runs
 * out of memory; a stop, a missing file or a failed check is a value. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "gpsum.h"

/* The verdicts and the diagnoses as gpsum.h numbers them. */
#define VERDICTS (GPSUM_VERDICT_NO_OUTPUT_IGNORED + 1)
#define DIAGNOSES (GPSUM_DIAGNOSIS_INPUT_NEWER + 1)

/* What the module keeps: its record types, json.loads for explain, and the
 * strings that nearly every record holds, made once (the verdicts, the
 * diagnoses, None for none, and the two names as gpsum gives them). */
typedef struct {
    PyTypeObject* result_type;
    PyTypeObject* check_type;
    PyObject* json_loads;
    PyObject* verdicts[VERDICTS];
    PyObject* diagnoses[DIAGNOSES];
    PyObject* input_name;
    PyObject* output_name;
} module_state;

static module_state* state_of(PyObject* module) { return (module_state*)PyModule_GetState(module); }

/* The fields of a run's record, in the order of the JSON record of
 * `gpsum run --json`; a check's record adds its own after them. */
enum {
    RESULT_STATUS,
    RESULT_TEXT,
    RESULT_FAULT,
    RESULT_STOP_LINES,
    RESULT_REASON,
    RESULT_VERDICT,
    RESULT_INPUT,
    RESULT_OUTPUT,
    RESULT_FIELDS
};
enum { CHECK_OK = RESULT_FIELDS, CHECK_EXPECTED, CHECK_FOUND, CHECK_FOUND_SIZE, CHECK_DIAGNOSIS, CHECK_FIELDS };

static PyStructSequence_Field result_fields[] = {
    {"status",
     "the run's status: 0 computed (run: written in full), 1 no input, input unread or not written, "
     "3 stopped by a fault"},
    {"text", "the result as izvads.txt holds it (str), or None when there is none"},
    {"fault", "the fault that stopped the run: 'Domain', 'Divide by 0' or 'Overflow'; None without a stop"},
    {"stop_lines", "the exact bytes of the two lines a stop writes to standard error; None without a stop"},
    {"reason", "why the status is not 0, in the words of gpsum run's report; None when it is 0"},
    {"verdict", "what the folder came to, as in the JSON records: 'ok', 'stops', 'input_unreadable', ..."},
    {"input", "the name ievads.txt was found under (its case on disk)"},
    {"output", "the name izvads.txt was found under, or is created with"},
    {NULL, NULL}};
static const PyStructSequence_Field check_only_fields[CHECK_FIELDS - RESULT_FIELDS] = {
    {"ok", "True when the check is OK: izvads.txt holds what the run gives, or the run stops"},
    {"expected", "the text the run gives (str), or None when it gives none"},
    {"found", "the first bytes of izvads.txt (bytes, at most 32), or None when it is missing or unread"},
    {"found_size", "the size of izvads.txt in bytes, or None when it is missing or unread"},
    {"diagnosis",
     "why izvads.txt holds other bytes, for a mismatch: 'precision_53', 'precision_24', 'extended_powers', "
     "'text_form', 'line_end', 'empty' or 'input_newer'; None when none fits or it is no mismatch"}};
/* The run's fields, then the check's own, then the end: filled at import. */
static PyStructSequence_Field check_fields[CHECK_FIELDS + 1];

static PyStructSequence_Desc result_desc = {
    "gpsum.Result",
    "What a run came to, from gpsum.compute or gpsum.run: the fields of gpsum run --json.\n"
    "A stop is a value: status 3, fault and stop_lines set, text None.",
    result_fields, RESULT_FIELDS};
static PyStructSequence_Desc check_desc = {
    "gpsum.CheckResult",
    "What gpsum.check found in a folder: the fields of gpsum check --json.  status, text, fault, stop_lines\n"
    "and input are the run's; verdict and reason are the check's.",
    check_fields, CHECK_FIELDS};

/* A string of the library as Python shows it: None when empty; names and
 * reasons come from the file system, so bytes that are not UTF-8 are kept
 * as os.fsdecode keeps them. */
static PyObject* text_or_none(const char* text) {
    if (text[0] == '\0') Py_RETURN_NONE;
    return PyUnicode_DecodeFSDefault(text);
}

static PyObject* bytes_or_none(const char* bytes) {
    if (bytes[0] == '\0') Py_RETURN_NONE;
    return PyBytes_FromString(bytes);
}

static PyObject* verdict_of(const module_state* state, int verdict) {
    if (verdict >= 0 && verdict < VERDICTS) return Py_NewRef(state->verdicts[verdict]);
    return PyLong_FromLong(verdict);
}

static PyObject* diagnosis_of(const module_state* state, int diagnosis) {
    if (diagnosis >= 0 && diagnosis < DIAGNOSES) return Py_NewRef(state->diagnoses[diagnosis]);
    return PyLong_FromLong(diagnosis);
}

/* A file's name as found: the usual one, usual_text, is shared. */
static PyObject* name_of(PyObject* usual, const char* usual_text, const char* name) {
    if (strcmp(name, usual_text) == 0) return Py_NewRef(usual);
    return PyUnicode_DecodeFSDefault(name);
}

/* Sets field i of record from value, a new reference; false (with the
 * exception set) when value is NULL. */
static int put(PyObject* record, Py_ssize_t i, PyObject* value) {
    if (value == NULL) return 0;
    PyStructSequence_SetItem(record, i, value);
    return 1;
}

static int put_outcome(const module_state* state, PyObject* record, const struct gpsum_outcome* o) {
    return put(record, RESULT_STATUS, PyLong_FromLong(o->status)) && put(record, RESULT_TEXT, text_or_none(o->text)) &&
           put(record, RESULT_FAULT, text_or_none(o->fault_name)) &&
           put(record, RESULT_STOP_LINES, bytes_or_none(o->stop_lines)) &&
           put(record, RESULT_REASON, text_or_none(o->reason)) &&
           put(record, RESULT_VERDICT, verdict_of(state, o->verdict)) &&
           put(record, RESULT_INPUT, name_of(state->input_name, "ievads.txt", o->input_name)) &&
           put(record, RESULT_OUTPUT, name_of(state->output_name, "izvads.txt", o->output_name));
}

/* An error code of the library as an exception; NULL. */
static PyObject* raise_error(int error) {
    if (error == GPSUM_ERROR_MEMORY) return PyErr_NoMemory();
    PyErr_Format(PyExc_SystemError, "libgpsum: %s (%d)", gpsum_error_text(error), error);
    return NULL;
}

static PyObject* result_of(module_state* state, int error, const struct gpsum_outcome* o) {
    if (error != GPSUM_OK) return raise_error(error);
    PyObject* record = PyStructSequence_New(state->result_type);
    if (record == NULL) return NULL;
    if (!put_outcome(state, record, o)) {
        Py_DECREF(record);
        return NULL;
    }
    return record;
}

/* The bytes of an ievads.txt: any contiguous bytes-like object, or None
 * for a folder without one.  False, with TypeError set, for anything else. */
static int input_view(PyObject* data, Py_buffer* view) {
    if (data == Py_None) {
        memset(view, 0, sizeof *view);
        return 1;
    }
    if (PyUnicode_Check(data)) {
        PyErr_SetString(PyExc_TypeError,
                        "data must be bytes or None, not str (encode it, or read the file in binary mode)");
        return 0;
    }
    if (PyObject_GetBuffer(data, view, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        PyObject* type = PyType_GetName(Py_TYPE(data));
        if (type != NULL) {
            PyErr_Format(PyExc_TypeError, "data must be bytes or None, not %U", type);
            Py_DECREF(type);
        }
        return 0;
    }
    return 1;
}

static void release_view(PyObject* data, Py_buffer* view) {
    if (data != Py_None) PyBuffer_Release(view);
}

PyDoc_STRVAR(compute_doc,
             "compute($module, data, /)\n--\n\n"
             "Computes from the bytes of an ievads.txt what gpsum computes in a folder holding that file, and\n"
             "returns a gpsum.Result.  data None is a folder without ievads.txt (status 1).  No file is touched.");

/* compute keeps the GIL for an input that is quick to compute, where the
 * call costs less than handing the GIL to a waiting thread and taking it
 * back: released on "3 5 2 4 8", a pool of 15 threads computed at a fifth
 * of the rate of one thread.  Threads with many small inputs take
 * compute_many, which lets it go once for thousands.
 *
 * What a call costs is not its size: the power loops run once for each
 * integer below N and M, and a ratio near 1 with a bound of a million or
 * more (however few bytes write it: "1e30", "999999") takes them some
 * milliseconds.  An input is quick when it is under RELEASE_FROM bytes
 * (whose reading takes some microseconds) and each of its numbers is below
 * 10^QUICK_DIGITS: no exponent marker, and at most QUICK_DIGITS digits
 * before a point, leading zeros aside.  Its bounds, whatever the reader
 * makes of its bytes, then lie below 10^4, and its loops take at most
 * some tens of microseconds.  A carriage return counts as nothing, since
 * text mode drops it and joins the digits around it. */
#define RELEASE_FROM 1024
#define QUICK_DIGITS 4

static int quick_input(const unsigned char* bytes, Py_ssize_t length) {
    if (length >= RELEASE_FROM) return 0;
    int digits = 0;
    int fraction = 0;
    for (Py_ssize_t i = 0; i < length; ++i) {
        unsigned char c = bytes[i];
        if (c >= '0' && c <= '9') {
            if (!fraction && (digits > 0 || c != '0') && ++digits > QUICK_DIGITS) return 0;
        } else if (c == '.') {
            fraction = 1;
        } else if (c == 'e' || c == 'E') {
            return 0;
        } else if (c != '\r') {
            digits = 0;
            fraction = 0;
        }
    }
    return 1;
}

static PyObject* gpsum_py_compute(PyObject* module, PyObject* data) {
    Py_buffer view;
    if (!input_view(data, &view)) return NULL;
    struct gpsum_outcome o;
    int error;
    if (quick_input(view.buf, view.len)) {
        error = gpsum_compute(view.buf, (size_t)view.len, &o);
    } else {
        Py_BEGIN_ALLOW_THREADS;
        error = gpsum_compute(view.buf, (size_t)view.len, &o);
        Py_END_ALLOW_THREADS;
    }
    release_view(data, &view);
    return result_of(state_of(module), error, &o);
}

PyDoc_STRVAR(compute_many_doc,
             "compute_many($module, inputs, /)\n--\n\n"
             "gpsum.compute of each of inputs (an iterable of bytes or None), as a list of gpsum.Result in their\n"
             "order.  The GIL is released once for up to 4096 inputs rather than once for each, so that threads\n"
             "that each take a share of many small inputs compute in parallel; it is taken back every 50 ms or\n"
             "so, after the input under way, for a signal handler to run: Ctrl-C raises KeyboardInterrupt then.");

/* The inputs computed in one release of the GIL: their views and
 * outcomes take about 140 bytes each, some 560 KiB for a full share. */
#define SHARE 4096

/* An input's outcome as computed without the GIL: in full only when it has
 * more than a status, a verdict and a text, as a stop or a missing input
 * has, so that a share of ordinary results stays small. */
typedef struct {
    int error;
    int status;
    int verdict;
    char text[sizeof(((struct gpsum_outcome*)NULL)->text)];
    struct gpsum_outcome* whole; /* NULL when the fields above are all of it */
} computed;

static int plain(const struct gpsum_outcome* o) {
    return o->fault_name[0] == '\0' && o->stop_lines[0] == '\0' && o->reason[0] == '\0' &&
           strcmp(o->input_name, "ievads.txt") == 0 && strcmp(o->output_name, "izvads.txt") == 0;
}

/* How long a share computes without the GIL before it takes the GIL back
 * to see whether a signal came (Ctrl-C): a long input takes a second or
 * more, and thousands of them would otherwise keep a KeyboardInterrupt
 * waiting for all of them.  Short inputs go on thousands to a release. */
#define SIGNALS_EVERY_NS 50000000L

static long long now_ns(void) {
    struct timespec t;
    if (timespec_get(&t, TIME_UTC) != TIME_UTC) return 0;
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Runs without the GIL; returns how many of the inputs it computed, all of
 * them or fewer once SIGNALS_EVERY_NS has passed. */
static Py_ssize_t compute_share(const Py_buffer* views, Py_ssize_t count, computed* out) {
    long long until = now_ns() + SIGNALS_EVERY_NS;
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (i > 0 && now_ns() >= until) return i;
        struct gpsum_outcome o;
        computed* c = &out[i];
        c->error = gpsum_compute(views[i].buf, (size_t)views[i].len, &o);
        c->whole = NULL;
        if (c->error != GPSUM_OK) continue;
        c->status = o.status;
        c->verdict = o.verdict;
        memcpy(c->text, o.text, sizeof c->text);
        if (plain(&o)) continue;
        c->whole = malloc(sizeof o);
        if (c->whole == NULL) c->error = GPSUM_ERROR_MEMORY;
        else *c->whole = o;
    }
    return count;
}

static PyObject* computed_result(module_state* state, const computed* c) {
    if (c->error != GPSUM_OK) return raise_error(c->error);
    if (c->whole != NULL) return result_of(state, GPSUM_OK, c->whole);
    PyObject* record = PyStructSequence_New(state->result_type);
    if (record == NULL) return NULL;
    /* The result's text is digits, a sign, a point and an exponent. */
    PyObject* text = c->text[0] == '\0' ? Py_NewRef(Py_None)
                                        : PyUnicode_FromStringAndSize(c->text, (Py_ssize_t)strlen(c->text));
    int filled = put(record, RESULT_STATUS, PyLong_FromLong(c->status)) && put(record, RESULT_TEXT, text) &&
                 put(record, RESULT_FAULT, Py_NewRef(Py_None)) && put(record, RESULT_STOP_LINES, Py_NewRef(Py_None)) &&
                 put(record, RESULT_REASON, Py_NewRef(Py_None)) &&
                 put(record, RESULT_VERDICT, verdict_of(state, c->verdict)) &&
                 put(record, RESULT_INPUT, Py_NewRef(state->input_name)) &&
                 put(record, RESULT_OUTPUT, Py_NewRef(state->output_name));
    if (!filled) Py_CLEAR(record);
    /* It holds only numbers, strings and None: no cycle can pass through
     * it, so the collector need not look at the thousands made at once. */
    else PyObject_GC_UnTrack(record);
    return record;
}

/* Computes inputs[first, first + count) into results[first...]; false with
 * an exception set. */
static int compute_into(module_state* state, PyObject* inputs, Py_ssize_t first, Py_ssize_t count, Py_buffer* views,
                        computed* out, PyObject* results) {
    Py_ssize_t viewed = 0;
    while (viewed < count && input_view(PyList_GetItem(inputs, first + viewed), &views[viewed])) ++viewed;
    Py_ssize_t computed_count = 0;
    while (viewed == count && computed_count < count) {
        Py_ssize_t n;
        Py_BEGIN_ALLOW_THREADS;
        n = compute_share(views + computed_count, count - computed_count, out + computed_count);
        Py_END_ALLOW_THREADS;
        computed_count += n;
        /* A handler that raises (KeyboardInterrupt) ends the call here. */
        if (computed_count < count && PyErr_CheckSignals() < 0) break;
    }
    for (Py_ssize_t i = 0; i < viewed; ++i) release_view(PyList_GetItem(inputs, first + i), &views[i]);
    if (viewed != count || computed_count != count) {
        for (Py_ssize_t i = 0; i < computed_count; ++i) free(out[i].whole);
        return 0;
    }
    int done = 1;
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (done) {
            PyObject* result = computed_result(state, &out[i]);
            if (result == NULL) done = 0;
            else PyList_SetItem(results, first + i, result);
        }
        free(out[i].whole);
    }
    return done;
}

static PyObject* gpsum_py_compute_many(PyObject* module, PyObject* iterable) {
    PyObject* inputs = PySequence_List(iterable);
    if (inputs == NULL) return NULL;
    Py_ssize_t size = PyList_Size(inputs);
    Py_ssize_t share = size < SHARE ? size : SHARE;
    PyObject* results = PyList_New(size);
    Py_buffer* views = PyMem_Malloc((size_t)share * sizeof *views + 1);
    computed* out = PyMem_Malloc((size_t)share * sizeof *out + 1);
    int done = results != NULL && views != NULL && out != NULL;
    if (results != NULL && !done) PyErr_NoMemory();
    for (Py_ssize_t first = 0; done && first < size; first += share) {
        Py_ssize_t count = size - first < share ? size - first : share;
        done = compute_into(state_of(module), inputs, first, count, views, out, results);
        if (done && first + count < size && PyErr_CheckSignals() < 0) done = 0;
    }
    PyMem_Free(views);
    PyMem_Free(out);
    Py_DECREF(inputs);
    if (!done) Py_CLEAR(results);
    return results;
}

/* A folder as the file system takes it: str, bytes or os.PathLike.  A new
 * reference to its bytes, or NULL with TypeError or ValueError set. */
static PyObject* folder_bytes(PyObject* folder) {
    PyObject* bytes = NULL;
    if (!PyUnicode_FSConverter(folder, &bytes)) return NULL;
    return bytes;
}

PyDoc_STRVAR(run_doc,
             "run($module, folder, /)\n--\n\n"
             "Does in folder (str, bytes or os.PathLike) what `gpsum run FOLDER` does: reads its ievads.txt,\n"
             "writes its izvads.txt, and returns a gpsum.Result.  A folder that cannot be entered is status 1,\n"
             "verdict 'not_a_folder'.");

static PyObject* gpsum_py_run(PyObject* module, PyObject* folder) {
    PyObject* path = folder_bytes(folder);
    if (path == NULL) return NULL;
    const char* name = PyBytes_AsString(path);
    struct gpsum_outcome o;
    int error;
    Py_BEGIN_ALLOW_THREADS;
    error = gpsum_run(name, &o);
    Py_END_ALLOW_THREADS;
    Py_DECREF(path);
    return result_of(state_of(module), error, &o);
}

PyDoc_STRVAR(check_doc,
             "check($module, folder, /)\n--\n\n"
             "Does in folder (str, bytes or os.PathLike) what `gpsum check FOLDER` does: computes its result,\n"
             "writes nothing, compares it with its izvads.txt, and returns a gpsum.CheckResult.");

static PyObject* check_result(module_state* state, const struct gpsum_check_outcome* c, int diagnosis) {
    PyObject* record = PyStructSequence_New(state->check_type);
    if (record == NULL) return NULL;
    int filled =
        put_outcome(state, record, &c->run) && put(record, CHECK_OK, PyBool_FromLong(c->ok)) &&
        put(record, CHECK_EXPECTED, c->expected_known ? PyUnicode_DecodeFSDefault(c->expected) : Py_NewRef(Py_None)) &&
        put(record, CHECK_FOUND,
            c->found_known ? PyBytes_FromStringAndSize(c->found, (Py_ssize_t)c->found_length) : Py_NewRef(Py_None)) &&
        put(record, CHECK_FOUND_SIZE, c->found_known ? PyLong_FromLongLong(c->found_size) : Py_NewRef(Py_None)) &&
        put(record, CHECK_DIAGNOSIS, diagnosis_of(state, diagnosis));
    if (!filled) {
        Py_DECREF(record);
        return NULL;
    }
    return record;
}

static PyObject* gpsum_py_check(PyObject* module, PyObject* folder) {
    PyObject* path = folder_bytes(folder);
    if (path == NULL) return NULL;
    const char* name = PyBytes_AsString(path);
    struct gpsum_check_outcome c;
    int diagnosis;
    int error;
    Py_BEGIN_ALLOW_THREADS;
    error = gpsum_check_diagnosed(name, &c, &diagnosis);
    Py_END_ALLOW_THREADS;
    Py_DECREF(path);
    if (error != GPSUM_OK) return raise_error(error);
    return check_result(state_of(module), &c, diagnosis);
}

/* The library's JSON record as a dict; frees json. */
static PyObject* parsed(module_state* state, int error, char* json) {
    if (error != GPSUM_OK) return raise_error(error);
    PyObject* text = PyBytes_FromString(json);
    gpsum_free(json);
    if (text == NULL) return NULL;
    PyObject* record = PyObject_CallFunctionObjArgs(state->json_loads, text, NULL);
    Py_DECREF(text);
    return record;
}

PyDoc_STRVAR(explain_doc,
             "explain($module, data, /)\n--\n\n"
             "How the result of these ievads.txt bytes (None: no ievads.txt) arises, step by step: the record\n"
             "of `gpsum explain --json` as a dict, with folder '' and archive and path None.");

static PyObject* gpsum_py_explain(PyObject* module, PyObject* data) {
    Py_buffer view;
    if (!input_view(data, &view)) return NULL;
    char* json = NULL;
    int error;
    Py_BEGIN_ALLOW_THREADS;
    error = gpsum_explain(view.buf, (size_t)view.len, &json);
    Py_END_ALLOW_THREADS;
    release_view(data, &view);
    return parsed(state_of(module), error, json);
}

PyDoc_STRVAR(explain_folder_doc,
             "explain_folder($module, folder, /)\n--\n\n"
             "The record of `gpsum explain --json FOLDER` as a dict, for a folder on disk (str, bytes or\n"
             "os.PathLike).  Writes nothing.");

static PyObject* gpsum_py_explain_folder(PyObject* module, PyObject* folder) {
    PyObject* path = folder_bytes(folder);
    if (path == NULL) return NULL;
    const char* name = PyBytes_AsString(path);
    char* json = NULL;
    int error;
    Py_BEGIN_ALLOW_THREADS;
    error = gpsum_explain_folder(name, &json);
    Py_END_ALLOW_THREADS;
    Py_DECREF(path);
    return parsed(state_of(module), error, json);
}

static PyMethodDef gpsum_methods[] = {{"compute", gpsum_py_compute, METH_O, compute_doc},
                                      {"compute_many", gpsum_py_compute_many, METH_O, compute_many_doc},
                                      {"run", gpsum_py_run, METH_O, run_doc},
                                      {"check", gpsum_py_check, METH_O, check_doc},
                                      {"explain", gpsum_py_explain, METH_O, explain_doc},
                                      {"explain_folder", gpsum_py_explain_folder, METH_O, explain_folder_doc},
                                      {NULL, NULL, 0, NULL}};

static int add_type(PyObject* module, PyStructSequence_Desc* desc, PyTypeObject** type) {
    *type = PyStructSequence_NewType(desc);
    if (*type == NULL) return -1;
    /* The name after "gpsum.", under which the module holds the type. */
    const char* name = strchr(desc->name, '.') + 1;
    return PyModule_AddObjectRef(module, name, (PyObject*)*type);
}

static int fill_module(PyObject* module) {
    module_state* state = state_of(module);
    memcpy(check_fields, result_fields, RESULT_FIELDS * sizeof result_fields[0]);
    memcpy(check_fields + RESULT_FIELDS, check_only_fields, sizeof check_only_fields);
    if (add_type(module, &result_desc, &state->result_type) < 0) return -1;
    if (add_type(module, &check_desc, &state->check_type) < 0) return -1;
    PyObject* json = PyImport_ImportModule("json");
    if (json == NULL) return -1;
    state->json_loads = PyObject_GetAttrString(json, "loads");
    Py_DECREF(json);
    if (state->json_loads == NULL) return -1;
    for (int v = 0; v < VERDICTS; ++v) {
        const char* name = gpsum_verdict_name(v);
        state->verdicts[v] = name != NULL ? PyUnicode_InternFromString(name) : PyLong_FromLong(v);
        if (state->verdicts[v] == NULL) return -1;
    }
    for (int d = 0; d < DIAGNOSES; ++d) {
        /* GPSUM_DIAGNOSIS_NONE has no name: None, as JSON's null. */
        const char* name = gpsum_diagnosis_name(d);
        state->diagnoses[d] = name != NULL ? PyUnicode_InternFromString(name) : Py_NewRef(Py_None);
        if (state->diagnoses[d] == NULL) return -1;
    }
    state->input_name = PyUnicode_InternFromString("ievads.txt");
    state->output_name = PyUnicode_InternFromString("izvads.txt");
    if (state->input_name == NULL || state->output_name == NULL) return -1;
    if (PyModule_AddStringConstant(module, "__version__", gpsum_version()) < 0) return -1;
    return 0;
}

static int gpsum_traverse(PyObject* module, visitproc visit, void* arg) {
    module_state* state = state_of(module);
    Py_VISIT(state->result_type);
    Py_VISIT(state->check_type);
    Py_VISIT(state->json_loads);
    for (int v = 0; v < VERDICTS; ++v) Py_VISIT(state->verdicts[v]);
    for (int d = 0; d < DIAGNOSES; ++d) Py_VISIT(state->diagnoses[d]);
    Py_VISIT(state->input_name);
    Py_VISIT(state->output_name);
    return 0;
}

static int gpsum_clear(PyObject* module) {
    module_state* state = state_of(module);
    Py_CLEAR(state->result_type);
    Py_CLEAR(state->check_type);
    Py_CLEAR(state->json_loads);
    for (int v = 0; v < VERDICTS; ++v) Py_CLEAR(state->verdicts[v]);
    for (int d = 0; d < DIAGNOSES; ++d) Py_CLEAR(state->diagnoses[d]);
    Py_CLEAR(state->input_name);
    Py_CLEAR(state->output_name);
    return 0;
}

static void gpsum_free_module(void* module) { gpsum_clear((PyObject*)module); }

PyDoc_STRVAR(module_doc,
             "Partial sums of geometric progressions, bit for bit: the gpsum run, check and explain as calls.\n\n"
             "compute(data), compute_many(inputs) and explain(data) take the bytes of an ievads.txt; run(folder),\n"
             "check(folder) and explain_folder(folder) work in a folder on disk as the gpsum command does.  The\n"
             "results are gpsum.Result and gpsum.CheckResult records with the fields of the command's JSON\n"
             "records, and explain's record as a dict.");

static struct PyModuleDef gpsum_module = {PyModuleDef_HEAD_INIT, "gpsum",       module_doc,
                                          sizeof(module_state),  gpsum_methods, NULL,
                                          gpsum_traverse,        gpsum_clear,   gpsum_free_module};

PyMODINIT_FUNC PyInit_gpsum(void) {
    PyObject* module = PyModule_Create(&gpsum_module);
    if (module != NULL && fill_module(module) < 0) Py_CLEAR(module);
    return module;
}
