// The DOS file services over the Windows API, relative to one folder.
#pragma once

#include "platform/dos_files.h"
#include "platform/folder_policy.h"

#include <string>
#include <string_view>

namespace gpsum::dos {

// The project's names are UTF-8; the wide API takes UTF-16.  false for
// bytes that are not UTF-8, and for UTF-16 that no UTF-8 can hold (a lone
// surrogate) unless replace is set, which puts U+FFFD in its place.
bool wide_from_utf8(std::string_view utf8, std::wstring& wide);
bool utf8_from_wide(std::wstring_view wide, std::string& utf8, bool replace = false);

class windows_files final : public file_services, public folder_policy {
public:
    // Names are looked up in folder, UTF-8; an empty folder is the current
    // one.
    explicit windows_files(std::string folder = {}, folder_rules rules = {});
    ~windows_files();
    windows_files(const windows_files&) = delete;
    windows_files& operator=(const windows_files&) = delete;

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
    void mark_end_of_data(std::int16_t handle) override;
    bool list(entry_visitor visit, void* context) override;
    // The batch policy is this object's own: the refusal, the hold and the
    // locks are of its descriptors.
    folder_policy& policy() override { return *this; }

    result lock_for_reading(std::int16_t handle) override;
    bool length_of(std::int16_t handle, std::int64_t& length) override;
    bool modified_time(std::int16_t handle, file_time& time) override;
    int folder_refusal() const override { return refusal_; }
    void refuse_folder(int error) override { refuse_input(error); }
    // No signal ends a Windows process between the truncation and the close.
    void hold_interrupts() override {}
    void release_interrupts() override {}

private:
    struct handle_record {
        void* handle = nullptr;  // a Windows HANDLE; null while free
        bool end_mark = false;
        bool locked = false;
        bool write_failed = false;
        // Writing through a temporary (rules.replace): its slot in
        // replacements_, or -1.
        signed char replacing = -1;
    };
    // A temporary file and the name it is renamed to at the close.
    struct replacement {
        bool used = false;
        std::wstring temporary;
        std::wstring target;
    };
    // DOS keeps handles 0 to 4 for its standard devices; files get the rest.
    static constexpr int first_file_handle = 5;
    // A run writes one file at a time.
    static constexpr int replacement_count = 4;

    bool path_of(const char* name, std::wstring& path) const;
    handle_record* record_of(std::int16_t handle);
    void* lookup(std::int16_t handle) const;
    result adopt(void* h);
    result refuse_input(int error);
    result open_confined(const std::wstring& path, access mode, unsigned long& attributes, void*& h);
    result open_temporary(const char* name, const std::wstring& target, unsigned long attributes);
    bool release(handle_record& r);
    bool shares_bytes(void* h, bool reading);

    std::wstring folder_;
    bool folder_named_;  // false when the folder's name is not UTF-8
    folder_rules rules_;
    int refusal_ = error_none;
    // Confined: the file last opened for reading, the run's input.
    bool input_known_ = false;
    file_identity input_;
    handle_record records_[handle_limit];
    replacement replacements_[replacement_count];
};

}  // namespace gpsum::dos
