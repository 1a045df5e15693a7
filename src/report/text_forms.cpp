#include "report/text_forms.h"

#include "platform/dos_files.h"
#include "platform/folder_arguments.h"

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
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    }
}

// Control characters never reach a terminal as they are: a name could
// move the cursor or rewrite the line.
bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether a name shown on a line is escaped for this byte.
bool escapes_name(unsigned char c) { return control(c) || (c == '\\' && !backslash_separates_folders); }

}  // namespace

std::string line_name(std::string_view name, bool& escaped) {
    escaped = false;
    for (char ch : name) escaped = escaped || escapes_name(static_cast<unsigned char>(ch));
    if (!escaped) return std::string(name);
    // Escaped, a name has every backslash doubled, so that it reads back.
    std::string out;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (!control(c) && c != '\\') out += ch;
        else append_escape(out, c);
    }
    return out;
}

std::string quoted_bytes(std::string_view bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') out += ch;
        else append_escape(out, c);
    }
    return out + "\"";
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t n;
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
    if (i + n > s.size()) return 0;
    if (b(i + 1) < min_second || b(i + 1) > max_second) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string json_string(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = utf8_length(bytes, i);
        char hex[8];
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
    if (r.found_error == dos::error_ambiguous_name)
        return std::string(output_name) + " is ambiguous: " + r.found_matches;
    return file_error(r.output_name, r.found_error);
}

std::string failure_reason(const outcome& o, const name_lookup& names, bool input_is_directory) {
    const std::string input = names.name_used(input_name);
    const std::string output = names.name_used(output_name);
    if (o.setup_failed) return "cannot install the floating-point fault handler";
    if (o.stop.fault_index != 0) return std::string("Floating point error: ") + o.stop.message() + ".";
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
    bool as_is = !word.empty();
    bool escaped = false;
    for (char c : word) {
        as_is = as_is && plain(c);
        escaped = escaped || escapes_name(static_cast<unsigned char>(c));
    }
    if (as_is) return std::string(word);
    if (!escaped) {
        std::string quoted = "'";
        for (char c : word) {
            if (c == '\'') quoted += "'\\''";
            else quoted += c;
        }
        return quoted + "'";
    }
    // $'...' reads back the escapes of a report's line, \xHH and the rest,
    // so the command shows the name as the reports do and still names it.
    std::string quoted = "$'";
    for (char ch : word) {
        auto c = static_cast<unsigned char>(ch);
        if (escapes_name(c)) append_escape(quoted, c);
        else if (c == '\'') quoted += "\\'";
        else quoted += ch;
    }
    return quoted + "'";
}

}  // namespace gpsum::cli
