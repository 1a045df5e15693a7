#include "jobs/held_folder_files.h"

#include "numfiles/name_lookup.h"

#include <algorithm>

namespace gpsum::cli {

namespace {

// What a confined batch's services say of a name that is not a regular
// file when it is opened for reading.
int refusal_of(archive_entry_type type) {
    switch (type) {
    case archive_entry_type::symbolic_link: return dos::error_symbolic_link;
    case archive_entry_type::hard_link: return dos::error_hard_link;
    case archive_entry_type::other: return dos::error_device;
    case archive_entry_type::regular:
    case archive_entry_type::directory: break;
    }
    return dos::error_none;
}

}  // namespace

bool held_folder_files::find(const char* name, memory_file& file) {
    auto found = std::find_if(files_.begin(), files_.end(), [&](const held_file& f) { return f.name == name; });
    if (found == files_.end()) return false;
    const held_file& f = *found;
    file.identity = &f;
    file.attributes = f.type == archive_entry_type::directory ? dos::attribute_directory : dos::attribute_archive;
    file.bytes = f.bytes;
    file.size = f.size;
    file.refused = refusal_of(f.type);
    // An ievads.txt the archive could not give in full reads as far as it
    // gave and fails there, as its stream did; an encrypted one at once.
    file.fails_past_bytes = !f.problem.empty() && same_ignoring_ascii_case(f.name.c_str(), input_name);
    file.time_known = f.modified != archive_item::modified_unknown;
    file.modified = dos::file_time{f.modified, 0};
    return true;
}

void held_folder_files::each_name(dos::entry_visitor visit, void* context) {
    for (const held_file& f : files_)
        if (!visit(context, f.name.c_str())) break;
}

bool held_whole(const held_folder& folder) {
    auto has = [&](const char* name) {
        return std::any_of(folder.files.begin(), folder.files.end(), [&](const held_file& f) {
            return f.type != archive_entry_type::directory && same_ignoring_ascii_case(f.name.c_str(), name);
        });
    };
    return has(input_name) && has(output_name);
}

}  // namespace gpsum::cli
