// gpsum explain read whole, line by line, for inputs that stop or take the
// power loops' shortcuts; and folder names in the JSON reports, kept as
// UTF-8 where they are UTF-8 and escaped byte by byte where they are not.
#include "gpsum_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gpsum_test {
namespace {

namespace fs = std::filesystem;

// The modes write text: on Windows its line ends are CR LF, which the
// comparisons here leave out.
run_result run_text(const temp_dir& root, const temp_dir& capture, const std::vector<std::string>& words) {
    run_result r = run_gpsum(root.path().string(), capture, words);
#ifdef _WIN32
    for (std::string* text : {&r.out, &r.err}) std::erase(*text, '\r');
#endif
    return r;
}

// A folder under root that is named by the bytes of its name.  Windows
// takes those bytes as UTF-8, as gpsum does, through the wide calls.
fs::path named_folder(const temp_dir& root, const std::string& name) {
#ifdef _WIN32
    return root.path() / fs::path(std::u8string(name.begin(), name.end()));
#else
    return root.path() / fs::path(name);
#endif
}

// A file in a folder under root that is named by the bytes of its name.
void put_in_folder(const temp_dir& root, const std::string& name, const char* file, const std::string& bytes) {
#ifdef _WIN32
    std::ofstream(named_folder(root, name) / file, std::ios::binary) << bytes;
#else
    write_file(root.path().string() + "/" + name + "/" + file, bytes);
#endif
}

// A folder under root by the bytes of its name, made as gpsum finds it.
void make_folder(const temp_dir& root, const std::string& name, const std::string& input) {
#ifdef _WIN32
    ASSERT_TRUE(fs::create_directory(root.path() / fs::path(std::u8string(name.begin(), name.end())))) << name;
#else
    ASSERT_EQ(::mkdir((root.path().string() + "/" + name).c_str(), 0755), 0) << name;
#endif
    put_in_folder(root, name, "ievads.txt", input);
}

struct explain_row {
    const char* input;
    int status;
    const char* out;  // the whole standard output of gpsum explain f
};

TEST(explain_whole, every_line_of_the_explanation) {
    // clang-format off
    const explain_row rows[] = {
        // q = 2: jauda = 2^l, and the store of 2^128 overflows at the
        // 128th step; nothing after the loop is reached, no rez line.
        {"3 128 1 2 4", 3,
         "folder:                                f\n"
         "ievads.txt:                            read as ievads.txt\n"
         "number of members N (ir):              3  [0x4000 0xC000000000000000]\n"
         "last term to sum M (max):              128  [0x4006 0x8000000000000000]\n"
         "members read:                          3\n"
         "reading stopped:                       at byte offset 11, the end of the data, after the N members\n"
         "smallest member so far (maz):          1  [0x3FFF 0x8000000000000000]\n"
         "second smallest member so far (maz2):  2  [0x4000 0x8000000000000000]\n"
         "ratio (q = maz2 / maz):                2  [0x4000 0x8000000000000000]\n"
         "stopped:                               in the first power loop (jauda = single(jauda * q)): Overflow\n"
         "standard error:                        \"Floating point error: Overflow.\\r\\nAbnormal program termination\\r\\n\"\n"
         "izvads.txt:                            left as it is; status 3\n"},
        // N is 1.18973149535723176853e4932, above 2^16384 and so beyond
        // every extended real: the stop comes before N has a value.
        {"11897314953572317685328772155310080000e4895 3 1", 3,
         "folder:          f\n"
         "ievads.txt:      read as ievads.txt\n"
         "stopped:         in reading N: Overflow\n"
         "standard error:  \"Floating point error: Overflow.\\r\\nAbnormal program termination\\r\\n\"\n"
         "izvads.txt:      left as it is; status 3\n"},
        // M = 0xEB1A1870F79F1506 * 2^69 exactly: 21 significant digits in
        // 41, shown in full with a power of ten and no "...".  No member:
        // maz keeps its bound, q = 0 / 999999 = 0, a fixed point at once.
        {"0 10000130382585502105600000000000000000000", 0,
         "folder:                                f\n"
         "ievads.txt:                            read as ievads.txt\n"
         "number of members N (ir):              0  [0x0000 0x0000000000000000]\n"
         "last term to sum M (max):              1.00001303825855021056e+40  [0x4083 0xEB1A1870F79F1506]\n"
         "members read:                          0\n"
         "reading stopped:                       at byte offset 43, the end of the data, after the N members\n"
         "smallest member so far (maz):          999999  [0x4012 0xF423F00000000000]\n"
         "second smallest member so far (maz2):  0  [0x0000 0x0000000000000000]\n"
         "note:                                  the starting bound 999999 was never displaced: no member below it took its "
         "place\n"
         "ratio (q = maz2 / maz):                0  [0x0000 0x0000000000000000]\n"
         "first power loop:                      2^64 or more (an even number) iterations: 2 taken one by one, then a fixed "
         "point: the rest only decides the sign\n"
         "power q^M in single (jauda):           0  [0x0000 0x0000000000000000]  [single 0x00000000]\n"
         "sum of the first M terms (rez):        999999  [0x4012 0xF423F00000000000]\n"
         "second power loop:                     0 iterations: 0 taken one by one\n"
         "power q^N in single (kvadr):           1  [0x3FFF 0x8000000000000000]  [single 0x3F800000]\n"
         "sum of the first N terms (rez2):       -0  [0x8000 0x0000000000000000]\n"
         "result (rez3 = rez - rez2):            999999  [0x4012 0xF423F00000000000]\n"
         "form:                                  fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)\n"
         "text:                                  \"999999\"\n"
         "status:                                0\n"},
        // q = 0.99989 (rounded to 64 bits): the literal loop reaches its
        // fixed point, 4545 ulps of the denormal range (4545 * 0.00011 is
        // below half an ulp), at its 861238th step; of those, 583297 are
        // taken one by one and 277941 jumped in 27887 runs.
        {"2 100000000 -1 -0.99989", 0,
         "folder:                                f\n"
         "ievads.txt:                            read as ievads.txt\n"
         "number of members N (ir):              2  [0x4000 0x8000000000000000]\n"
         "last term to sum M (max):              100000000  [0x4019 0xBEBC200000000000]\n"
         "members read:                          2\n"
         "reading stopped:                       at byte offset 23, the end of the data, after the N members\n"
         "smallest member so far (maz):          -1  [0xBFFF 0x8000000000000000]\n"
         "second smallest member so far (maz2):  -9.99889999999999999982...e-1  [0xBFFE 0xFFF8CA8198F1D3ED]\n"
         "ratio (q = maz2 / maz):                9.99889999999999999982...e-1  [0x3FFE 0xFFF8CA8198F1D3ED]\n"
         "first power loop:                      100000000 iterations: 583297 taken one by one, 277941 in 27887 runs of equal "
         "steps jumped, then a fixed point: the rest only decides the sign\n"
         "power q^M in single (jauda):           6.36890152035629358734...e-42  [0x3F76 0x8E08000000000000]  [single "
         "0x000011C1]\n"
         "sum of the first M terms (rez):        -9.09090909090908946499...e+3  [0xC00C 0x8E0BA2E8BA2E8549]\n"
         "second power loop:                     2 iterations: 2 taken one by one\n"
         "power q^N in single (kvadr):           9.99780058860778808593...e-1  [0x3FFE 0xFFF1960000000000]  [single "
         "0x3F7FF196]\n"
         "sum of the first N terms (rez2):       -1.99946490201083064842...e+0  [0xBFFF 0xFFEE7745D17451A7]\n"
         "result (rez3 = rez - rez2):            -9.08890962600707863394...e+3  [0xC00C 0x8E03A374FFFFF9A6]\n"
         "form:                                  fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)\n"
         "text:                                  \"-9088.909626\"\n"
         "status:                                0\n"},
        // The input of examples/ratio-one: q = 1 exactly, so no power
        // loop; rez = 5 * 7 and the result rez2 = 35 - 5 * 3.
        {"3 7 5 5 5", 0,
         "folder:                                f\n"
         "ievads.txt:                            read as ievads.txt\n"
         "number of members N (ir):              3  [0x4000 0xC000000000000000]\n"
         "last term to sum M (max):              7  [0x4001 0xE000000000000000]\n"
         "members read:                          3\n"
         "reading stopped:                       at byte offset 9, the end of the data, after the N members\n"
         "smallest member so far (maz):          5  [0x4001 0xA000000000000000]\n"
         "second smallest member so far (maz2):  5  [0x4001 0xA000000000000000]\n"
         "ratio (q = maz2 / maz):                1  [0x3FFF 0x8000000000000000]\n"
         "case:                                  the ratio is exactly 1: rez = maz * max, rez2 = rez - maz * ir is the "
         "result\n"
         "sum of the first M terms (rez):        35  [0x4004 0x8C00000000000000]\n"
         "result (rez2 = rez - maz * ir):        20  [0x4003 0xA000000000000000]\n"
         "form:                                  fixed notation, up to 6 decimals (magnitudes from 0.0001 to below 2^24)\n"
         "text:                                  \"20\"\n"
         "status:                                0\n"},
        // A DEL byte where the second member would be: named by its
        // value, never written to the terminal as it is; it and the
        // member after it count as 0, and 0 / 0 stops the run.
        {"3 5 2 \x7f 8", 3,
         "folder:                                f\n"
         "ievads.txt:                            read as ievads.txt\n"
         "number of members N (ir):              3  [0x4000 0xC000000000000000]\n"
         "last term to sum M (max):              5  [0x4001 0xA000000000000000]\n"
         "members read:                          1\n"
         "reading stopped:                       at byte offset 6, byte 0x7F: not a number; that member counts as 0, "
         "and every later one too\n"
         "smallest member so far (maz):          0  [0x0000 0x0000000000000000]\n"
         "second smallest member so far (maz2):  0  [0x0000 0x0000000000000000]\n"
         "stopped:                               in the ratio q = maz2 / maz: Domain\n"
         "standard error:                        \"Floating point error: Domain.\\r\\nAbnormal program termination\\r\\n\"\n"
         "izvads.txt:                            left as it is; status 3\n"},
    };
    // clang-format on
    for (const explain_row& row : rows) {
        SCOPED_TRACE(row.input);
        temp_dir root;
        temp_dir capture;
        make_folder(root, "f", row.input);
        run_result r = run_text(root, capture, {"explain", "f"});
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(fs::exists(root.path() / "f" / "izvads.txt"));
    }
}

// The keys of a JSON object at its top level, in order; the values are
// skipped, nested objects and strings included.
std::vector<std::string> top_keys(const std::string& line) {
    std::vector<std::string> keys;
    int depth = 0;
    bool expect_key = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2u : 1u;
            if (depth == 1 && expect_key) keys.push_back(line.substr(i + 1, end - i - 1));
            expect_key = false;
            i = end;
        } else if (c == '{') {
            ++depth;
            expect_key = depth == 1;
        } else if (c == '}') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expect_key = true;
        }
    }
    return keys;
}

