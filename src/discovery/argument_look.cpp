#include "discovery/argument_look.h"

#include "platform/archive_sniff.h"
#include "platform/list_source.h"

#include <cerrno>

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

}  // namespace gpsum::cli
