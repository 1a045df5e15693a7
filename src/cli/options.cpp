#include "cli/options.h"

#include "platform/folder_arguments.h"

#include <cstring>

namespace gpsum::cli {

namespace {

bool parse_jobs(const std::string& text, unsigned& jobs) {
    if (text.empty() || text.size() > 4) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // More threads than this only queue behind each other.
    if (value == 0 || value > 1024) return false;
    jobs = value;
    return true;
}

parsed fail(std::string message) {
    parsed p;
    p.error = std::move(message);
    return p;
}

}  // namespace

parsed parse_options(int argc, const char* const* argv) {
    parsed p;
    options& o = p.opts;
    if (argc < 2) return fail("no command given");
    std::string first = argv[1];
    if (first == "--help" || first == "-h" || (slash_question_asks_help && first == "/?")) {
        o.what = mode::help;
        p.ok = true;
        return p;
    }
    if (first == "--version") {
        o.what = mode::version;
        p.ok = true;
        return p;
    }
    if (first == "run") o.what = mode::run;
    else if (first == "check") o.what = mode::check;
    else if (first == "explain") o.what = mode::explain;
    else if (!first.empty() && first[0] == '-') return fail("unrecognized option '" + first + "'");
    else return fail("unknown command '" + first + "'");

    bool options_end = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (!options_end && slash_question_asks_help && a == "/?") {
            o.what = mode::help;
            p.ok = true;
            return p;
        }
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            o.folders.push_back(a);
            continue;
        }
        // The value of an option, joined (--jobs=4, -j4) or the next word;
        // "--jobs=" is an empty value, as getopt gives it, not the next word.
        auto value_of = [&](std::size_t joined_at, std::string& value) {
            if (joined_at < a.size() || a[joined_at - 1] == '=') {
                value = a.substr(joined_at);
                return true;
            }
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        std::string value;
        if (a[1] != '-') {
            // Short options, grouped as getopt takes them (-rq, -r0, -rj4):
            // -j takes the rest of the word, or the next one.
            for (std::size_t at = 1; at < a.size(); ++at) {
                char c = a[at];
                if (c == 'h') {
                    o.what = mode::help;
                    p.ok = true;
                    return p;
                }
                if (c == 'j') {
                    if (!value_of(at + 1, value)) return fail("option requires an argument -- 'j'");
                    if (!parse_jobs(value, o.jobs)) return fail("invalid number of jobs: '" + value + "'");
                    break;
                }
                if (c == 'r') {
                    o.recursive = true;
                } else if (c == '0') {
                    o.null_separated = true;
                } else if (c == 'q') {
                    if (o.what != mode::check) return fail("option '-q' is only for check");
                    o.quiet = true;
                } else {
                    return fail(std::string("invalid option -- '") + c + "'");
                }
            }
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            o.what = mode::help;
            p.ok = true;
            return p;
        } else if (a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
            if (!value_of(a == "--jobs" ? a.size() : 7, value)) return fail("option '--jobs' requires an argument");
            if (!parse_jobs(value, o.jobs)) return fail("invalid number of jobs: '" + value + "'");
        } else if (a == "--files-from" || a.rfind("--files-from=", 0) == 0) {
            if (!value_of(a == "--files-from" ? a.size() : 13, value))
                return fail("option '--files-from' requires an argument");
            if (value.empty()) return fail("option '--files-from' needs a file name");
            o.files_from = value;
        } else if (a == "--recursive") {
            o.recursive = true;
        } else if (a == "--null") {
            o.null_separated = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--quiet") {
            if (o.what != mode::check) return fail("option '" + a + "' is only for check");
            o.quiet = true;
        } else if (a == "--follow-symlinks") {
            o.follow_symlinks = true;
        } else if (a == "--replace") {
            if (o.what != mode::run) return fail("option '--replace' is only for run");
            o.replace = true;
        } else if (a == "--progress") {
            o.progress = progress_mode::always;
        } else if (a == "--no-progress") {
            o.progress = progress_mode::never;
        } else if (a == "--status") {
            if (o.what != mode::check) return fail("option '--status' is only for check");
            o.status_only = true;
        } else {
            return fail("unrecognized option '" + a + "'");
        }
    }
    if (o.what == mode::explain) {
        if (o.jobs != 0 || !o.files_from.empty() || o.null_separated || o.recursive ||
            o.progress != progress_mode::when_terminal)
            return fail("explain takes one folder and no list options");
        if (o.folders.size() > 1) return fail("explain takes one folder");
    }
    p.ok = true;
    return p;
}

}  // namespace gpsum::cli
