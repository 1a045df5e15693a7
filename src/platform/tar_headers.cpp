#include "platform/tar_headers.h"

#include <cstdint>
#include <string_view>

namespace gpsum {

namespace {

constexpr std::size_t block = 512;

// A numeric field: octal digits after any spaces, or base-256 when its
// first byte's high bit is set (GNU tar's form for sizes past 8 GiB).
std::uint64_t number(const unsigned char* field, std::size_t width) {
    std::uint64_t value = 0;
    if ((field[0] & 0x80) != 0) {
        value = field[0] & 0x3F;
        for (std::size_t i = 1; i < width; ++i) value = (value << 8) | field[i];
        return value;
    }
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) value = value * 8 + (field[i] - '0');
    return value;
}

std::string field_text(const unsigned char* field, std::size_t width) {
    std::size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

// The name of a header: a POSIX ustar header ("ustar" and NUL at 257)
// puts the prefix at 345 before it; GNU's ("ustar  ") has no prefix.
std::string header_name(const unsigned char* h) {
    std::string name = field_text(h, 100);
    std::string_view magic(reinterpret_cast<const char*>(h + 257), 6);
    if (magic == std::string_view("ustar\0", 6)) {
        std::string prefix = field_text(h + 345, 155);
        if (!prefix.empty()) name = prefix + "/" + name;
    }
    return name;
}

// Calls take(key, value) for each "LENGTH key=value\n" record of a pax
// header's body; false when one is malformed.
template <class Take>
bool pax_records(std::string_view body, Take take) {
    while (!body.empty()) {
        std::size_t length = 0, i = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9' && length <= body.size())
            length = length * 10 + static_cast<std::size_t>(body[i++] - '0');
        if (i == 0 || length > body.size() || length <= i + 1 || body[i] != ' ' || body[length - 1] != '\n')
            return false;
        std::string_view record = body.substr(i + 1, length - i - 2);
        std::size_t equals = record.find('=');
        if (equals == std::string_view::npos) return false;
        take(record.substr(0, equals), record.substr(equals + 1));
        body.remove_prefix(length);
    }
    return true;
}

// A global header replaces the keywords of the one before it whole.
tar_globals read_globals(std::string_view body) {
    tar_globals globals;
    bool read = pax_records(body, [&](std::string_view key, std::string_view value) {
        if (key == "path") {
            globals.renames = true;
            globals.path = std::string(value);
        } else if (key == "size") {
            globals.resizes = "a global header sets every entry's size";
        } else if (key.substr(0, 11) == "GNU.sparse.") {
            globals.resizes = "a global header gives every entry a sparse map";
        } else if (key == "linkpath") {
            globals.relinks = "a global header sets every link's target";
        }
    });
    if (!read) globals.unsettled = "a global header that cannot be read";
    if (globals.renames && globals.path.empty()) globals.unsettled = "a global header gives every entry an empty name";
    return globals;
}

// The path an extended header gives, if it gives one: a sparse file's
// real name before its path, as GNU tar and libarchive take them.
bool names_path(std::string_view body, std::string& path) {
    bool named = false, sparse = false;
    pax_records(body, [&](std::string_view key, std::string_view value) {
        if (key == "GNU.sparse.name" || (key == "path" && !sparse)) {
            named = true;
            sparse = sparse || key != "path";
            path = std::string(value);
        }
    });
    return named;
}

}  // namespace

tar_chain read_tar_chain(const unsigned char* bytes, std::size_t size, tar_globals& globals) {
    tar_chain chain;
    bool extended = false;  // an x, L or K header since the last entry
    std::string long_name, extended_path;
    for (std::size_t at = 0; at + block <= size;) {
        const unsigned char* h = bytes + at;
        char type = static_cast<char>(h[156]);
        if (type != 'x' && type != 'X' && type != 'g' && type != 'L' && type != 'K' && type != 'A' && type != 'V') {
            chain.name = header_name(h);
            break;
        }
        std::uint64_t length = number(h + 124, 12);
        std::size_t start = at + block;
        std::size_t body_size = length <= size - start ? static_cast<std::size_t>(length) : size - start;
        std::string_view body(reinterpret_cast<const char*>(bytes + start), body_size);
        switch (type) {
        case 'g': globals = read_globals(body); break;
        case 'x':
        case 'X':
            extended = true;
            if (names_path(body, extended_path)) {
                chain.own_path = chain.own_name = true;
                chain.path = extended_path;
            }
            break;
        case 'L':
            extended = chain.own_name = true;
            long_name = field_text(reinterpret_cast<const unsigned char*>(body.data()), body.size());
            break;
        case 'K': extended = true; break;
        case 'A': {
            std::string name = chain.own_path ? extended_path : chain.own_name ? long_name : header_name(h);
            chain.acl_entries.push_back(tar_acl_entry{std::move(name), std::string(body), globals, extended});
            extended = chain.own_path = chain.own_name = false;
            break;
        }
        default: break;
        }
        if (length > size - start) break;
        at = start + (static_cast<std::size_t>(length) + block - 1) / block * block;
    }
    return chain;
}

}  // namespace gpsum
