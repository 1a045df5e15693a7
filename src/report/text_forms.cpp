/*
 * Turns names, file bytes and error codes into the text that reports print. Names for text lines
 * and shell words share one scanner that tells, at each position, how many bytes may be shown as
 * they are, or that the byte there must be escaped; JSON strings and the UTF-8 test use the
 * sequence decoder beneath it directly. The error functions build on one another: a code becomes a
 * phrase, the phrase joins a file name, and the reasons for a failed run or an unreadable output
 * choose which name and code to give.
 */
#include "report/text_forms.h"

#include "platform/dos_files.h"
#include "platform/folder_arguments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace gpsum::cli {

namespace {

// A byte as the C escape the reports use: \\ \" \n \r \t, or \xHH.
void append_escape(std::string& out, unsigned char c) {
    switch (c) {
    case '\\': out += "\\\\"; break;
    case '"': out += "\\\""; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        // Room for four characters and the terminating null: byte 0x9B becomes \x9B.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    }
}

// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    // Compared as unsigned: a plain char may be negative, and 0xC3 would then miss the ranges
    // below.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n;
    // Only the second byte's range depends on the first. Narrowing it refuses overlong forms and
    // values past U+10FFFF: E0 80 80 fails because 80 is below A0, F4 90 80 80 because 90 is above
    // 8F.
    unsigned min_second = 0x80, max_second = 0xBF;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) min_second = 0xA0;
        if (c == 0xED) max_second = 0x9F;  // no encoded surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) min_second = 0x90;
        if (c == 0xF4) max_second = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads of the later bytes: a sequence cut off by the end of the text,
    // such as a lone C3, gives 0 instead of a read past the end.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < min_second || b(i + 1) > max_second) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

// Control characters never reach a terminal as they are: a name could
// move the cursor or rewrite the line.
bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// How many bytes at name[i] a line shows as they are: a character, or 0
// when the byte there is escaped: a control, a byte of no well-formed UTF-8
// sequence, or a backslash where that is no folder separator.  The C1
// controls (U+0080..U+009F, C2 80..C2 9F in UTF-8) are controls too: a
// terminal takes U+009B as ESC [ and U+009D as ESC ].
std::size_t shown_as_is(std::string_view name, std::size_t i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) return control(c) || (c == '\\' && !backslash_separates_folders) ? 0 : 1;
    // C2 9B is well-formed, so utf8_length would let it through; this test has to come first. The
    // caller then escapes C2 alone, and at the next step 9B begins no sequence and is escaped too,
    // giving \xC2\x9B.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return 0;
    return utf8_length(name, i);
}

// Whether a line shows the name escaped.
bool escapes_name(std::string_view name) {
    // n is set by the test before the step adds it, and a zero returns at once, so the loop moves
    // on at every step.
    for (std::size_t i = 0, n; i < name.size(); i += n)
        if ((n = shown_as_is(name, i)) == 0) return true;
    return false;
}

}  // namespace

