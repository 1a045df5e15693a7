/*
 * Finds the folder entries that match the two file names when case is ignored, gathering both
 * results in one listing made at the first request.
 */
#include "numfiles/folder_names.h"

#include <cstring>

namespace gpsum {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The exact name, listed because it appeared since the look, is the one to
// use whatever else matches.
void add(folder_names::found& f, const char* name, const char* wanted) {
    if (!f.candidates.empty()) f.candidates += ' ';
    f.candidates += name;
    bool exact = std::strcmp(name, wanted) == 0;
    // IEVADS.TXT alone gives one; Ievads.Txt after it gives several; ievads.txt then brings back
    // one, and later variants only lengthen candidates.
    if (f.kind == folder_names::match::none || exact) {
        f.kind = folder_names::match::one;
        f.name = name;
    } else if (f.name != wanted) {
        f.kind = folder_names::match::several;
    }
}

}  // namespace

bool same_ignoring_ascii_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    // Equal only if both texts ended together; a mere prefix fails here.
    return *a == *b;
}

void folder_names::list_once() {
    if (listed_) return;
    // Set before listing, so a listing that fails is not tried again.
    listed_ = true;
    struct both {
        found* input;
        found* output;
    } targets{&input_, &output_};
    files_->list(
        [](void* context, const char* name) {
            auto* t = static_cast<both*>(context);
            if (same_ignoring_ascii_case(name, input_name)) add(*t->input, name, input_name);
            else if (same_ignoring_ascii_case(name, output_name)) add(*t->output, name, output_name);
            return true;
        },
        &targets);
}

const folder_names::found& folder_names::other_case(const char* wanted) {
    list_once();
    // Any name but input_name gets the output entry.
    return std::strcmp(wanted, input_name) == 0 ? input_ : output_;
}

}  // namespace gpsum
