// The bytes of inputs a batch holds from archives at once, shared by every
// archive it reads: the one read for the batch and those its workers read
// for listed paths, several at a time.  An input that finds no room is run
// as it goes by instead, which gives the same result.
#pragma once

#include <atomic>
#include <cstddef>

namespace gpsum::cli {

class held_budget {
public:
    explicit held_budget(std::size_t limit) : left_(limit) {}
    held_budget(const held_budget&) = delete;
    held_budget& operator=(const held_budget&) = delete;

    // Takes bytes when they fit what is left; false, taking nothing, else.
    bool take(std::size_t bytes) {
        std::size_t left = left_.load(std::memory_order_relaxed);
        do {
            if (bytes > left) return false;
        } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
        return true;
    }
    void give_back(std::size_t bytes) { left_.fetch_add(bytes, std::memory_order_relaxed); }

private:
    std::atomic<std::size_t> left_;
};

}  // namespace gpsum::cli