TEST(explain_json, one_set_of_keys_whatever_the_run_reached) {
    const std::vector<std::string> keys = {"type",
                                           "folder",
                                           "archive",
                                           "path",
                                           "arithmetic",
                                           "ievads_txt",
                                           "ir",
                                           "max",
                                           "members_read",
                                           "reading_stopped",
                                           "read_error",
                                           "maz",
                                           "maz2",
                                           "note",
                                           "q",
                                           "ratio_one",
                                           "first_power_loop",
                                           "jauda",
                                           "rez",
                                           "second_power_loop",
                                           "kvadr",
                                           "rez2",
                                           "rez3",
                                           "stopped",
                                           "standard_error",
                                           "izvads_txt",
                                           "form",
                                           "status",
                                           "reason",
                                           "result",
                                           "fault"};
    // The general case, the ratio 1, a stop in the ratio, one before N has
    // a value, the bound never displaced, no ievads.txt at all, and no
    // folder.
    const char* const no_input = "(no input)";
    const char* const no_folder = "(no folder)";
    for (const char* input : {"3 5 2 4 8", "3 7 5 5 9", "3 5 0 1 2", "1e5000 3 1", "0 5", no_input, no_folder}) {
        SCOPED_TRACE(input);
        temp_dir root;
        temp_dir capture;
        if (input == no_input) fs::create_directory(root.path() / "f");
        else if (input != no_folder) make_folder(root, "f", input);
        run_result r = run_text(root, capture, {"explain", "--json", "f"});
        ASSERT_FALSE(r.out.empty());
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        EXPECT_EQ(top_keys(r.out), keys) << r.out;
        // A status of 1 has its reason, as in a run's record.
        if (input == no_input) {
            EXPECT_NE(r.out.find(",\"status\":1,\"reason\":\"ievads.txt: No such file or directory\","),
                      std::string::npos)
                << r.out;
        }
        if (input == no_folder) {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.out.find(",\"status\":1,\"reason\":\"No such file or directory\",\"result\":null,"),
                      std::string::npos)
                << r.out;
        }
    }
}

