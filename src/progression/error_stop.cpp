#include "progression/error_stop.h"

#include "platform/dos_files.h"

#include <cstring>

namespace gpsum {

namespace {

constexpr std::int16_t standard_error = 2;
constexpr int error_stop_status = 3;

void write_all(const char* bytes, std::size_t count) {
    while (count > 0) {
        dos::result put = dos::write(standard_error, bytes, static_cast<std::uint16_t>(count));
        if (!put.ok() || put.value <= 0) return;
        bytes += put.value;
        count -= static_cast<std::size_t>(put.value);
    }
}

}  // namespace

void __fperror(int fault_index) {
    // "Floating point error: " 22, the longest message 25, "." CR LF 3: 50.
    static constexpr char lead[] = "Floating point error: ";
    char line[64];
    const char* message = fault_table[fault_index - 1].message;
    std::size_t length = sizeof lead - 1;
    std::memcpy(line, lead, length);
    std::size_t message_length = std::strlen(message);
    std::memcpy(line + length, message, message_length);
    length += message_length;
    // The stream is in text mode: its line feed goes out as CR LF.
    std::memcpy(line + length, ".\r\n", 3);
    length += 3;
    write_all(line, length);
    _abort();
}

void _abort() {
    static constexpr char line[] = "Abnormal program termination\r\n";
    dos::write(standard_error, line, sizeof line - 1);
    error_stop_end(error_stop_status);
}

}  // namespace gpsum
