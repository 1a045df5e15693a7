/*
 * Writes a digested record as one inventory line and reads such a line back into a row. Reading
 * eats the line from the left: the escape mark, then two digests, each with its blank; what is
 * left is the name, so blanks in it need no quoting. The leading backslash alone decides whether
 * backslashes in the name are escapes or plain characters.
 */
#include "report/inventory_format.h"

#include "report/text_forms.h"

namespace gpsum::cli {

namespace {

std::string_view digest_or_mark(const std::string& digest) { return digest.empty() ? std::string_view("-") : digest; }

// Lowercase only, so a digest in capitals makes its line bad; hex_value, used for escapes, takes
// both cases.
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A digest or the mark at the start of text, taken off it with the blank
// after it.
bool take_digest(std::string_view& text, std::string& digest) {
    if (text.size() >= 2 && text[0] == '-' && text[1] == ' ') {
        digest.clear();
        text.remove_prefix(2);
        return true;
    }
    // 64 digits and a blank make 65; the size is tested first so that text[64] exists.
    if (text.size() < 65 || text[64] != ' ') return false;
    for (std::size_t i = 0; i < 64; ++i)
        if (!hex_digit(text[i])) return false;
    digest.assign(text.substr(0, 64));
    text.remove_prefix(65);
    return true;
}

// The bytes line_name escaped back: \\ \n \r \t \xHH.
bool unescaped(std::string_view text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\\': name += '\\'; break;
        case 'n': name += '\n'; break;
        case 'r': name += '\r'; break;
        case 't': name += '\t'; break;
        case 'x': {
            // i is on the x, so both digits must lie within text; \x1f then gives 1 * 16 + 15 =
            // 31.
            if (i + 2 >= text.size()) return false;
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0) return false;
            name += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

}  // namespace

std::string inventory_line(const folder_record& r) {
    bool escaped = false;
    std::string name = line_name(r.folder, escaped);
    std::string line = escaped ? "\\" : "";
    line += digest_or_mark(r.input_digest);
    line += ' ';
    line += digest_or_mark(r.output_digest);
    return line + ' ' + name + '\n';
}

inventory_read read_inventory_line(std::string_view line, inventory_row& row) {
    if (line.empty() || line[0] == '#') return inventory_read::remark;
    bool escaped = line[0] == '\\';
    if (escaped) line.remove_prefix(1);
    // Order matters: the first call strips its digest so the second starts at the next. A bad line
    // may leave row partly filled.
    if (!take_digest(line, row.input_digest) || !take_digest(line, row.output_digest) || line.empty())
        return inventory_read::bad;
    if (!escaped) {
        row.folder.assign(line);
        return inventory_read::row;
    }
    return unescaped(line, row.folder) ? inventory_read::row : inventory_read::bad;
}

}  // namespace gpsum::cli
