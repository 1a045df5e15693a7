// The folders of a batch, one at a time: the command line's, then those of
// a list read as it goes, so that a list of any length takes flat memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace gpsum::cli {

class folder_list {
public:
    // list_name: empty for none, "-" for the standard input.  Entries end in
    // a line feed, or in NUL when null_separated; empty entries are skipped.
    folder_list(std::vector<std::string> named, std::string list_name, bool null_separated);
    ~folder_list();
    folder_list(const folder_list&) = delete;
    folder_list& operator=(const folder_list&) = delete;

    // false when the list cannot be opened; error() says why.
    bool open();
    // The next folder; false at the end of the list (or a read error).
    bool next(std::string& folder);
    int error() const { return error_; }
    const std::string& list_name() const { return list_name_; }

private:
    bool fill();

    std::vector<std::string> named_;
    std::size_t named_next_ = 0;
    std::string list_name_;
    char separator_;
    int fd_ = -1;
    bool owned_ = false;
    bool at_end_ = false;
    int error_ = 0;
    std::vector<char> block_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// Splits bytes into entries as folder_list does; for the fuzz target.
std::vector<std::string> split_list(const std::string& bytes, bool null_separated);

}  // namespace gpsum::cli
