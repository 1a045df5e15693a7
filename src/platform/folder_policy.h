// What a batch asks of a folder beyond the DOS services: whether the folder
// has been refused, the interrupt hold around a truncated file, the shared
// lock of a reader and a file's full length.  The state behind them (the
// refusal, the signal mask, the descriptors) is the folder's services'
// own; every call is pure, so a layer that stands for a folder answers
// each one itself or hands on the whole policy of the folder below it, and
// a call added here cannot be skipped by a layer that never heard of it.
#pragma once

#include "platform/dos_files.h"

#include <cstdint>

namespace gpsum::dos {

class folder_policy {
public:
    // The first failure that ends the folder: the input could not be opened
    // or read (or the folder listed) for lack of resources, or (confined)
    // was no regular file.  From then on nothing is created or opened for
    // writing: a folder that could not be read is never given a result.
    // error_none while none.
    virtual int folder_refusal() const = 0;
    // Ends the folder so for a failure of the caller's own: a stream that
    // got no memory for its buffer.
    virtual void refuse_folder(int error) = 0;

    // Between these two, the process's interrupting signals wait: a file
    // truncated for its result is not left empty by a kill.
    virtual void hold_interrupts() = 0;
    virtual void release_interrupts() = 0;

    // Waits for a shared hold on an open file against the exclusive one
    // that a writer takes from the truncation to the close, so that a
    // reader sees the file whole.
    virtual result lock_for_reading(std::int16_t handle) = 0;

    // The length of an open file in full, where 42h's 32-bit position
    // would wrap (a file of 2 GiB or more); false where the services know
    // no more than 42h says.
    virtual bool length_of(std::int16_t handle, std::int64_t& length) = 0;

    // When the file open as handle was last modified, as its open found
    // it (no call of its own); false where the services keep no such time.
    virtual bool modified_time(std::int16_t handle, file_time& time) = 0;

protected:
    folder_policy() = default;
    ~folder_policy() = default;
    folder_policy(const folder_policy&) = default;
    folder_policy& operator=(const folder_policy&) = default;
};

// The policy of a folder held in memory: nobody else writes or locks it and
// nothing there is truncated on a disk, so there is nothing to hold, lock
// or measure beyond 42h.  A refusal is kept.
class memory_policy final : public folder_policy {
public:
    int folder_refusal() const override { return refusal_; }
    void refuse_folder(int error) override {
        if (refusal_ == error_none) refusal_ = error;
    }
    void hold_interrupts() override {}
    void release_interrupts() override {}
    result lock_for_reading(std::int16_t) override { return success(0); }
    bool length_of(std::int16_t, std::int64_t&) override { return false; }
    // The time of the one file such a folder serves, once known.
    void know_time(const file_time& time) {
        time_ = time;
        time_known_ = true;
    }
    bool modified_time(std::int16_t, file_time& time) override {
        time = time_;
        return time_known_;
    }

private:
    int refusal_ = error_none;
    bool time_known_ = false;
    file_time time_;
};

}  // namespace gpsum::dos
