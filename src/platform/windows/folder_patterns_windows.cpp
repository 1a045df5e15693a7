#include "platform/folder_arguments.h"

#include "platform/windows/windows_files.h"

#include <algorithm>
#include <string_view>
#include <windows.h>

namespace gpsum {

namespace {

constexpr std::size_t none = std::wstring_view::npos;

// The code units of the character at s[i]: 2 for a surrogate pair.
std::size_t character_at(std::wstring_view s, std::size_t i) {
    return i + 1 < s.size() && IS_HIGH_SURROGATE(s[i]) && IS_LOW_SURROGATE(s[i + 1]) ? 2 : 1;
}

bool same_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The search also matches a pattern against a folder's short 8.3 name, and
// reads a final ? as "one character or none": the long name is matched
// again here, strictly.
bool matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0;
    // Where to go on after the last * when what follows it fails to match.
    std::size_t after_star = none, star_took = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            after_star = ++p;
            star_took = n;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t units = character_at(name, n);
            if (pattern[p] == L'?') {
                ++p;
                n += units;
                continue;
            }
            if (character_at(pattern, p) == units &&
                same_ignoring_case(pattern.substr(p, units), name.substr(n, units))) {
                p += units;
                n += units;
                continue;
            }
        }
        if (after_star == none) return false;
        star_took += character_at(name, star_took);
        n = star_took;
        p = after_star;
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

bool before(const std::wstring& a, const std::wstring& b) {
    auto compare = [&](BOOL ignore_case) {
        return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                    ignore_case);
    };
    int folded = compare(TRUE);
    return folded != CSTR_EQUAL ? folded == CSTR_LESS_THAN : compare(FALSE) == CSTR_LESS_THAN;
}

// The folders a word names by the wildcards of its last component, in
// order; false when it has none there or matches no folder.  Separators
// after that component (archive\*\, as a POSIX shell takes */) stay on
// each folder.
bool expanded(const std::string& word, std::vector<std::string>& folders) {
    std::size_t end = word.find_last_not_of("\\/");
    if (end == std::string::npos) return false;
    std::string_view stem = std::string_view(word).substr(0, end + 1);
    std::string_view trail = std::string_view(word).substr(end + 1);
    std::size_t cut = stem.find_last_of("\\/:");
    std::size_t start = cut == std::string::npos ? 0 : cut + 1;
    if (stem.find_first_of("*?", start) == std::string::npos) return false;
    std::wstring wide, pattern;
    // The last component starts after an ASCII separator, so its UTF-8
    // converts alone.
    if (!dos::wide_from_utf8(stem, wide) || !dos::wide_from_utf8(stem.substr(start), pattern)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchLimitToDirectories, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return false;
    std::vector<std::wstring> names;
    do {
        DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
        // What dir and Explorer leave out by default.
        if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
        std::wstring_view name = found.cFileName;
        if (name == L"." || name == L".." || !matches(pattern, name)) continue;
        names.emplace_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(), before);
    std::size_t had = folders.size();
    std::string utf8;
    for (const std::wstring& name : names)
        if (dos::utf8_from_wide(name, utf8)) folders.push_back(word.substr(0, start) + utf8 + std::string(trail));
    return folders.size() > had;
}

}  // namespace

std::vector<std::string> expand_folder_patterns(const std::vector<std::string>& words) {
    std::vector<std::string> folders;
    for (const std::string& word : words)
        if (!expanded(word, folders)) folders.push_back(word);
    return folders;
}

}  // namespace gpsum
