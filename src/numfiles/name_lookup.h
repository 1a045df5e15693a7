// The names of a folder's two files as DOS media leave them: the exact name
// when it exists, else the one entry equal to it ignoring ASCII case
// (IEVADS.TXT, Ievads.Txt).  This is the one place that rule is applied:
// every mode looks a folder's names up through a name_lookup stacked over
// the folder's file services.
#pragma once

#include "numfiles/file_names.h"
#include "platform/dos_files.h"

#include <span>
#include <string>

namespace gpsum {

// Equal but for the case of the letters A to Z; other bytes must match.
bool same_ignoring_ascii_case(const char* a, const char* b);

// File services that pass every call to the folder's own, with one change:
// when a call on input_name or output_name finds no entry of that exact
// name, the folder is listed (once for both names, and only then) and the
// call is made again on the entry that matches ignoring case; from then on
// that name stands for the entry.  A listing older than the miss, which
// still shows the exact name, is made again for that name alone.  When several entries match, the name is
// ambiguous: every call on it fails with dos::error_ambiguous_name, so that
// none of them is opened or created.  Other names pass as they are.
class name_lookup final : public dos::forwarding_files {
public:
    explicit name_lookup(dos::file_services& folder) : forwarding_files(folder) {
        input_.used = input_name;
        output_.used = output_name;
    }

    // Takes, as this folder's listing, the entries a read of it made
    // before found equal to input_name or output_name ignoring case: the
    // folder is then not listed again for a miss.  Before any call.
    void seed(std::span<const std::string> matches);

    // The entry a name stands for, in its own case: wanted itself until a
    // call on it found it missing and the listing gave another.
    std::string name_used(const char* wanted) const;
    // When wanted is ambiguous, every entry that matches it, blank-separated;
    // empty otherwise.
    std::string ambiguity(const char* wanted) const;

    dos::result get_attributes(const char* name) override;
    dos::result open(const char* name, dos::access mode) override;
    dos::result create(const char* name) override;
    dos::result remove(const char* name) override;

    enum class match { none, one, several };
    // What the listing found for one of the two names.
    struct entry {
        match kind = match::none;
        std::string name;        // the one to use
        std::string candidates;  // every match, blank-separated
        bool missed = false;     // a call found no entry of the exact name
        std::string used;        // the name calls are made on: name once missed
    };

private:
    entry* entry_for(const char* name);
    const entry* entry_for(const char* name) const;
    // Makes the call on the entry a name stands for.
    template <class call_on>
    dos::result on_name(const char* name, call_on call);
    // Lists the folder once, for the entries given (nullptr for none).
    void list_into(entry* input, entry* output);

    bool listed_ = false;
    entry input_;
    entry output_;
};

}  // namespace gpsum
