#include "discovery/argument_look.h"

#include "platform/archive_sniff.h"
#include "platform/list_source.h"

#include <cerrno>
#include <cstdint>

namespace gpsum::cli {

argument_look look_at(const std::string& path) {
    argument_look look;
    errno = 0;
    if (names_regular_file(path.c_str())) {
        int error = 0;
        switch (content_of_file(path, error)) {
        case file_content::archive:
            look.kind = argument_kind::archive;
            look.archive = path;
            break;
        case file_content::unreadable:
            look.kind = argument_kind::unreadable_file;
            look.error = error;
            break;
        case file_content::other: look.kind = argument_kind::plain_file; break;
        }
        return look;
    }
    if (errno != ENOTDIR) return look;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (slash == 0) continue;
        std::string head = path.substr(0, slash);
        if (!names_regular_file(head.c_str())) continue;
        if (names_archive(head)) {
            look.kind = argument_kind::in_archive;
            look.archive = head;
            look.inner = path.substr(slash + 1);
        }
        return look;
    }
    return look;
}

namespace {

// Up to 4 bytes as one number, each in ASCII lower case: "tar", "TAR" and
// "Tar" are one, so that an extension is told by a few comparisons.
constexpr std::uint32_t packed(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte - 'A' + 'a');
        value = value << 8 | byte;
    }
    return value | static_cast<std::uint32_t>(text.size()) << 29;
}

}  // namespace

// Every name of a walk is asked: most are out by their last two bytes,
// and only the last five are looked at.
bool archive_by_name(std::string_view name) {
    if (name.size() < 3) return false;
    switch (packed(name.substr(name.size() - 2))) {
    case packed("ip"):  // zip
    case packed("7z"):
    case packed("ar"):         // tar
    case packed("gz"):         // tgz, gz
    case packed("z2"):         // tbz2, bz2
    case packed("bz"):         // tbz
    case packed("xz"):         // txz, xz
    case packed("st"): break;  // tzst, zst
    default: return false;
    }
    std::size_t from = name.size() > 5 ? name.size() - 5 : 0;
    std::size_t dot = std::string_view::npos;
    for (std::size_t i = name.size(); i > from && dot == std::string_view::npos; --i)
        if (name[i - 1] == '.') dot = i - 1;
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
    switch (packed(name.substr(dot + 1))) {
    case packed("zip"):
    case packed("7z"):
    case packed("tar"):
    case packed("tgz"):
    case packed("tbz2"):
    case packed("tbz"):
    case packed("txz"):
    case packed("tzst"): return true;
    case packed("gz"):
    case packed("bz2"):
    case packed("xz"):
    case packed("zst"):
        // A compressed tar: ".tar" before it, and a name before that.
        return dot >= 5 && name[dot - 4] == '.' && packed(name.substr(dot - 3, 3)) == packed("tar");
    default: return false;
    }
}

bool walk_met_archive(const std::string& path) { return names_archive(path); }

}  // namespace gpsum::cli
