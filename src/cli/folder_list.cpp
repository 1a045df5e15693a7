#include "cli/folder_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#define gpsum_read ::_read
#define gpsum_close ::_close
#define gpsum_open ::_open
constexpr int list_open_flags = _O_RDONLY | _O_BINARY;
#else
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
    // Keep the unfinished entry at the front.
    if (start_ > 0) {
        std::memmove(block_.data(), block_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == block_.size()) block_.resize(block_.size() * 2);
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

bool folder_list::next(std::string& folder) {
    if (named_next_ < named_.size()) {
        folder = std::move(named_[named_next_++]);
        return true;
    }
    for (;;) {
        auto* found = static_cast<char*>(std::memchr(block_.data() + start_, separator_, end_ - start_));
        if (found != nullptr) {
            std::size_t stop = static_cast<std::size_t>(found - block_.data());
            folder.assign(block_.data() + start_, stop - start_);
            start_ = stop + 1;
            if (folder.empty()) continue;
            return true;
        }
        if (!fill()) {
            // The last entry needs no separator after it.
            if (start_ == end_) return false;
            folder.assign(block_.data() + start_, end_ - start_);
            start_ = end_;
            return true;
        }
    }
}

std::vector<std::string> split_list(const std::string& bytes, bool null_separated) {
    std::vector<std::string> entries;
    char separator = null_separated ? '\0' : '\n';
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t stop = bytes.find(separator, start);
        if (stop == std::string::npos) stop = bytes.size();
        if (stop > start) entries.push_back(bytes.substr(start, stop - start));
        start = stop + 1;
    }
    return entries;
}

}  // namespace gpsum::cli
