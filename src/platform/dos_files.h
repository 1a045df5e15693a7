// The operating system's file services, offered the way the DOS services of
// the same names behave.  Each call returns a value or a DOS error code.
#pragma once

#include <cstdint>

namespace gpsum::dos {

inline constexpr int error_none = 0;
inline constexpr int error_file_not_found = 2;
inline constexpr int error_path_not_found = 3;
inline constexpr int error_too_many_open_files = 4;
inline constexpr int error_access_denied = 5;
inline constexpr int error_invalid_handle = 6;
inline constexpr int error_general_failure = 31;

inline constexpr std::uint16_t attribute_read_only = 0x01;
inline constexpr std::uint16_t attribute_directory = 0x10;
inline constexpr std::uint16_t attribute_archive = 0x20;

inline constexpr std::uint16_t device_info_is_device = 0x80;

// Handles are 16-bit; the services hand out none at or above this bound.
inline constexpr int handle_limit = 256;

enum class access { read_only = 0, write_only = 1 };
enum class origin { start = 0, current = 1, end = 2 };

struct result {
    std::int32_t value;  // meaningful when error is error_none
    int error;
    bool ok() const { return error == error_none; }
};

// 43h/00h: the attributes of a name; error_file_not_found when it is absent.
result get_attributes(const char* name);
// 3Dh: opens an existing file in compatibility mode.  Refuses a directory,
// and for writing a file with the read-only attribute.
result open(const char* name, access mode);
// 3Ch, for a name that does not exist: creates it with the normal attribute.
result create(const char* name);
// 44h/00h: device information; device_info_is_device is set for a device.
result device_info(std::int16_t handle);
// 3Fh and 40h: the number of bytes moved.  A write of zero bytes sets the
// file's length to the current position.
result read(std::int16_t handle, void* buffer, std::uint16_t count);
result write(std::int16_t handle, const void* buffer, std::uint16_t count);
// 42h: the new position.
result seek(std::int16_t handle, std::int32_t offset, origin from);
// 3Eh.
result close(std::int16_t handle);
// 4Ch: ends the process at once; nothing is flushed.
[[noreturn]] void terminate(int code);

}  // namespace gpsum::dos
