// Runs the built gpsum as a process in a directory of its own and collects
// everything it leaves: standard output, standard error and exit status.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "temp_dir.h"

namespace gpsum_test {

struct run_result {
    int status = -1;  // the exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The binary comes from GPSUM_BINARY; GPSUM_EMULATOR, words separated by '|',
// runs it under an emulator when the build is a cross build.
inline std::vector<std::string> gpsum_command() {
    std::vector<std::string> command;
    const char* emulator = std::getenv("GPSUM_EMULATOR");
    std::string list = emulator != nullptr ? emulator : "";
    for (std::size_t start = 0; start < list.size();) {
        std::size_t stop = list.find('|', start);
        if (stop == std::string::npos) stop = list.size();
        if (stop > start) command.push_back(list.substr(start, stop - start));
        start = stop + 1;
    }
    // The run changes directory, so a relative path is made absolute here.
    const char* binary = std::getenv("GPSUM_BINARY");
    std::string path = binary != nullptr ? binary : "gpsum";
    if (path.find('/') != std::string::npos) path = std::filesystem::absolute(path).string();
    command.push_back(path);
    return command;
}

#ifdef _WIN32
// The tests' words are UTF-8; the paths of the test's own files are in the
// ANSI code page, as std::filesystem gives them.
inline std::wstring widened(const std::string& bytes, UINT code_page = CP_UTF8) {
    int size = static_cast<int>(bytes.size());
    int n = size == 0 ? 0 : MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), n);
    return wide;
}

// One word of a command line, quoted so that CommandLineToArgvW and the C
// library give it back as it is: backslashes are doubled before a quote.
inline void append_word(std::wstring& line, const std::wstring& word) {
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L"\" ";
}

// A gpsum started and not yet waited for, so that a test can act while it
// runs.
struct windows_child {
    PROCESS_INFORMATION process{};
    bool started = false;
};

// The command's last arg_count words are arguments, UTF-8; those before
// them, the program, come from the environment in the ANSI code page.
inline windows_child start_windows_child(const std::vector<std::string>& command, std::size_t arg_count,
                                         const std::string& work_dir, const std::string& out_name,
                                         const std::string& err_name, const std::string& input_file) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The capture files are shared for writing too: under wine the handles
    // a child inherited may outlive it a moment, and the next run makes
    // the same files again.
    constexpr DWORD shared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE out = CreateFileA(out_name.c_str(), GENERIC_WRITE, shared, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(err_name.c_str(), GENERIC_WRITE, shared, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE in = CreateFileA(input_file.empty() ? "NUL" : input_file.c_str(), GENERIC_READ, shared, &inherit,
                            OPEN_EXISTING, 0, nullptr);
    std::wstring line;
    for (std::size_t i = 0; i < command.size(); ++i)
        append_word(line, widened(command[i], i + arg_count < command.size() ? CP_ACP : CP_UTF8));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    windows_child child;
    std::wstring directory = widened(work_dir, CP_ACP);
    // A start refused for want of resources on a loaded machine is tried
    // again: what the tests look at is the run, not the start.
    for (int attempt = 0; attempt < 5 && !child.started; ++attempt) {
        if (attempt > 0) Sleep(200);
        child.started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(),
                                       &startup, &child.process) != 0;
    }
    CloseHandle(out);
    CloseHandle(err);
    CloseHandle(in);
    return child;
}

// The exit status, or -1 when it did not start.
inline int wait_windows_child(windows_child& child) {
    if (!child.started) return -1;
    WaitForSingleObject(child.process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.process.hProcess, &code);
    CloseHandle(child.process.hProcess);
    CloseHandle(child.process.hThread);
    child.started = false;
    return static_cast<int>(code);
}
#endif

// The JSON lines of every run --json, check --json and explain --json that
// a test makes are kept, one file each, in GPSUM_JSON_LINES when it is set,
// for a later test to hold against the schemas (tests/json_schema_check.py).
inline void keep_json_lines(const std::vector<std::string>& args, const std::string& out) {
    const char* dir = std::getenv("GPSUM_JSON_LINES");
    if (dir == nullptr || args.empty() || out.empty()) return;
    if (args[0] != "run" && args[0] != "check" && args[0] != "explain") return;
    bool json = false;
    for (const std::string& word : args) json = json || word == "--json";
    if (!json) return;
    static int kept = 0;
#ifdef _WIN32
    unsigned long process = GetCurrentProcessId();
#else
    unsigned long process = static_cast<unsigned long>(getpid());
#endif
    std::string name = args[0] + "-" + std::to_string(process) + "-" + std::to_string(++kept) + ".jsonl";
    write_file((std::filesystem::path(dir) / name).string(), out);
}

// Runs gpsum with work_dir as its current directory and the arguments
// given; its output streams go to files in capture_dir, outside the
// directory it works in, and its standard input comes from input_file (the
// null device when empty).
inline run_result run_gpsum(const std::string& work_dir, const temp_dir& capture_dir,
                            const std::vector<std::string>& args = {}, const std::string& input_file = {}) {
    std::string out_name = capture_dir.file("stdout");
    std::string err_name = capture_dir.file("stderr");
    std::vector<std::string> command = gpsum_command();
    command.insert(command.end(), args.begin(), args.end());
    run_result result;
#ifdef _WIN32
    windows_child child = start_windows_child(command, args.size(), work_dir, out_name, err_name, input_file);
    result.status = wait_windows_child(child);
#else
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int out = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open(input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || chdir(work_dir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
#endif
    result.out = read_file(out_name);
    result.err = read_file(err_name);
    keep_json_lines(args, result.out);
    return result;
}

}  // namespace gpsum_test
