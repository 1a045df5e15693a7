#include "platform/archive_sniff.h"

#include "platform/list_source.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace gpsum {

namespace {

bool starts(const unsigned char* head, std::size_t size, std::string_view mark, std::size_t at = 0) {
    return size >= at + mark.size() && std::memcmp(head + at, mark.data(), mark.size()) == 0;
}

// A tar from before the ustar mark has no magic at all: its first header
// is known by its checksum, the sum of the header's bytes with the
// checksum's own eight counted as blanks, in octal at byte 148.  Old
// writers summed the bytes as signed; either is taken.
bool tar_checksum_holds(const unsigned char* head, std::size_t size) {
    if (size < 512 || head[0] == 0) return false;
    std::size_t i = 148;
    while (i < 156 && head[i] == ' ') ++i;
    long stored = 0;
    std::size_t digits = 0;
    for (; i < 156 && head[i] >= '0' && head[i] <= '7'; ++i, ++digits) stored = stored * 8 + (head[i] - '0');
    if (digits == 0 || (i < 156 && head[i] != ' ' && head[i] != 0)) return false;
    long sum = 0;
    long signed_sum = 0;
    for (std::size_t j = 0; j < 512; ++j) {
        bool in_field = j >= 148 && j < 156;
        sum += in_field ? ' ' : head[j];
        signed_sum += in_field ? ' ' : static_cast<signed char>(head[j]);
    }
    return stored == sum || stored == signed_sum;
}

// The head of a file, as much of sniffed_bytes as it has; false when it
// cannot be read, with error set.
bool head_of(const std::string& path, unsigned char (&head)[sniffed_bytes], std::size_t& got, int& error) {
    list_source file;
    if (!file.open(path.c_str())) {
        error = file.error();
        return false;
    }
    got = 0;
    while (got < sizeof head) {
        std::ptrdiff_t n = file.read(reinterpret_cast<char*>(head) + got, sizeof head - got);
        if (n < 0) {
            error = file.error();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view zip_marks[] = {
    std::string_view("PK\x03\x04", 4),  // an entry
    std::string_view("PK\x05\x06", 4),  // empty
    std::string_view("PK\x07\x08", 4),  // spanned
};

bool zip_content(const unsigned char* head, std::size_t size) {
    for (std::string_view mark : zip_marks)
        if (starts(head, size, mark)) return true;
    return false;
}

}  // namespace

file_content content_of(const unsigned char* head, std::size_t size) {
    using namespace std::string_view_literals;
    if (zip_content(head, size)) return file_content::archive;
    static constexpr std::string_view marks[] = {
        "\x37\x7a\xbc\xaf\x27\x1c"sv,  // 7z
        "\x1f\x8b"sv,                  // gzip
        "BZh"sv,                       // bzip2
        "\xfd\x37\x7a\x58\x5a\x00"sv,  // xz
        "\x28\xb5\x2f\xfd"sv,          // zstd
    };
    for (std::string_view mark : marks)
        if (starts(head, size, mark)) return file_content::archive;
    if (starts(head, size, "ustar", 257) || tar_checksum_holds(head, size)) return file_content::archive;
    return file_content::other;
}

file_content content_of_file(const std::string& path, int& error) {
    unsigned char head[sniffed_bytes];
    std::size_t got = 0;
    if (!head_of(path, head, got, error)) return file_content::unreadable;
    return content_of(head, got);
}

bool names_archive(const std::string& path) {
    int error = 0;
    return names_regular_file(path.c_str()) && content_of_file(path, error) == file_content::archive;
}

bool path_in_archive(const std::string& argument, std::string& archive, std::string& inner) {
    errno = 0;
    if (names_regular_file(argument.c_str()) || errno != ENOTDIR) return false;
    for (std::size_t slash = argument.find('/'); slash != std::string::npos; slash = argument.find('/', slash + 1)) {
        if (slash == 0) continue;
        std::string head = argument.substr(0, slash);
        if (!names_regular_file(head.c_str())) continue;
        archive = head;
        inner = argument.substr(slash + 1);
        return names_archive(archive);
    }
    return false;
}

}  // namespace gpsum
