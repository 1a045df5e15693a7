#include "jobs/file_digest.h"

#include "numfiles/file_names.h"
#include "platform/folder_policy.h"
#include "platform/sha256.h"
#include "report/text_forms.h"

namespace gpsum::cli {

namespace {

// The held file a name resolved to, in a folder of an archive.
const held_file* held_as(const held_folder& folder, const std::string& name) {
    for (const held_file& f : folder.files)
        if (f.name == name) return &f;
    return nullptr;
}

// The digest of one file in hex, "" when it is not there; false, with
// why, when it could not be read in full.
bool digest_file(const list_entry& entry, name_lookup& names, const char* wanted, std::string& digest,
                 std::string& problem) {
    digest.clear();
    dos::result attributes = names.get_attributes(wanted);
    std::string name = names.name_used(wanted);
    if (!attributes.ok()) {
        if (attributes.error == dos::error_file_not_found) return true;
        problem = file_error(name, attributes.error);
        return false;
    }
    if ((attributes.value & dos::attribute_directory) != 0) {
        problem = name + " is a directory";
        return false;
    }
    if (entry.held) {
        // An archive's entry: its bytes are held, or only their start and
        // the digest made of them all as they went by.
        const held_file* f = held_as(*entry.held, name);
        if (f != nullptr && !f->problem.empty()) {
            problem = "archive: " + f->problem;
            return false;
        }
        if (f != nullptr && !f->digest.empty()) {
            digest = f->digest;
            return true;
        }
        if (f != nullptr && static_cast<std::int64_t>(f->bytes.size()) != f->size) {
            problem = name + " is too large to digest in an archive";
            return false;
        }
    }
    dos::result opened = names.open(name.c_str(), dos::access::read_only);
    if (!opened.ok()) {
        problem = file_error(name, opened.error);
        return false;
    }
    auto handle = static_cast<std::int16_t>(opened.value);
    // A run writing the file holds it alone until its close.
    names.policy().lock_for_reading(handle);
    sha256 hash;
    char block[32 * 1024];
    for (;;) {
        dos::result got = names.read(handle, block, sizeof block);
        if (!got.ok()) {
            names.close(handle);
            problem = file_error(name, got.error);
            return false;
        }
        if (got.value <= 0) break;
        hash.add(block, static_cast<std::size_t>(got.value));
    }
    names.close(handle);
    digest = hash.hex();
    return true;
}

}  // namespace

void digest_folder(const list_entry& entry, name_lookup& names, folder_record& r) {
    r.digested = false;
    if (!digest_file(entry, names, input_name, r.input_digest, r.digest_problem)) return;
    // An izvads.txt the check read whole: the bytes it held against the
    // result are those digested, and the file is not opened again.
    if (r.found_known && static_cast<std::int64_t>(r.found.size()) == r.found_size) {
        sha256 hash;
        hash.add(r.found.data(), r.found.size());
        r.output_digest = hash.hex();
        r.digested = true;
        return;
    }
    r.digest_failed_on_output = !digest_file(entry, names, output_name, r.output_digest, r.digest_problem);
    r.digested = !r.digest_failed_on_output;
}

}  // namespace gpsum::cli