TEST(explain_json, a_stop_whole) {
    temp_dir root;
    temp_dir capture;
    make_folder(root, "f", "3 5 0 1 2");
    run_result r = run_text(root, capture, {"explain", "--json", "f"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "");
    // clang-format off
    EXPECT_EQ(r.out,
        "{\"type\":\"folder\",\"folder\":\"f\",\"archive\":null,\"path\":null,\"arithmetic\":null,\"ievads_txt\":\"read as ievads.txt\","
        "\"ir\":{\"decimal\":\"3\",\"field\":\"0x4000\",\"mantissa\":\"0xC000000000000000\",\"single\":null},"
        "\"max\":{\"decimal\":\"5\",\"field\":\"0x4001\",\"mantissa\":\"0xA000000000000000\",\"single\":null},"
        "\"members_read\":\"3\","
        "\"reading_stopped\":\"at byte offset 9, the end of the data, after the N members\",\"read_error\":null,"
        "\"maz\":{\"decimal\":\"0\",\"field\":\"0x0000\",\"mantissa\":\"0x0000000000000000\",\"single\":null},"
        "\"maz2\":{\"decimal\":\"1\",\"field\":\"0x3FFF\",\"mantissa\":\"0x8000000000000000\",\"single\":null},"
        "\"note\":null,\"q\":null,\"ratio_one\":null,\"first_power_loop\":null,\"jauda\":null,\"rez\":null,"
        "\"second_power_loop\":null,\"kvadr\":null,\"rez2\":null,\"rez3\":null,"
        "\"stopped\":\"in the ratio q = maz2 / maz: Divide by 0\","
        "\"standard_error\":\"Floating point error: Divide by 0.\\r\\nAbnormal program termination\\r\\n\","
        "\"izvads_txt\":\"left as it is; status 3\",\"form\":null,"
        "\"status\":3,\"reason\":\"Floating point error: Divide by 0.\",\"result\":null,\"fault\":\"Divide by 0\"}\n");
    // clang-format on
}

struct name_row {
    const char* name;    // the folder's name, as bytes
    const char* line;    // the name on a check's text line, its mark included
    const char* folder;  // the JSON string for it, quotes left out
    bool not_utf8;       // JSON gives its bytes in base64 beside it
    bool posix_only;     // bytes that are no UTF-8 name a folder on POSIX systems only
};

// clang-format off
const name_row name_rows[] = {
    {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9", false, false},
    {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC", false, false},
    {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false, false},
    // The last code points before and after the C1 controls are printable.
    {"\xC2\xA0" "a\xC2\x7F", "\\\xC2\xA0" "a\\xC2\\x7F", "\xC2\xA0" "a\\udcc2\\u007f", true, true},
    // C1 controls, CSI and OSC: valid UTF-8, escaped on a line byte by byte.
    {"csi\xC2\x9B" "2J", "\\csi\\xC2\\x9B2J", "csi\xC2\x9B" "2J", false, false},
    {"osc\xC2\x9D" "0;x\xC2\x9C", "\\osc\\xC2\\x9D0;x\\xC2\\x9C", "osc\xC2\x9D" "0;x\xC2\x9C", false, false},
    {"lo\xC2\x80", "\\lo\\xC2\\x80", "lo\xC2\x80", false, false},
    // Lone bytes that begin or continue no sequence.
    {"a\x80", "\\a\\x80", "a\\udc80", true, true},
    {"\xFF" "b", "\\\\xFFb", "\\udcffb", true, true},
    // No lead byte above F4, and no lead byte for an overlong form.
    {"\xF8\x88\x80\x80", "\\\\xF8\\x88\\x80\\x80", "\\udcf8\\udc88\\udc80\\udc80", true, true},
    {"\xC0\x80", "\\\\xC0\\x80", "\\udcc0\\udc80", true, true},
    {"sl\xC0\xAF", "\\sl\\xC0\\xAF", "sl\\udcc0\\udcaf", true, true},
    // An encoded surrogate, and a code point past U+10FFFF, are no UTF-8
    // either; a sequence cut short neither.
    {"\xED\xA0\x80", "\\\\xED\\xA0\\x80", "\\udced\\udca0\\udc80", true, true},
    {"\xF4\x90\x80\x80", "\\\\xF4\\x90\\x80\\x80", "\\udcf4\\udc90\\udc80\\udc80", true, true},
    {"cut\xE2\x82", "\\cut\\xE2\\x82", "cut\\udce2\\udc82", true, true},
};
// clang-format on

// The rows this host can name, each a folder under root that a check finds
// OK, and a list of their names, NUL-separated, so that the names reach
// gpsum as the bytes they are.
std::vector<name_row> lay_out_names(const temp_dir& root, const temp_dir& capture) {
    std::vector<name_row> rows;
    std::string list;
    for (const name_row& row : name_rows) {
#ifdef _WIN32
        if (row.posix_only) continue;
#endif
        make_folder(root, row.name, "3 5 2 4 8");
        put_in_folder(root, row.name, "izvads.txt", "48");
        list += std::string(row.name) + '\0';
        rows.push_back(row);
    }
    write_file(capture.file("list"), list);
    return rows;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, stop; (stop = text.find('\n', start)) != std::string::npos; start = stop + 1)
        lines.push_back(text.substr(start, stop - start));
    return lines;
}

// base64 read back, as a reader of the JSON would.
std::string from_base64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        group = group << 6 | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFF);
        }
    }
    return bytes;
}

