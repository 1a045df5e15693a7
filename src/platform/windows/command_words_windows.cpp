#include "platform/process.h"

#include "platform/windows/windows_files.h"

#include <windows.h>

namespace gpsum {

namespace {

// The words as Windows keeps them, in UTF-16, made UTF-8.  shell32 is
// loaded only here, so that the bare run starts without it.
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
        ok = dos::utf8_from_wide(wide[i], word, true);
        words.push_back(std::move(word));
    }
    if (wide != nullptr) LocalFree(wide);
    FreeLibrary(shell);
    return ok;
}

UINT console_code_page = 0;

BOOL WINAPI restore_code_page(DWORD) {
    SetConsoleOutputCP(console_code_page);
    return FALSE;
}

}  // namespace

command_words::command_words(int argc, char** argv) : count_(argc), words_(argv) {
    if (!utf8_arguments(utf8_) || utf8_.size() < 2) {
        utf8_.clear();
        return;
    }
    for (std::string& word : utf8_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
    count_ = static_cast<int>(utf8_.size());
    words_ = pointers_.data();
}

utf8_console::utf8_console(const command_words& words) {
    if (!words.converted()) return;
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
        !GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode))
        return;
    UINT before = GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    console_code_page = before;
    SetConsoleCtrlHandler(restore_code_page, TRUE);
}

utf8_console::~utf8_console() {
    if (console_code_page == 0) return;
    SetConsoleCtrlHandler(restore_code_page, FALSE);
    SetConsoleOutputCP(console_code_page);
}

}  // namespace gpsum
