/*
 * Cuts the bytes at each separator, keeping the pieces make_entry accepts.
 */
#include "list_split.h"

#include <cstdint>

namespace gpsum_fuzz {

std::vector<gpsum::cli::list_entry> split_list(const std::string& bytes, bool null_separated) {
    std::vector<gpsum::cli::list_entry> entries;
    char separator = null_separated ? '\0' : '\n';
    std::uint64_t number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find(separator, start);
        // The last piece may lack a separator.
        if (stop == std::string::npos) stop = bytes.size();
        gpsum::cli::list_entry e;
        // Skipped pieces count too: in "a\n\nb" split at line feeds, b gets number 3.
        if (gpsum::cli::make_entry(bytes.data() + start, stop - start, null_separated, ++number, e))
            entries.push_back(std::move(e));
        start = stop + 1;
    }
    return entries;
}

}  // namespace gpsum_fuzz
