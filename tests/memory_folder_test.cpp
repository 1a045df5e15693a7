// The in-memory folder under every folder held in memory: each row runs a
// script of calls over a few files with the rules of one of its callers and
// compares what each call answered.
#include "jobs/held_folder_files.h"
#include "jobs/memory_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
namespace dos = gpsum::dos;
using gpsum::cli::memory_file;
using gpsum::cli::memory_rules;

// Rows build an entry by position (name, bytes, shape, writable, size), as does make, so the order
// of these fields must hold. A row that stops after the bytes gets a plain file that takes no
// write.
struct entry {
    std::string name;
    std::string bytes;
    memory_file shape;       // all but its bytes and text
    bool writable = false;   // writes go to bytes
    std::int64_t size = -1;  // -1: as many as bytes holds
};

// The base answers the dos calls and comes back to the four overrides to look up, list, make and
// erase entries. The script reaches the files through those calls, while bytes_of looks at an
// entry directly.
class table_folder final : public gpsum::cli::memory_folder {
public:
    // The base is constructed before table_ and entries_, so it is handed the place of the table
    // and not yet its contents. The entries are copied, which leaves the row's own files as they
    // were.
    table_folder(memory_rules rules, std::vector<entry> entries)
        : memory_folder(rules, table_), entries_(entries.begin(), entries.end()) {}

    // The bytes of a file by name, or "(none)".
    std::string bytes_of(const std::string& name) const {
        for (const entry& e : entries_)
            if (e.name == name) return e.bytes;
        return "(none)";
    }

private:
    // Names are compared exactly, case included. On a miss, file is left untouched and only the
    // false result tells.
    bool find(const char* name, memory_file& file) override {
        for (entry& e : entries_) {
            if (e.name != name) continue;
            // The shape goes in first because it is a whole memory_file: copied later, it would
            // wipe the four fields set below.
            file = e.shape;
            // The entry's address tells files apart, even two with equal bytes.
            file.identity = &e;
            file.bytes = e.bytes;
            // A null text marks a file that takes no write: the row with "v" opens it for writing,
            // yet its write answers e5.
            file.text = e.writable ? &e.bytes : nullptr;
            // A size set by the row may exceed the bytes held: "big" holds two bytes but claims 3
            // GiB, so far positions are tested without the memory.
            file.size = e.size >= 0 ? e.size : static_cast<std::int64_t>(e.bytes.size());
            return true;
        }
        return false;
    }
    void each_name(dos::entry_visitor visit, void* context) override {
        for (const entry& e : entries_)
            if (!visit(context, e.name.c_str())) break;
    }
    // A made file starts empty and writable with the default shape, and goes to the end of the
    // listing.
    void make(const char* name) override { entries_.push_back({name, "", {}, true}); }
    void erase(const char* name) override {
        std::erase_if(entries_, [&](const entry& e) { return e.name == name; });
    }

    // A list, not a vector: find hands out addresses of entries and their bytes, and making or
    // erasing one entry must not move the others.
    std::list<entry> entries_;
    // Needs at least as many slots as the rules give handles; the archive row gets four, 5 to 8,
    // before e4.
    gpsum::cli::memory_handle table_[8];
};

// The "e" keeps a failure apart from a value: "e5" is error 5, "5" is a handle or a count.
std::string shown(dos::result r) { return r.ok() ? std::to_string(r.value) : "e" + std::to_string(r.error); }

struct listing {
    std::string names;
    int left;  // names taken before the visitor stops the listing
};

// The count drops after the name is added, so the name that stops the listing is still in it: with
// left at 2, "b" leaves 1 and goes on, "d" leaves 0 and stops.
bool take(void* context, const char* name) {
    auto& l = *static_cast<listing*>(context);
    l.names += (l.names.empty() ? "" : ",") + std::string(name);
    return --l.left > 0;
}

