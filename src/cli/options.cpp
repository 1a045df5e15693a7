/*
 * Turns the words of the command line into one parsed result and stops at the first mistake or the
 * first request for help. The first word fixes the mode before any other is looked at, because
 * several options are accepted or refused by it as they are met. Each later word is then a folder,
 * a group of short letters or a long option; letters are mapped to long names, so both spellings
 * of a switch go through take_switch. Rules that need the whole line, such as those of explain,
 * are tested after the loop.
 */
#include "cli/options.h"

#include "platform/folder_arguments.h"
#include "report/diagnosis.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace gpsum::cli {

namespace {

// The limit of four characters keeps the sum far from overflow: "16" goes 1, then 1 * 10 + 6 = 16.
// Zero is refused, so 0 in options still means that no number was given. jobs is written only on
// success.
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

// The options that take no value, by their long names: sets the one named
// (shown as the user wrote it); nullopt for a name that is none of them,
// else the usage error, empty when there is none.
std::optional<std::string> take_switch(options& o, std::string_view name, const std::string& shown) {
    // Sets the flag only when the mode fits. The message can name just check or run, so a switch
    // limited to another mode needs its wording extended.
    auto only_for = [&](mode m, bool& flag) -> std::string {
        if (o.what != m) return "option '" + shown + "' is only for " + (m == mode::check ? "check" : "run");
        flag = true;
        return {};
    };
    // The inventory case of --json has to stand before the general one, or it would never be
    // reached.
    if (name == "--recursive") o.recursive = true;
    else if (name == "--null") o.null_separated = true;
    else if (name == "--json" && o.what == mode::inventory) return "option '" + shown + "' is not for inventory";
    else if (name == "--json") o.json = true;
    else if (name == "--quiet") return only_for(mode::check, o.quiet);
    else if (name == "--follow-symlinks") o.follow_symlinks = true;
    else if (name == "--replace") return only_for(mode::run, o.replace);
    else if (name == "--archives") return only_for(mode::check, o.archives);
    else if (name == "--progress") o.progress = progress_mode::always;
    else if (name == "--no-progress") o.progress = progress_mode::never;
    else if (name == "--status") return only_for(mode::check, o.status_only);
    else if (name == "--strict") return only_for(mode::check, o.strict);
    else if (name == "--ignore-missing") return only_for(mode::check, o.ignore_missing);
    else return std::nullopt;
    // An empty string, not nullopt: the name was known and its switch is now set.
    return std::string();
}

// The letters that stand for switches: -r, -0, -q.
std::string_view switch_of_letter(char c) {
    // Each name returned here must be one that take_switch knows, since parse_options dereferences
    // that result without testing it.
    switch (c) {
    case 'r': return "--recursive";
    case '0': return "--null";
    case 'q': return "--quiet";
    default: return {};
    }
}

// A variant by the name a check's diagnosis gives it.
bool parse_variant(const std::string& name, arithmetic_variant& v) {
    // Only these three names are accepted; arithmetic_variant::program is what holds when --as is
    // not given. v is left alone when no name matches.
    for (arithmetic_variant each :
         {arithmetic_variant::precision_53, arithmetic_variant::precision_24, arithmetic_variant::extended_powers}) {
        if (name == diagnosis_name(diagnosis_of(each))) {
            v = each;
            return true;
        }
    }
    return false;
}

// Starts from a fresh parsed, so ok stays false and the options gathered before the mistake are
// dropped.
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
    else if (first == "inventory") o.what = mode::inventory;
    else if (!first.empty() && first[0] == '-') return fail("unrecognized option '" + first + "'");
    else return fail("unknown command '" + first + "'");

    // Set by "--": every word after it is a folder, even one that begins with a dash or reads
    // "/?".
    bool options_end = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (!options_end && slash_question_asks_help && a == "/?") {
            o.what = mode::help;
            p.ok = true;
            return p;
        }
        // Folders and options may be mixed in any order. A lone "-" and an empty word count as
        // folders too, so a word that gets past this test has at least two characters and a[1]
        // below exists.
        if (options_end || a.empty() || a[0] != '-' || a == "-") {
            o.folders.push_back(a);
            continue;
        }
        // The value of an option, joined (--jobs=4, -j4) or the next word;
        // "--jobs=" is an empty value, as getopt gives it, not the next word.
        auto value_of = [&](std::size_t joined_at, std::string& value) {
            // joined_at is where a joined value would begin. For "-j4" it is 2 and gives "4"; for
            // "-j" it equals the size and a[1] is no '=', so the next word is taken.
            if (joined_at < a.size() || a[joined_at - 1] == '=') {
                value = a.substr(joined_at);
                return true;
            }
            if (i + 1 >= argc) return false;
            // Moving i on keeps the loop from reading the value again as a folder or an option.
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
                    // The value used up the rest of the word: without the break, "-rj4" would go
                    // on to read '4' as a letter.
                    break;
                }
                std::string_view name = switch_of_letter(c);
                if (name.empty()) return fail(std::string("invalid option -- '") + c + "'");
                if (std::string error = *take_switch(o, name, std::string("-") + c); !error.empty()) return fail(error);
            }
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            o.what = mode::help;
            p.ok = true;
            return p;
        } else if (a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
            // 7 is the length of "--jobs=", the place where its value starts; the numbers in the
            // branches below are the lengths of their own prefixes.
            if (!value_of(a == "--jobs" ? a.size() : 7, value)) return fail("option '--jobs' requires an argument");
            if (!parse_jobs(value, o.jobs)) return fail("invalid number of jobs: '" + value + "'");
        } else if (a == "--files-from" || a.rfind("--files-from=", 0) == 0) {
            if (!value_of(a == "--files-from" ? a.size() : 13, value))
                return fail("option '--files-from' requires an argument");
            // An empty name would look the same as an option not given, because options uses empty
            // for none.
            if (value.empty()) return fail("option '--files-from' needs a file name");
            o.files_from = value;
        } else if (a == "--inventory" || a.rfind("--inventory=", 0) == 0) {
            if (o.what != mode::check) return fail("option '--inventory' is only for check");
            if (!value_of(a == "--inventory" ? a.size() : 12, value))
                return fail("option '--inventory' requires an argument");
            if (value.empty()) return fail("option '--inventory' needs a file name");
            o.inventory = value;
        } else if (a == "--as" || a.rfind("--as=", 0) == 0) {
            if (o.what != mode::explain) return fail("option '--as' is only for explain");
            if (!value_of(a == "--as" ? a.size() : 5, value)) return fail("option '--as' requires an argument");
            if (!parse_variant(value, o.as))
                return fail("invalid argument '" + value +
                            "' for '--as' (precision_53, precision_24 or extended_powers)");
        } else if (std::optional<std::string> error = take_switch(o, a, a)) {
            if (!error->empty()) return fail(*error);
        } else {
            return fail("unrecognized option '" + a + "'");
        }
    }
    // The loop accepts these options in every mode, so they are caught here by differing from
    // their defaults. No folder at all passes this test.
    if (o.what == mode::explain) {
        if (o.jobs != 0 || !o.files_from.empty() || o.null_separated || o.recursive ||
            o.progress != progress_mode::when_terminal)
            return fail("explain takes one folder and no list options");
        if (o.folders.size() > 1) return fail("explain takes one folder");
    }
    // Without folders the inventory's are checked, each as it is listed.
    if (!o.inventory.empty() && o.recursive && o.folders.empty() && o.files_from.empty())
        return fail("option '--recursive' needs a FOLDER with '--inventory'");
    p.ok = true;
    return p;
}

}  // namespace gpsum::cli
