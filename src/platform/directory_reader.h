// A directory read for a walk over a tree: opened relative to the one
// above it without following a link, and its entries told apart into
// directories and the rest.
#pragma once

#include "platform/dos_files.h"

#include <string>

namespace gpsum {

class directory_reader {
public:
    directory_reader() = default;
    // Closes the directory.
    ~directory_reader();
    directory_reader(const directory_reader&) = delete;
    directory_reader& operator=(const directory_reader&) = delete;

    // Opens the directory at path (UTF-8), as entering it would: a link
    // there is followed.  false when it cannot be read; error() then says
    // why, as the host's error number.
    bool open(const std::string& path);
    // Opens the subdirectory name of parent, whose path is path; a link or
    // a reparse point there is refused, never followed.
    bool open_below(const directory_reader& parent, const std::string& name, const std::string& path);

    // Called for every entry but . and ..; is_directory is false for a link
    // to a directory.  Returns false to stop.
    using entry_visitor = bool (*)(void* context, const char* name, bool is_directory);
    // Reads the entries once; false, with error() set, when the read fails.
    bool read(entry_visitor visit, void* context);
    // The directory as the folders' services identify files; false where
    // the host cannot tell.
    bool identify(dos::file_identity& id) const;
    int error() const { return error_; }

private:
    int error_ = 0;
#if defined(_WIN32)
    std::wstring path_;
#else
    int fd_ = -1;
#endif
};

}  // namespace gpsum