TEST(json_folder_names, utf8_as_it_is_other_bytes_one_escape_each) {
    temp_dir root;
    temp_dir capture;
    std::vector<name_row> rows = lay_out_names(root, capture);
    run_result r = run_text(root, capture, {"check", "--json", "-0", "--files-from", capture.file("list")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "gpsum: " + std::to_string(rows.size()) + " folders checked: " + std::to_string(rows.size()) +
                         " OK, 0 FAILED\n");
    // One line for each folder, in the list's order, then the summary; the
    // keys after the result are json_lines' concern.
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), rows.size() + 1) << r.out;
    EXPECT_EQ(lines.back().rfind("{\"type\":\"summary\",", 0), 0u);
    lines.pop_back();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(rows[i].line);
        std::string folder = std::string("{\"type\":\"folder\",\"folder\":\"") + rows[i].folder + "\",";
        ASSERT_EQ(lines[i].substr(0, folder.size()), folder);
        std::string rest = lines[i].substr(folder.size());
        // A name that is not UTF-8 has its exact bytes beside it.
        const std::string key = "\"folder_bytes\":\"";
        if (rows[i].not_utf8) {
            ASSERT_EQ(rest.substr(0, key.size()), key);
            std::size_t end = rest.find('"', key.size());
            std::string bytes = from_base64(rest.substr(key.size(), end - key.size()));
            EXPECT_EQ(bytes, rows[i].name);
            EXPECT_TRUE(fs::is_directory(named_folder(root, bytes)));
            rest = rest.substr(end + 2);
        }
        const std::string after = "\"archive\":null,\"path\":null,\"status\":0,\"result\":\"48\",";
        EXPECT_EQ(rest.substr(0, after.size()), after);
        EXPECT_TRUE(!lines[i].empty() && lines[i].back() == '}') << lines[i];
    }
    EXPECT_EQ(r.out.back(), '\n');
}

