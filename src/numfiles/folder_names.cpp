#include "numfiles/folder_names.h"

#include <cstring>

namespace gpsum {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void add(folder_names::found& f, const char* name) {
    if (f.kind == folder_names::match::none) {
        f.kind = folder_names::match::one;
        f.name = name;
        f.candidates = name;
        return;
    }
    f.kind = folder_names::match::several;
    f.candidates += ' ';
    f.candidates += name;
}

}  // namespace

bool same_ignoring_ascii_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

void folder_names::list_once() {
    if (listed_) return;
    listed_ = true;
    struct both {
        found* input;
        found* output;
    } targets{&input_, &output_};
    files_->list(
        [](void* context, const char* name) {
            auto* t = static_cast<both*>(context);
            if (same_ignoring_ascii_case(name, input_name)) add(*t->input, name);
            else if (same_ignoring_ascii_case(name, output_name)) add(*t->output, name);
            return true;
        },
        &targets);
}

const folder_names::found& folder_names::other_case(const char* wanted) {
    list_once();
    found& f = std::strcmp(wanted, input_name) == 0 ? input_ : output_;
    // The exact name itself may be listed (it appeared since the look);
    // it is the one to use.
    if (f.kind == match::several) {
        std::size_t at = 0;
        while (at < f.candidates.size()) {
            std::size_t end = f.candidates.find(' ', at);
            if (end == std::string::npos) end = f.candidates.size();
            if (f.candidates.compare(at, end - at, wanted) == 0) {
                f.kind = match::one;
                f.name = wanted;
                break;
            }
            at = end + 1;
        }
    }
    return f;
}

}  // namespace gpsum
