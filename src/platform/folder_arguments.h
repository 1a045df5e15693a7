// How the host's users write folders on a command line: what its shell
// leaves to the program, and how a name given is shown back.
#pragma once

#include <string>
#include <vector>

namespace gpsum {

#if defined(_WIN32)
// A backslash in a name is the folder separator, and a report shows it as
// it was typed.
inline constexpr bool backslash_separates_folders = true;
// "/?" asks for the help, as it does of the system's own commands.
inline constexpr bool slash_question_asks_help = true;
// The separator put between a folder and a subfolder a walk finds.
inline constexpr char walk_separator = '\\';
#else
inline constexpr bool backslash_separates_folders = false;
inline constexpr bool slash_question_asks_help = false;
inline constexpr char walk_separator = '/';
#endif

// The folder words of a command line, each with * or ? in its last
// component replaced by the folders it matches where the shell leaves that
// to the program (Windows: cmd.exe expands nothing).  There a pattern
// becomes the folders whose names it matches (* any run of characters, ?
// exactly one, letters in either case), neither hidden nor system, never
// . or .., as the part before the last component was typed, ordered as
// NTFS keeps names (UTF-16 code units compared ignoring case); one that
// matches no folder stays as it is.  Elsewhere the shell has expanded
// what was meant, and the words come back as they are.
#if defined(_WIN32)
std::vector<std::string> expand_folder_patterns(const std::vector<std::string>& words);
#else
inline std::vector<std::string> expand_folder_patterns(const std::vector<std::string>& words) { return words; }
#endif

}  // namespace gpsum
