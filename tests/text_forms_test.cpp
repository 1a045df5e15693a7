// Names on a line of text and in a shell word, and bytes in base64: what
// reaches a terminal as it is and what is escaped.
#include "report/text_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace gpsum_test {
namespace {

using gpsum::cli::base64;
using gpsum::cli::is_utf8;
using gpsum::cli::line_name;
using gpsum::cli::shell_word;

struct name_form {
    const char* name;
    const char* line;   // line_name's form
    bool escaped;       // and whether the line is marked
    const char* shell;  // shell_word's
};

TEST(text_forms, names_on_a_line_and_in_a_shell_word) {
    // clang-format off
    const name_form rows[] = {
        {"plain", "plain", false, "plain"},
        {"two words", "two words", false, "'two words'"},
        {"it's", "it's", false, "'it'\\''s'"},
        {"caf\xC3\xA9", "caf\xC3\xA9", false, "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80 x", "\xF0\x9F\x98\x80 x", false, "'\xF0\x9F\x98\x80 x'"},
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0", false, "nbsp\xC2\xA0"},
        {"line\nend", "line\\nend", true, "$'line\\nend'"},
        {"del\x7F", "del\\x7F", true, "$'del\\x7F'"},
        // C1 controls: CSI, OSC, and the first of them.
        {"csi\xC2\x9B" "2J", "csi\\xC2\\x9B2J", true, "$'csi\\xC2\\x9B2J'"},
        {"osc\xC2\x9D" "0;t", "osc\\xC2\\x9D0;t", true, "$'osc\\xC2\\x9D0;t'"},
        {"\xC2\x80", "\\xC2\\x80", true, "$'\\xC2\\x80'"},
        // Bytes of no sequence, one escape each; UTF-8 beside them as it is.
        {"caf\xE9", "caf\\xE9", true, "$'caf\\xE9'"},
        {"\x80\xC3\xA9", "\\x80\xC3\xA9", true, "$'\\x80\xC3\xA9'"},
        {"\xFF", "\\xFF", true, "$'\\xFF'"},
        {"ov\xC0\xAF", "ov\\xC0\\xAF", true, "$'ov\\xC0\\xAF'"},
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF", true, "$'\\xE0\\x80\\xAF'"},
        {"su\xED\xA0\x80", "su\\xED\\xA0\\x80", true, "$'su\\xED\\xA0\\x80'"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", true, "$'\\xF4\\x90\\x80\\x80'"},
        {"cut\xE2\x82", "cut\\xE2\\x82", true, "$'cut\\xE2\\x82'"},
        // Escaped, a quote is \' and a backslash doubled.
        {"it's\xFF", "it's\\xFF", true, "$'it\\'s\\xFF'"},
    };
    // clang-format on
    for (const name_form& row : rows) {
        SCOPED_TRACE(row.line);
        bool escaped = !row.escaped;
        EXPECT_EQ(line_name(row.name, escaped), row.line);
        EXPECT_EQ(escaped, row.escaped);
        EXPECT_EQ(shell_word(row.name), row.shell);
    }
}

TEST(text_forms, is_utf8_and_base64) {
    struct row {
        std::string bytes;
        bool utf8;
        const char* base64;
    };
    // clang-format off
    const row rows[] = {
        {"", true, ""},
        {"f", true, "Zg=="},
        {"fo", true, "Zm8="},
        {"foo", true, "Zm9v"},
        {"foob", true, "Zm9vYg=="},
        {"fooba", true, "Zm9vYmE="},
        {"foobar", true, "Zm9vYmFy"},
        {"csi\xC2\x9B", true, "Y3Npwps="},
        {"\xF4\x8F\xBF\xBF", true, "9I+/vw=="},
        {"lo\x80", false, "bG+A"},
        {"hi\xFF", false, "aGn/"},
        {"\xC0\xAF", false, "wK8="},
        {"\xED\xA0\x80", false, "7aCA"},
        {"\xF4\x90\x80\x80", false, "9JCAgA=="},
        {std::string("\0\xFB\xFF", 3), false, "APv/"},
    };
    // clang-format on
    for (const row& r : rows) {
        SCOPED_TRACE(r.base64);
        EXPECT_EQ(is_utf8(r.bytes), r.utf8);
        EXPECT_EQ(base64(r.bytes), r.base64);
    }
}

}  // namespace
}  // namespace gpsum_test
