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
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = CreateFileA(out_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(err_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE in = CreateFileA(input_file.empty() ? "NUL" : input_file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    std::string line;
    for (const auto& word : command) line += "\"" + word + "\" ";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, work_dir.c_str(), &startup,
                       &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result.status = static_cast<int>(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(out);
    CloseHandle(err);
    CloseHandle(in);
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
    return result;
}

}  // namespace gpsum_test
