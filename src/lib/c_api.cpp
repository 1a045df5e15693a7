// The calls of gpsum.h over the run and the modes' folder jobs.  Built
// with the software arithmetic only: a run touches no floating-point unit
// and no signal, so the caller's state is its own before, during and
// after each call, and an error stop is a return from the run.
#include "gpsum.h"

#include "jobs/capture_files.h"
#include "jobs/explain.h"
#include "jobs/folder_job.h"
#include "jobs/memory_folder.h"
#include "report/report_printer.h"
#include "lib/c_records.h"
#include "lib/file_size_signal.h"
#include "numfiles/name_lookup.h"
#include "progression/fp_environment.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if !GPSUM_SOFTFLOAT
#error libgpsum is built on the software arithmetic
#endif

namespace gpsum::lib {

namespace {

// The fault handler is the process's registration: made once, before any
// run, by whichever thread comes first; the runs only read it after.
bool arithmetic_ready() {
    static const bool installed = fp_install();
    return installed;
}

// The run opens ievads.txt once, and a check's reading of izvads.txt never
// gets here: one handle.  Lengths are as 42h gives them.
constexpr cli::memory_rules bytes_rules{.first_handle = 5, .handles = 1, .read_only = true};

// A folder of the caller's bytes as its one file, ievads.txt, read in place
// (never copied); or, with input null, of nothing.  Nothing is written to
// it: a run over it writes izvads.txt through a capture stacked on top.
class bytes_folder final : public cli::memory_folder {
public:
    bytes_folder(const void* input, std::size_t size)
        : memory_folder(bytes_rules, table_), input_(static_cast<const char*>(input), size),
          present_(input != nullptr) {}
    bytes_folder(const bytes_folder&) = delete;
    bytes_folder& operator=(const bytes_folder&) = delete;

    dos::file_services& files() { return *this; }

private:
    bool find(const char* name, cli::memory_file& file) override {
        if (!present_ || std::strcmp(name, input_name) != 0) return false;
        file.identity = this;
        file.bytes = input_;
        file.size = static_cast<std::int64_t>(input_.size());
        return true;
    }
    void each_name(dos::entry_visitor visit, void* context) override {
        if (present_) visit(context, input_name);
    }

    std::string_view input_;
    bool present_;
    cli::memory_handle table_[bytes_rules.handles];
};

// The outcome of a run over bytes: a folder holding them as ievads.txt and
// an izvads.txt written to memory.
void compute_into(const void* input, std::size_t size, gpsum_outcome& out) {
    bytes_folder folder(input, size);
    // The folder's one file has its exact name: no name to look up in
    // another case, so the capture stands over the folder itself.
    cli::capture_files capture(folder.files(), cli::capture_files::reads::not_kept);
    outcome o = run(capture);
    name_lookup names(folder.files());
    out.status = o.status;
    fill_stop(out, o.stop);
    bool stopped = o.stop.fault_index != 0;
    put_text(out.text, sizeof out.text, stopped ? std::string_view() : std::string_view(o.text, o.text_length));
    // Memory takes every write and gives every read: only a missing input
    // keeps a run that does not stop from its result.
    out.verdict = o.status == 0 ? GPSUM_VERDICT_OK : stopped ? GPSUM_VERDICT_STOPS : GPSUM_VERDICT_INPUT_UNREADABLE;
    if (o.status != 0) put_text(out.reason, sizeof out.reason, cli::reason_of(o, names));
    put_text(out.input_name, sizeof out.input_name, input_name);
    put_text(out.output_name, sizeof out.output_name, output_name);
}

// The JSON record of an explanation, without its line feed, in memory the
// caller frees with gpsum_free.
int hand_over_json(const cli::folder_record& r, char** json) {
    std::string line = cli::make_printer({.json = true})->print(r).out;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    auto* copy = static_cast<char*>(std::malloc(line.size() + 1));
    if (copy == nullptr) return GPSUM_ERROR_MEMORY;
    std::memcpy(copy, line.c_str(), line.size() + 1);
    *json = copy;
    return GPSUM_OK;
}

cli::list_entry entry_for(const char* folder) {
    cli::list_entry entry;
    entry.folder = folder;
    return entry;
}

// A check of the folder into out; its diagnosis, as gpsum.h numbers it.
int check_into(const char* folder, gpsum_check_outcome& out) {
    cli::folder_record r = cli::check_folder(entry_for(folder), cli::batch_rules(false, false, nullptr));
    fill_check(out, r);
    return diagnosis_of(r);
}

}  // namespace

}  // namespace gpsum::lib

using namespace gpsum;

extern "C" {

const char* gpsum_version(void) { return GPSUM_VERSION_STRING; }

const char* gpsum_error_text(int error) {
    switch (error) {
    case GPSUM_OK: return "no error";
    case GPSUM_ERROR_ARGUMENT: return "invalid argument";
    case GPSUM_ERROR_MEMORY: return "out of memory";
    default: return "unknown error";
    }
}

const char* gpsum_verdict_name(int verdict) { return lib::verdict_name(verdict); }

const char* gpsum_diagnosis_name(int diagnosis) { return lib::diagnosis_name(diagnosis); }

int gpsum_compute(const void* input, size_t size, gpsum_outcome* out) {
    if (out == nullptr) return GPSUM_ERROR_ARGUMENT;
    *out = gpsum_outcome{};
    if (input == nullptr && size != 0) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    lib::compute_into(input, size, *out);
    return GPSUM_OK;
}

int gpsum_run(const char* folder, gpsum_outcome* out) {
    if (out == nullptr) return GPSUM_ERROR_ARGUMENT;
    *out = gpsum_outcome{};
    if (folder == nullptr) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    lib::file_size_signal_held held;
    cli::folder_record r = cli::run_folder(lib::entry_for(folder), cli::batch_rules(false, false, nullptr));
    lib::fill_outcome(*out, r);
    return GPSUM_OK;
}

int gpsum_check(const char* folder, gpsum_check_outcome* out) {
    if (out == nullptr) return GPSUM_ERROR_ARGUMENT;
    *out = gpsum_check_outcome{};
    if (folder == nullptr) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    lib::check_into(folder, *out);
    return GPSUM_OK;
}

int gpsum_check_diagnosed(const char* folder, gpsum_check_outcome* out, int* diagnosis) {
    if (diagnosis != nullptr) *diagnosis = GPSUM_DIAGNOSIS_NONE;
    if (out == nullptr) return GPSUM_ERROR_ARGUMENT;
    *out = gpsum_check_outcome{};
    if (folder == nullptr || diagnosis == nullptr) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    *diagnosis = lib::check_into(folder, *out);
    return GPSUM_OK;
}

int gpsum_explain(const void* input, size_t size, char** json) {
    if (json == nullptr) return GPSUM_ERROR_ARGUMENT;
    *json = nullptr;
    if (input == nullptr && size != 0) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    cli::folder_record r = cli::new_record(cli::record_kind::explain, "");
    lib::bytes_folder folder(input, size);
    name_lookup names(folder.files());
    cli::explain_with(r, names);
    return lib::hand_over_json(r, json);
}

int gpsum_explain_folder(const char* folder, char** json) {
    if (json == nullptr) return GPSUM_ERROR_ARGUMENT;
    *json = nullptr;
    if (folder == nullptr) return GPSUM_ERROR_ARGUMENT;
    if (!lib::arithmetic_ready()) return GPSUM_ERROR_MEMORY;
    return lib::hand_over_json(cli::explain_folder(folder, false), json);
}

void gpsum_free(void* p) { std::free(p); }

}  // extern "C"
