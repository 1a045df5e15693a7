#include "numfiles/name_lookup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace gpsum {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The candidates in byte order, whatever order the folder lists them in
// (a file system's own: hashed, newest first), so that a report names
// them alike on every host.  No candidate holds a blank.
void insert_in_order(std::string& list, const char* name) {
    std::string_view wanted(name);
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = std::min(list.find(' ', at), list.size());
        if (std::string_view(list).substr(at, end - at) > wanted) {
            list.insert(at, std::string(wanted) + ' ');
            return;
        }
        at = end + 1;
    }
    if (!list.empty()) list += ' ';
    list += wanted;
}

// The exact name, listed because it appeared since the miss, is the one to
// use whatever else matches.
void add(name_lookup::entry& e, const char* name, const char* wanted) {
    insert_in_order(e.candidates, name);
    bool exact = std::strcmp(name, wanted) == 0;
    if (e.kind == name_lookup::match::none || exact) {
        e.kind = name_lookup::match::one;
        e.name = name;
    } else if (e.name != wanted) {
        e.kind = name_lookup::match::several;
    }
}

}  // namespace

bool same_ignoring_ascii_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (lower(*a) != lower(*b)) return false;
    return *a == *b;
}

name_lookup::entry* name_lookup::entry_for(const char* name) {
    if (std::strcmp(name, input_name) == 0) return &input_;
    if (std::strcmp(name, output_name) == 0) return &output_;
    return nullptr;
}

const name_lookup::entry* name_lookup::entry_for(const char* name) const {
    return const_cast<name_lookup*>(this)->entry_for(name);
}

std::string name_lookup::name_used(const char* wanted) const {
    const entry* e = entry_for(wanted);
    return e == nullptr ? wanted : e->used;
}

std::string name_lookup::ambiguity(const char* wanted) const {
    const entry* e = entry_for(wanted);
    if (e == nullptr || !e->missed || e->kind != match::several) return {};
    return e->candidates;
}

void name_lookup::list_into(entry* input, entry* output) {
    listed_ = true;
    struct both {
        entry* input;
        entry* output;
    } targets{input, output};
    folder_.list(
        [](void* context, const char* name) {
            auto* t = static_cast<both*>(context);
            if (same_ignoring_ascii_case(name, input_name)) {
                if (t->input != nullptr) add(*t->input, name, input_name);
            } else if (same_ignoring_ascii_case(name, output_name)) {
                if (t->output != nullptr) add(*t->output, name, output_name);
            }
            return true;
        },
        &targets);
}

void name_lookup::seed(std::span<const std::string> matches) {
    listed_ = true;
    for (const std::string& name : matches) {
        if (same_ignoring_ascii_case(name.c_str(), input_name)) add(input_, name.c_str(), input_name);
        else if (same_ignoring_ascii_case(name.c_str(), output_name)) add(output_, name.c_str(), output_name);
    }
}

template <class call_on>
dos::result name_lookup::on_name(const char* name, call_on call) {
    entry* e = entry_for(name);
    if (e == nullptr) return call(name);
    if (!e->missed) {
        dos::result r = call(name);
        if (r.error != dos::error_file_not_found) return r;
        e->missed = true;
        if (!listed_) {
            list_into(&input_, &output_);
        } else if (e->kind == match::one && e->name == name) {
            // The listing, made for the other name, still shows the exact
            // name that has just been missed: it is older than the miss (a
            // rename since, say).  This name is listed again; the other
            // keeps what it found.
            e->kind = match::none;
            e->name.clear();
            e->candidates.clear();
            list_into(e == &input_ ? e : nullptr, e == &output_ ? e : nullptr);
        }
        if (e->kind == match::none) return r;
        if (e->kind == match::one) e->used = e->name;
    }
    if (e->kind == match::several) return dos::failure(dos::error_ambiguous_name);
    return call(e->used.c_str());
}

dos::result name_lookup::get_attributes(const char* name) {
    return on_name(name, [this](const char* n) { return folder_.get_attributes(n); });
}

dos::result name_lookup::open(const char* name, dos::access mode) {
    return on_name(name, [this, mode](const char* n) { return folder_.open(n, mode); });
}

dos::result name_lookup::create(const char* name) {
    return on_name(name, [this](const char* n) { return folder_.create(n); });
}

dos::result name_lookup::remove(const char* name) {
    return on_name(name, [this](const char* n) { return folder_.remove(n); });
}

}  // namespace gpsum
