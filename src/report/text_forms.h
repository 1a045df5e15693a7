// How reports show what they name: folder names and file bytes on a line of
// text, strings in JSON, and the reasons a run gives for its status.
#pragma once

#include "numfiles/name_lookup.h"
#include "progression/run.h"
#include "report/folder_record.h"

#include <string>
#include <string_view>

namespace gpsum::cli {

// A folder name for a text line.  A name holding a control character (C0,
// DEL, or a C1 control in UTF-8), a byte that is no part of well-formed
// UTF-8, or a backslash where that is no folder separator, is escaped (\\,
// \n, \r, \t, \xHH for each other such byte) and the caller marks its
// line with a leading backslash, as sha256sum does; printable UTF-8 goes
// out as it is.
std::string line_name(std::string_view name, bool& escaped);

// A word for a shell command line that a user may paste, which runs with
// the word's own bytes: as it is when it holds only letters, digits,
// printable UTF-8 past ASCII and -_./:@%+=,; when it holds a byte that
// line_name escapes, in $'...' with line_name's escapes (and \' for a
// quote), so that no control character reaches the terminal; else in
// single quotes, a quote inside written '\''.  The word is the name itself, not line_name's form.
std::string shell_word(std::string_view word);

// File bytes quoted for a report: printable ASCII as it is, \" \\ \r \n
// \t, and \xHH for every other byte.
std::string quoted_bytes(std::string_view bytes);

// A JSON string.  Control characters are escaped; bytes that are not UTF-8
// become \udcHH, the lone low surrogate 0xDC00 + the byte (the form that
// Python's surrogateescape reads back to the same bytes).
std::string json_string(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 throughout: a JSON string then
// holds them as they are.
bool is_utf8(std::string_view bytes);

// The bytes in base64 (RFC 4648, padded): a name's exact bytes in JSON
// where json_string cannot hold them.
std::string base64(std::string_view bytes);

// The message of a DOS error code, in the words of the host's tools; for a
// file that is not regular, what it is ("a FIFO").
const char* dos_error_text(int error);

// "NAME: message", or "NAME is a FIFO".
std::string file_error(const std::string& name, int error);

// Why a check's izvads.txt, there, could not be read (the record's
// found_unreadable): "izvads.txt is a directory", "NAME: Permission denied".
std::string output_problem(const folder_record& r);

// Why a run over names did not end with status 0, for "gpsum: FOLDER: <reason>".
// input_is_directory: the refused ievads.txt is a directory, and is named
// for what it is.
std::string failure_reason(const outcome& o, const name_lookup& names, bool input_is_directory);

// Why run does not enter an archive (whole) or a folder in one: it would
// write izvads.txt there.
std::string archive_run_reason(bool whole);

// Why a folder a walk found is not entered: another took its place.
inline constexpr const char* replaced_reason = "replaced since the walk found it";

}  // namespace gpsum::cli
