// The names of a folder's two files as DOS media leave them: the exact name
// when it exists, else the one entry equal to it ignoring ASCII case
// (IEVADS.TXT, Ievads.Txt).  The folder is listed at most once, and only
// when an exact name is missing.
#pragma once

#include "platform/dos_files.h"

#include <string>

namespace gpsum {

inline constexpr const char* input_name = "ievads.txt";
inline constexpr const char* output_name = "izvads.txt";

bool same_ignoring_ascii_case(const char* a, const char* b);

class folder_names {
public:
    explicit folder_names(dos::file_services& files) : files_(&files) {}

    enum class match { none, one, several };
    struct found {
        match kind = match::none;
        std::string name;        // the one to use
        std::string candidates;  // every match, blank-separated
    };

    // The entry standing in for the exact name wanted (input_name or
    // output_name), which does not exist.
    const found& other_case(const char* wanted);

private:
    void list_once();

    dos::file_services* files_;
    bool listed_ = false;
    found input_;
    found output_;
};

}  // namespace gpsum
