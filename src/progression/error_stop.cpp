#include "progression/error_stop.h"

#include "platform/process.h"
#include "progression/recovery.h"

#include <cassert>
#include <cstring>

namespace gpsum {

stop_report make_stop_report(int fault_index) {
    // "Floating point error: " 22, the longest message 25, "." CR LF 3, then
    // "Abnormal program termination" CR LF 30: 80 at most.
    static constexpr char lead[] = "Floating point error: ";
    static constexpr char end_line[] = "Abnormal program termination\r\n";
    assert(fault_index >= 1 && fault_index <= 7);
    stop_report report;
    report.fault_index = fault_index;
    const char* message = fault_table[fault_index - 1].message;
    unsigned length = sizeof lead - 1;
    std::memcpy(report.lines, lead, length);
    auto message_length = static_cast<unsigned>(std::strlen(message));
    std::memcpy(report.lines + length, message, message_length);
    length += message_length;
    // The stream is in text mode: its line feed goes out as CR LF.
    std::memcpy(report.lines + length, ".\r\n", 3);
    length += 3;
    report.first_length = length;
    std::memcpy(report.lines + length, end_line, sizeof end_line - 1);
    report.length = length + static_cast<unsigned>(sizeof end_line - 1);
    return report;
}

bool write_stop_lines(const stop_report& report) {
    bool first = write_standard_error(report.lines, report.first_length);
    bool second = write_standard_error(report.lines + report.first_length, report.length - report.first_length, false);
    return first && second;
}

void fperror(int fault_index) {
    stop_report report = make_stop_report(fault_index);
    recover_from_stop(report);
    // No run to return to: the stop ends the process.
    write_stop_lines(report);
    end_process(error_stop_status);
}

}  // namespace gpsum
