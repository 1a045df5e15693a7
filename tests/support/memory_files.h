// The DOS file services over files held in memory, for tests: any call can
// be made to fail, or to move fewer bytes, at any of its occurrences.  The
// handles, positions, end marks, reads and writes are the product's
// in-memory folder's; this adds the faults, the standard streams and a map
// of files a test fills and reads.
#pragma once

#include "jobs/memory_folder.h"
#include "platform/dos_files.h"

#include <map>
#include <string>
#include <vector>

namespace gpsum::dos {

class memory_files final : public cli::memory_folder {
public:
    struct file {
        std::string bytes;
        bool read_only = false;
        bool directory = false;
        bool device = false;  // writes are kept, but a device is never truncated
    };

    enum class call { get_attributes, open, create, remove, device_info, read, write, seek, close, list };
    static constexpr int call_kinds = 10;

    // The occurrence-th call of that kind (counting from 1) fails with error,
    // or, with error_none, moves only `count` bytes (a read or a write).
    struct fault {
        call which;
        int occurrence;
        int error;
        std::uint16_t count = 0;
    };

    memory_files();
    memory_files(const memory_files&) = delete;
    memory_files& operator=(const memory_files&) = delete;

    // The folder's files by name; the names are compared exactly.
    std::map<std::string, file> files;
    // What handle 2, the standard error, received.
    std::string error_output;

    void fail(fault f) { faults_.push_back(f); }
    int calls(call c) const { return counts_[static_cast<int>(c)]; }

    result get_attributes(const char* name) override;
    result open(const char* name, access mode) override;
    result create(const char* name) override;
    result remove(const char* name) override;
    result device_info(std::int16_t handle) override;
    result read(std::int16_t handle, void* buffer, std::uint16_t count) override;
    result write(std::int16_t handle, const void* buffer, std::uint16_t count) override;
    result seek(std::int16_t handle, std::int32_t offset, origin from) override;
    result close(std::int16_t handle) override;
    bool end_of_data(std::int16_t handle) override;
    bool list(entry_visitor visit, void* context) override;

private:
    bool find(const char* name, cli::memory_file& found) override;
    void each_name(entry_visitor visit, void* context) override;
    void make(const char* name) override { files[name] = file{}; }
    void erase(const char* name) override { files.erase(name); }

    // The fault planned for this call, if any; counts the call.
    const fault* planned(call c);

    std::vector<fault> faults_;
    int counts_[call_kinds] = {};
    cli::memory_handle table_[handle_limit];
};

}  // namespace gpsum::dos