TEST(text_folder_names, printable_utf8_as_it_is_controls_and_other_bytes_escaped) {
    temp_dir root;
    temp_dir capture;
    std::vector<name_row> rows = lay_out_names(root, capture);
    run_result r = run_text(root, capture, {"check", "-0", "--files-from", capture.file("list")});
    const std::string count = std::to_string(rows.size());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "gpsum: " + count + " folders checked: " + count + " OK, 0 FAILED\n");
    std::string expected;
    for (const name_row& row : rows) expected += std::string(row.line) + ": OK\n";
    EXPECT_EQ(r.out, expected);
    // A folder that fails names itself on standard error the same way.
    std::string errors;
    for (const name_row& row : rows) {
        fs::remove(named_folder(root, row.name) / "ievads.txt");
        // Without the mark, which only a line that begins with the name has.
        bool escaped = std::string(row.line) != row.name;
        errors += std::string("gpsum: ") + (row.line + (escaped ? 1 : 0)) + ": ievads.txt: No such file or directory\n";
    }
    run_result run = run_text(root, capture, {"run", "-0", "--files-from", capture.file("list")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, errors + "gpsum: WARNING: " + count + " inputs could not be read\ngpsum: " + count +
                           " folders run: 0 written, 0 stopped, " + count + " not written\n");
}

}  // namespace
}  // namespace gpsum_test
