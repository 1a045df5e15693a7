// The headers a tar stores ahead of an entry's own, read from their bytes
// as GNU tar reads them on extraction, where libarchive reads them
// otherwise:
// - a global pax header (typeflag g) holds keywords for every entry after
//   it, until the next one replaces them all; an entry's own extended
//   header overrides its path, and nothing else does (a long name, L, does
//   not).  libarchive drops them.
// - a typeflag A entry (a Solaris ACL) is a regular file of its own name
//   to GNU tar; libarchive takes its bytes for an ACL of the next entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gpsum {

// The keywords in force from the last global header.
struct tar_globals {
    bool renames = false;
    std::string path;       // the path every entry takes, when renames
    std::string resizes;    // why every entry is damaged (a size, a sparse map), or ""
    std::string relinks;    // why a link is damaged (its target replaced), or ""
    std::string unsettled;  // a global header that cannot be read, or ""
};

// A typeflag A entry: GNU tar's regular file.
struct tar_acl_entry {
    std::string path;
    std::string body;
    tar_globals globals;  // as they were where it is stored
    // Named or sized by an extended or long-name header before it, which
    // libarchive gives the next entry instead (path is the name it gives).
    bool extended = false;
};

// What the headers before an entry's own say.
struct tar_chain {
    std::vector<tar_acl_entry> acl_entries;
    bool own_path = false;  // an extended header of the entry gives its path
    bool own_name = false;  // that, or a long name
    std::string name;       // the name in the entry's own header
    // The path its extended header gives, as stored: libarchive gives it
    // in Unicode's composed form (NFC), where GNU tar writes the bytes.
    std::string path;
};

// Reads the headers at bytes (from an entry's first header up to its
// data), updating globals as the global headers among them say.  The
// walk stops at the first header that is an entry's own.
tar_chain read_tar_chain(const unsigned char* bytes, std::size_t size, tar_globals& globals);

}  // namespace gpsum