std::string line_name(std::string_view name, bool& escaped) {
    escaped = escapes_name(name);
    if (!escaped) return std::string(name);
    // Escaped, a name has every backslash doubled, so that it reads back.
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t n = shown_as_is(name, i);
        // The second test matters where the backslash separates folders: shown_as_is passes it
        // there, yet in an escaped name it must still be doubled.
        if (n == 0 || name[i] == '\\') {
            append_escape(out, static_cast<unsigned char>(name[i]));
            ++i;
        } else {
            out.append(name.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string quoted_bytes(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        // Unlike line_name, this escapes UTF-8 past ASCII as well: the bytes C3 A9 come out as
        // \xC3\xA9.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') out += ch;
        else append_escape(out, c);
    }
    return out + "\"";
}

bool is_utf8(std::string_view bytes) {
    for (std::size_t i = 0, n; i < bytes.size(); i += n)
        if ((n = utf8_length(bytes, i)) == 0) return false;
    return true;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of n bytes gives n + 1 digits, and '=' fills the rest. The single byte 0x41
        // makes the group 0x410000, whose first two sextets are both 16: QQ==.
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[group >> (18 - 6 * k) & 0x3F] : '=';
    }
    return out;
}

std::string json_string(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = utf8_length(bytes, i);
        char hex[8];
        // Only bytes from 0x80 up can get here, since utf8_length gives 1 for ASCII. Each bad byte
        // is written by itself and the scan resumes at the next one, so a good sequence after it
        // is kept.
        if (n == 0) {
            std::snprintf(hex, sizeof hex, "\\udc%02x", c);
            out += hex;
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

const char* dos_error_text(int error) {
    switch (error) {
    case dos::error_file_not_found: return "No such file or directory";
    case dos::error_path_not_found: return "Not a directory";
    case dos::error_too_many_open_files: return "Too many open files";
    case dos::error_access_denied: return "Permission denied";
    case dos::error_invalid_handle: return "Bad file descriptor";
    case dos::error_file_exists: return "File exists";
    case dos::error_not_enough_memory: return "Cannot allocate memory";
    case dos::error_symbolic_link: return "a symbolic link";
    case dos::error_fifo: return "a FIFO";
    case dos::error_socket: return "a socket";
    case dos::error_device: return "a device";
    case dos::error_own_file: return "one of gpsum's own open files";
    case dos::error_hard_link: return "a hard link";
    default: return "Input/output error";
    }
}

std::string file_error(const std::string& name, int error) {
    if (dos::not_regular(error)) return name + " is " + dos_error_text(error);
    return name + ": " + dos_error_text(error);
}

std::string output_problem(const folder_record& r) {
    if (r.found_directory) return r.output_name + " is a directory";
    // dos_error_text has no phrase for an ambiguous name and would call it an input/output error,
    // so it is caught here and the matching names are given instead.
    if (r.found_error == dos::error_ambiguous_name)
        return std::string(output_name) + " is ambiguous: " + r.found_matches;
    return file_error(r.output_name, r.found_error);
}

// The first cause that applies is returned, so the order of the tests is their precedence: an
// arithmetic fault hides an unopened input, and trouble with the input hides trouble with the
// output. An empty string means there is nothing to report.
std::string failure_reason(const outcome& o, const name_lookup& names, bool input_is_directory) {
    const std::string input = names.name_used(input_name);
    const std::string output = names.name_used(output_name);
    if (o.setup_failed) return "cannot install the floating-point fault handler";
    if (o.stop.fault_index != 0) return std::string("Floating point error: ") + o.stop.message() + ".";
    // Tested before the open error, which would describe a directory less exactly.
    if (!o.input_seen.opened && input_is_directory) return input + ": Is a directory";
    std::string ambiguity = names.ambiguity(input_name);
    if (!ambiguity.empty()) return "ievads.txt is ambiguous: " + ambiguity;
    if (!o.input_seen.opened) return file_error(input, o.input_seen.open_error);
    if (o.input_seen.read_error) return input + ": read error; the input ended there";
    switch (o.output) {
    case output_fate::read_only: return output + " is read-only";
    case output_fate::directory: return output + " is a directory";
    case output_fate::not_openable: return file_error(output, o.output_seen.open_error);
    case output_fate::write_failed: return output + ": the result was not written in full";
    case output_fate::close_failed: return output + ": the close failed";
    case output_fate::ambiguous: return "izvads.txt is ambiguous: " + names.ambiguity(output_name);
    case output_fate::written:
    case output_fate::not_reached: break;
    }
    return "";
}

std::string archive_run_reason(bool whole) {
    return std::string(whole ? "an archive" : "in an archive") +
           ": run writes izvads.txt files and cannot write into it; unpack it, or use check";
}

std::string shell_word(std::string_view word) {
    // Bytes past ASCII (a name in UTF-8) mean nothing to a shell.
    auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               static_cast<unsigned char>(c) >= 0x80 ||
               std::string_view("-_./:@%+=,").find(c) != std::string_view::npos;
    };
    // An empty word has to be quoted, or it would vanish from the command line.
    bool as_is = !word.empty();
    for (char c : word) as_is = as_is && plain(c);
    bool escaped = escapes_name(word);
    if (as_is && !escaped) return std::string(word);
    if (!escaped) {
        std::string quoted = "'";
        for (char c : word) {
            // Nothing can be escaped inside single quotes, so the string is closed, an escaped
            // quote added and the string opened again: it's becomes 'it'\''s'.
            if (c == '\'') quoted += "'\\''";
            else quoted += c;
        }
        return quoted + "'";
    }
    // $'...' reads back the escapes of a report's line, \xHH and the rest,
    // so the command shows the name as the reports do and still names it.
    std::string quoted = "$'";
    for (std::size_t i = 0; i < word.size();) {
        std::size_t n = shown_as_is(word, i);
        // A character of several bytes is copied whole, while an escaped byte advances the scan by
        // one. The name a, line feed, b gives $'a\nb'.
        if (n == 0) append_escape(quoted, static_cast<unsigned char>(word[i]));
        else if (word[i] == '\'') quoted += "\\'";
        else quoted.append(word.substr(i, n));
        i += n == 0 ? 1 : n;
    }
    return quoted + "'";
}

}  // namespace gpsum::cli