// One call, as a script line names it ("read 5 4"), and what it answered.
std::string call(table_folder& folder, const std::string& line) {
    std::istringstream in(line);
    std::string op, name;
    in >> op;
    // Takes the next word of the line as the handle. The zero start matters, since a read at the
    // end of the line may leave h unchanged.
    auto handle = [&] {
        int h = 0;
        in >> h;
        return static_cast<std::int16_t>(h);
    };
    if (op == "attr" || op == "create" || op == "remove" || op == "open" || op == "bytes") in >> name;
    if (op == "attr") return shown(folder.get_attributes(name.c_str()));
    if (op == "create") return shown(folder.create(name.c_str()));
    if (op == "remove") return shown(folder.remove(name.c_str()));
    if (op == "bytes") return folder.bytes_of(name);
    if (op == "open") {
        std::string mode;
        in >> mode;
        return shown(folder.open(name.c_str(), mode == "w" ? dos::access::write_only : dos::access::read_only));
    }
    if (op == "list") {
        listing l{"", 0};
        // A bare "list" has no number to read, so the limit becomes one that no row's files reach.
        if (!(in >> l.left)) l.left = 1000;
        // A listing cut short by the visitor still counts as listed: "list 1" answers "b", not
        // "failed".
        bool listed = folder.list(take, &l);
        return listed ? l.names : "failed";
    }
    // The calls below take a handle first. "refusal" has none, gets 0 here and does not use it.
    std::int16_t h = handle();
    if (op == "read") {
        int count = 0;
        in >> count;
        std::string buffer(static_cast<std::size_t>(count), '\0');
        dos::result r = folder.read(h, buffer.data(), static_cast<std::uint16_t>(count));
        // The count stands before the bytes, so a read at the end shows as "0:" and differs from a
        // failed one such as "e31". The cut drops the zeros the read did not fill.
        return r.ok() ? std::to_string(r.value) + ":" + buffer.substr(0, static_cast<std::size_t>(r.value)) : shown(r);
    }
    if (op == "write") {
        std::string text;
        in >> text;
        if (text == "-") text.clear();  // a write of nothing: the truncation
        return shown(folder.write(h, text.data(), static_cast<std::uint16_t>(text.size())));
    }
    if (op == "seek") {
        std::string from;
        std::int32_t offset = 0;
        in >> from >> offset;
        dos::origin o = from == "start" ? dos::origin::start : from == "cur" ? dos::origin::current : dos::origin::end;
        // A position before the start is refused: after "2:ef" the handle stands at 6, and "cur
        // -10" would give -4, so the answer is e31.
        return shown(folder.seek(h, offset, o));
    }
    if (op == "close") return shown(folder.close(h));
    if (op == "dev") return shown(folder.device_info(h));
    // A handle that is closed, or whose file was removed, answers "more".
    if (op == "eod") return folder.end_of_data(h) ? "end" : "more";
    if (op == "mark") {
        // The call returns nothing to show, so a dash keeps its place among the answers.
        folder.mark_end_of_data(h);
        return "-";
    }
    if (op == "length") {
        std::int64_t length = 0;
        return folder.policy().length_of(h, length) ? std::to_string(length) : "unknown";
    }
    if (op == "refusal") return std::to_string(folder.policy().folder_refusal());
    // A mistyped call ends up in the answers, where it fails the comparison.
    return "unknown call " + op;
}

// The answers of a script's calls, one per line, joined by " | ".
std::string answers(table_folder& folder, const std::string& script) {
    std::string out;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line, ';')) {
        if (!out.empty()) out += " | ";
        out += call(folder, line);
    }
    return out;
}

using gpsum::cli::archive_rules;
// The first two numbers are the first handle given and how many may be open at once: here handle 5
// alone, so a second open answers e4.
constexpr memory_rules caller_bytes{5, 1, true, false, false};
// Starting at handle_limit puts its one handle at 256, clear of the low numbers the other rules
// give.
constexpr memory_rules stand_in{dos::handle_limit, 1, false, false, false};
constexpr memory_rules writable{5, 2, false, false, false};

constexpr std::uint16_t directory = dos::attribute_directory;
// Shown by "attr ro" as 33, which is 32 for archive plus 1 for read-only.
constexpr std::uint16_t read_only = dos::attribute_archive | dos::attribute_read_only;

