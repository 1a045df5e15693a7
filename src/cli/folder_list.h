// The folders of a batch, one at a time: the command line's, then those of
// a list read as it goes, so that a list of any length takes flat memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gpsum::cli {

// One entry: a folder, or, when problem is set, an entry that names none
// ("entry 17 is longer than 4096 bytes"), for a report of its own.
struct list_entry {
    std::string folder;
    std::string problem;
    bool operator==(const list_entry&) const = default;
};

class folder_list {
public:
    // list_name: empty for none, "-" for the standard input.  Entries end in
    // a line feed, or in NUL when null_separated; empty entries are skipped.
    folder_list(std::vector<std::string> named, std::string list_name, bool null_separated);
    ~folder_list();
    folder_list(const folder_list&) = delete;
    folder_list& operator=(const folder_list&) = delete;

    // No entry names a path longer than this: a longer one is a problem,
    // skipped to its end in constant memory.
    static constexpr std::size_t longest_entry =
#if defined(_WIN32)
        32 * 1024;
#else
        4096;
#endif

    // false when the list cannot be opened; error() says why.
    bool open();
    // The next entry; false at the end of the list (or a read error).
    bool next(list_entry& entry);
    int error() const { return error_; }
    // While the list keeps the batch waiting for its next bytes (a pipe, a
    // terminal), hook is called every 20 ms; when it returns false the list
    // ends there.  Without one a read waits as long as it takes.
    using wait_hook = bool (*)(void* context);
    void while_waiting(wait_hook hook, void* context) {
        hook_ = hook;
        hook_context_ = context;
    }
    // The descriptor the list is read from, or -1.
    int descriptor() const { return fd_; }
    const std::string& list_name() const { return list_name_; }

private:
    bool fill();
    bool take(const char* bytes, std::size_t size, list_entry& entry);

    std::vector<std::string> named_;
    std::size_t named_next_ = 0;
    std::string list_name_;
    char separator_;
    int fd_ = -1;
    bool owned_ = false;
    bool at_end_ = false;
    bool skipping_ = false;  // within an entry too long to keep
    wait_hook hook_ = nullptr;
    void* hook_context_ = nullptr;
    std::uint64_t entries_ = 0;
    int error_ = 0;
    std::vector<char> block_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// The problem of one entry of a list, or empty when it names a folder; the
// one rule for folder_list and split_list.
std::string entry_problem(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number);

// Splits bytes into entries as folder_list does; for the fuzz target.
std::vector<list_entry> split_list(const std::string& bytes, bool null_separated);

}  // namespace gpsum::cli
