#include "cli/folder_list.h"

#include "cli/text_forms.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#if defined(_WIN32)
#include "platform/windows/windows_files.h"

#include <io.h>
#define gpsum_read ::_read
#define gpsum_close ::_close
#define gpsum_open open_list
constexpr int list_open_flags = _O_RDONLY | _O_BINARY;

namespace {

// The list's name is UTF-8, as every name here; the C library's narrow
// open would take it in the ANSI code page.
int open_list(const char* name, int flags) {
    std::wstring wide;
    if (!gpsum::dos::wide_from_utf8(name, wide)) {
        errno = EILSEQ;
        return -1;
    }
    return ::_wopen(wide.c_str(), flags);
}

}  // namespace
#else
#include <poll.h>
#include <unistd.h>
#define gpsum_read ::read
#define gpsum_close ::close
#define gpsum_open ::open
constexpr int list_open_flags = O_RDONLY | O_CLOEXEC;
#endif

namespace gpsum::cli {

folder_list::folder_list(std::vector<std::string> named, std::string list_name, bool null_separated)
    : named_(std::move(named)), list_name_(std::move(list_name)), separator_(null_separated ? '\0' : '\n'),
      block_(64 * 1024) {}

folder_list::~folder_list() {
    if (owned_ && fd_ >= 0) gpsum_close(fd_);
}

bool folder_list::open() {
    if (list_name_.empty()) return true;
    if (list_name_ == "-") {
        fd_ = 0;
#if defined(_WIN32)
        _setmode(0, _O_BINARY);
#endif
        return true;
    }
    do fd_ = gpsum_open(list_name_.c_str(), list_open_flags);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    owned_ = true;
    return true;
}

bool folder_list::fill() {
    if (at_end_ || fd_ < 0) return false;
    // Keep the unfinished entry at the front; it is never longer than an
    // entry may be, so the block always has room after it.
    if (start_ > 0) {
        std::memmove(block_.data(), block_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
#if !defined(_WIN32)
    while (hook_ != nullptr) {
        pollfd ready{fd_, POLLIN, 0};
        int got = ::poll(&ready, 1, 20);
        if (got > 0 || (got < 0 && errno != EINTR)) break;
        if (got == 0 && !hook_(hook_context_)) {
            at_end_ = true;
            return false;
        }
    }
#endif
    for (;;) {
        auto n = gpsum_read(fd_, block_.data() + end_, static_cast<unsigned>(block_.size() - end_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        if (n <= 0) {
            at_end_ = true;
            return false;
        }
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

std::string entry_problem(const char* bytes, std::size_t size, bool null_separated, std::uint64_t number) {
    std::string entry = "entry " + std::to_string(number);
    if (size > folder_list::longest_entry)
        return entry + " is longer than " + std::to_string(folder_list::longest_entry) + " bytes";
    if (!null_separated && std::memchr(bytes, '\0', size) != nullptr)
        return entry + " holds a NUL byte: " + quoted_bytes(std::string_view(bytes, size));
    return {};
}

namespace {

// An entry's size once its line end is taken off: on Windows a list may
// end its lines in CR LF, and no name there ends in CR.
std::size_t without_line_end(const char* bytes, std::size_t size, bool null_separated) {
#if defined(_WIN32)
    if (!null_separated && size > 0 && bytes[size - 1] == '\r') return size - 1;
#else
    (void)bytes;
    (void)null_separated;
#endif
    return size;
}

}  // namespace

// Makes the entry of bytes; false when it is empty and so skipped.
bool folder_list::take(const char* bytes, std::size_t size, list_entry& entry) {
    ++entries_;
    size = without_line_end(bytes, size, separator_ == '\0');
    if (size == 0) return false;
    entry.problem = entry_problem(bytes, size, separator_ == '\0', entries_);
    if (entry.problem.empty()) entry.folder.assign(bytes, size);
    else entry.folder.clear();
    return true;
}

bool folder_list::next(list_entry& entry) {
    entry.problem.clear();
    if (named_next_ < named_.size()) {
        entry.folder = std::move(named_[named_next_++]);
        return true;
    }
    // An entry too long to keep is counted through its end, which is all
    // its report needs; the bytes between are dropped as they come.
    auto skipped = [&] {
        skipping_ = false;
        entry.folder.clear();
        entry.problem = entry_problem(nullptr, longest_entry + 1, separator_ == '\0', ++entries_);
        return true;
    };
    for (;;) {
        auto* found = static_cast<char*>(std::memchr(block_.data() + start_, separator_, end_ - start_));
        if (found != nullptr) {
            auto stop = static_cast<std::size_t>(found - block_.data());
            std::size_t from = start_;
            start_ = stop + 1;
            if (skipping_) return skipped();
            if (take(block_.data() + from, stop - from, entry)) return true;
            continue;
        }
        if (skipping_ || end_ - start_ > longest_entry) {
            skipping_ = true;
            start_ = end_ = 0;
        }
        if (!fill()) {
            // The last entry needs no separator after it.
            if (skipping_) return skipped();
            if (start_ == end_) return false;
            std::size_t from = start_;
            start_ = end_;
            return take(block_.data() + from, end_ - from, entry);
        }
    }
}

std::vector<list_entry> split_list(const std::string& bytes, bool null_separated) {
    std::vector<list_entry> entries;
    char separator = null_separated ? '\0' : '\n';
    std::uint64_t number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find(separator, start);
        if (stop == std::string::npos) stop = bytes.size();
        ++number;
        std::size_t size = without_line_end(bytes.data() + start, stop - start, null_separated);
        if (size > 0) {
            list_entry e;
            e.problem = entry_problem(bytes.data() + start, size, null_separated, number);
            if (e.problem.empty()) e.folder = bytes.substr(start, size);
            entries.push_back(std::move(e));
        }
        start = stop + 1;
    }
    return entries;
}

}  // namespace gpsum::cli
