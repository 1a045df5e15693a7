// The command-line parser and the folder-list reader over arbitrary bytes.
// The first byte chooses the separator; the rest is split at NUL into the
// words of a command line, and is also read back as a folder list, which
// must give exactly the entries that a plain split gives.
#include "harness.h"
#include "list_split.h"

#include "discovery/folder_list.h"
#include "cli/options.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool null_separated = (data[0] & 1) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> words = {"gpsum"};
    for (gpsum::cli::list_entry& e : gpsum_fuzz::split_list(bytes, true))
        if (e.problem.empty()) words.push_back(std::move(e.folder));
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    gpsum::cli::parsed p = gpsum::cli::parse_options(static_cast<int>(argv.size()), argv.data());
    if (p.ok != p.error.empty()) gpsum_fuzz::violated("a parse is neither ok nor an error");
    if (p.ok && p.opts.what == gpsum::cli::mode::explain && p.opts.folders.size() > 1)
        gpsum_fuzz::violated("explain accepted two folders");
    if (p.ok && p.opts.jobs > 1024) gpsum_fuzz::violated("too many jobs accepted");

    static std::string list_name;
    if (list_name.empty()) {
        char pattern[] = "/tmp/gpsum-list-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd < 0) gpsum_fuzz::violated("no list file");
        ::close(fd);
        list_name = pattern;
    }
    if (FILE* f = std::fopen(list_name.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    gpsum::cli::folder_list list({}, list_name, null_separated);
    if (!list.open()) gpsum_fuzz::violated("the list did not open");
    std::vector<gpsum::cli::list_entry> read;
    gpsum::cli::list_entry entry;
    while (list.next(entry)) read.push_back(entry);
    if (read != gpsum_fuzz::split_list(bytes, null_separated)) gpsum_fuzz::violated("the list reads differently");
    return 0;
}
