// The inputs the library's tests put through gpsum_compute and the gpsum
// command alike: every folder of examples/ and a table of texts that reach
// each branch of the run, each stop and each odd reading.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace gpsum_test {

struct corpus_input {
    std::string name;
    std::optional<std::string> bytes;  // nullopt: no ievads.txt
};

inline std::vector<corpus_input> library_corpus() {
    // clang-format off
    std::vector<corpus_input> inputs = {
        {"the road", "3 5 2 4 8"},
        {"ratio 1.5", "3 5 2 3 4.5"},
        {"ratio exactly 1", "3 7 5 5 5"},
        {"no members", "0 5"},
        {"nothing to sum", "0 0"},
        {"one member", "1 3 2"},
        {"powers of 3", "3 20 1 3 9"},
        {"powers of 1.1", "2 10 1 1.1"},
        {"members missing", "4 6 2 4"},
        {"line ends and tabs", "3\r\n5\r\n2\t4\r\n8\r\n"},
        {"a denormal single", "2 140 -2 -1"},
        {"counts above 32767", "40000 40000 2"},
        {"negative counts", "-3 -5 2 4"},
        {"Ctrl-Z ends the data", std::string("3 5 2 4\x1a 8")},
        {"no input", std::nullopt},
        {"empty input", ""},
        {"max 10^30", "2 1e30 -1 -0.9999999"},
        {"ir 10^20, a short file", "1e20 5 -2 -1"},
        {"overflow in the powers", "2 1e30 1 1.0000001"},
        {"smallest member 0", "3 5 0 1 2"},
        {"0 / 0", "2 5 0 0"},
        {"quotient beyond range", "1 3 1e-4930"},
        {"power store at 2^128", "3 128 1 2 4"},
        {"4933 nines", "1 3 " + std::string(4933, '9')},
        {"a non-number member", "3 5 2 x 8"},
        {"a long text", "3 5 2 4 8 " + std::string(100000, ' ') + "1"},
        {"bytes above 127", "3 5 2 \xff\xfe 8"},
    };
    // clang-format on
    for (const auto& entry : std::filesystem::directory_iterator(GPSUM_EXAMPLES_DIR)) {
        std::filesystem::path input = entry.path() / "ievads.txt";
        if (entry.is_directory() && std::filesystem::exists(input))
            inputs.push_back({"example " + entry.path().filename().string(), read_file(input.string())});
    }
    return inputs;
}

}  // namespace gpsum_test
