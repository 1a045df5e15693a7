// gpsum's entry: with no arguments the bare run in the current folder, with
// arguments the command line.
#include "cli/bare_run.h"
#include "cli/command_line.h"

#if defined(_WIN32)
#include "platform/windows/windows_files.h"

#include <string>
#include <vector>
#include <windows.h>

namespace {

// The C library hands main its arguments in the ANSI code page, which
// holds few of the names a folder may have: they are taken as Windows
// keeps them, in UTF-16, and passed on as UTF-8.  shell32 is loaded only
// here, so that the bare run starts without it.
bool utf8_arguments(std::vector<std::string>& words) {
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell == nullptr) return false;
    using splitter = wchar_t**(WINAPI*)(const wchar_t*, int*);
    auto split = reinterpret_cast<splitter>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "CommandLineToArgvW")));
    int count = 0;
    wchar_t** wide = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
    bool ok = wide != nullptr;
    for (int i = 0; ok && i < count; ++i) {
        std::string word;
        // A lone surrogate, which no UTF-8 holds, becomes U+FFFD: that
        // names no folder, and is reported so.
        ok = gpsum::dos::utf8_from_wide(wide[i], word, true);
        words.push_back(std::move(word));
    }
    if (wide != nullptr) LocalFree(wide);
    FreeLibrary(shell);
    return ok;
}

// A console shows the reports' UTF-8 as such while gpsum runs, and gets
// its own code page back at the end, or at Ctrl-C.  Output to a file or a
// pipe is the same bytes either way.
UINT console_code_page = 0;

BOOL WINAPI restore_code_page(DWORD) {
    SetConsoleOutputCP(console_code_page);
    return FALSE;
}

class utf8_console {
public:
    utf8_console() {
        DWORD mode;
        if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
            !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
            return;
        UINT before = GetConsoleOutputCP();
        if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
        console_code_page = before;
        SetConsoleCtrlHandler(restore_code_page, TRUE);
    }
    ~utf8_console() {
        if (console_code_page == 0) return;
        SetConsoleCtrlHandler(restore_code_page, FALSE);
        SetConsoleOutputCP(console_code_page);
    }
    utf8_console(const utf8_console&) = delete;
    utf8_console& operator=(const utf8_console&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) return gpsum::bare_run();
    std::vector<std::string> words;
    if (!utf8_arguments(words) || words.size() < 2) return gpsum::cli::command_line(argc, argv);
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    utf8_console console;
    return gpsum::cli::command_line(static_cast<int>(words.size()), pointers.data());
}

#else

int main(int argc, char** argv) {
    if (argc <= 1) return gpsum::bare_run();
    return gpsum::cli::command_line(argc, argv);
}

#endif