TEST(memory_folder, answers_each_call_as_its_callers_rules_say) {
    struct row {
        const char* what;
        memory_rules rules;
        std::vector<entry> files;
        const char* script;
        // A view with its own length, because one answer holds a zero byte: "hE" is written one
        // past its end, giving "hE\0!", and a plain C string would stop at the zero.
        std::string_view expected;
    };
    memory_file link;
    link.refused = dos::error_symbolic_link;
    memory_file dir;
    dir.attributes = directory;
    memory_file truncated;
    // With three bytes and a size of 10, the first read gives "3:abc" and the next fails with e31
    // instead of reporting an end.
    truncated.fails_past_bytes = true;
    memory_file write_only;
    write_only.attributes = 0;
    write_only.write_only = true;
    memory_file device;
    // Writes to it append, so "kept" becomes "keptabcd", and the empty write that would truncate
    // another file answers 0 and changes nothing.
    device.device = true;
    memory_file locked;
    locked.attributes = read_only;
    // 3221225472, past the 2147483647 a 32-bit position can show. The LL is needed because the
    // shift would overflow an int.
    constexpr std::int64_t three_gib = 3LL << 30;
    // clang-format off
    const row rows[] = {
        {"reads to the end, then nothing; a closed handle is gone", archive_rules, {{"a", "abcdef"}},
         "open a r;read 5 4;read 5 4;read 5 4;close 5;read 5 1;close 5",
         "5 | 4:abcd | 2:ef | 0: | 0 | e6 | e6"},
        {"seeks from each origin; before the start fails", archive_rules, {{"a", "abcdef"}},
         "open a r;seek 5 end -2;read 5 9;seek 5 cur -10;seek 5 start 3;read 5 1;seek 5 start 9;read 5 1",
         "5 | 4 | 2:ef | e31 | 3 | 1:d | 9 | 0:"},
        {"positions past 2 GiB show as the last one; the length is known in full", archive_rules,
         {{"big", "xy", {}, false, three_gib}},
         "open big r;seek 5 end 0;length 5;seek 5 start 2147483647;seek 5 cur 10;read 5 4",
         "5 | 2147483647 | 3221225472 | 2147483647 | 2147483647 | 0:"},
        {"the caller's bytes: lengths as 42h gives them", caller_bytes, {{"ievads.txt", "3 5 2 4 8"}},
         "open ievads.txt r;length 5;seek 5 end 0", "5 | unknown | 9"},
        {"an input not given whole reads its bytes, then fails", archive_rules, {{"t", "abc", truncated, false, 10}},
         "open t r;read 5 8;read 5 8;seek 5 end 0", "5 | 3:abc | e31 | 10"},
        {"the end mark is the handle's, cleared by the close", archive_rules, {{"a", "abc"}},
         "open a r;eod 5;mark 5;eod 5;open a r;eod 6;close 5;eod 5;open a r;eod 5",
         "5 | more | - | end | 6 | more | 0 | more | 5 | more"},
        {"handles run out, and a closed one is given again", archive_rules, {{"a", "x"}},
         "open a r;open a r;open a r;open a r;open a r;close 6;open a r;close 9;close 4",
         "5 | 6 | 7 | 8 | e4 | 0 | 6 | e6 | e6"},
        {"the caller's bytes open once", caller_bytes, {{"ievads.txt", "1"}},
         "open ievads.txt r;open ievads.txt r;close 5;open ievads.txt r", "5 | e4 | 0 | 5"},
        {"a missing name, a directory, a link; then nothing opens for writing", archive_rules,
         {{"a", "x"}, {"d", "", dir}, {"l", "x", link}},
         "open m r;attr m;attr d;open d r;attr l;refusal;open a w;open l r;refusal;open a w;open m w;open a r",
         "e2 | e2 | 16 | e5 | 32 | 0 | e5 | e256 | 256 | e256 | e256 | 5"},
        {"nothing is made, removed or written in a read-only folder", archive_rules, {{"a", "x"}},
         "create n;remove a;open a r;write 5 hi;write 5 -;dev 5;dev 99;bytes a",
         "e5 | e5 | 5 | e5 | e5 | 0 | 0 | x"},
        {"a writable file is written over, extended and truncated where it is", writable, {},
         "create n;write 5 hello;seek 5 start 1;write 5 EY;bytes n;seek 5 start 2;write 5 -;bytes n;"
         "seek 5 end 1;write 5 !;seek 5 start 0;read 5 9;dev 5;dev 6",
         "5 | 5 | 1 | 2 | hEYlo | 2 | 0 | hE | 3 | 1 | 0 | 4:hE\0! | 0 | e6"sv},
        {"create and remove", writable, {{"a", "x"}},
         "create a;create n;close 5;remove n;attr n;remove n;open n r", "e80 | 5 | 0 | 0 | e2 | e2 | e2"},
        {"a created file that gets no handle is not left behind", {5, 1, false, false, false}, {{"a", "x"}},
         "open a r;create n;attr n", "5 | e4 | e2"},
        {"a read-only file opens for reading only; bytes without a text take no write", writable,
         {{"ro", "x", locked, true}, {"v", "y"}},
         "attr ro;open ro w;open ro r;open v w;write 6 z;bytes v", "33 | e5 | 5 | 6 | e5 | y"},
        {"a device is appended to and never truncated", writable, {{"dev", "kept", device, true}},
         "open dev w;dev 5;write 5 -;write 5 ab;write 5 cd;bytes dev", "5 | 128 | 0 | 2 | 2 | keptabcd"},
        {"the stand-in: write only, at its end for a reader, above every other handle", stand_in,
         {{"izvads.txt", "", write_only, true}},
         "attr izvads.txt;open izvads.txt r;open izvads.txt w;read 256 1;eod 256;write 256 48;seek 256 end 0;"
         "length 256;bytes izvads.txt;close 256;write 256 x",
         "0 | e5 | 256 | e5 | end | 2 | 2 | unknown | 48 | 0 | e6"},
        {"a file removed under its handle is gone, the handle still closes", writable, {{"a", "x", {}, true}},
         "open a r;remove a;read 5 1;seek 5 start 0;eod 5;close 5", "5 | 0 | e6 | e6 | more | 0"},
        {"the listing holds every name in order, and stops when asked", archive_rules,
         {{"b", "1"}, {"d", "", dir}, {"a", "2"}},
         "list;list 2;list 1", "b,d,a | b,d | b"},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new folder for each row, so no open handle, end mark or written byte carries over to
        // the next.
        table_folder folder(r.rules, r.files);
        EXPECT_EQ(answers(folder, r.script), r.expected);
        EXPECT_EQ(folder.policy().lock_for_reading(5).error, dos::error_none);
    }
}

}  // namespace
