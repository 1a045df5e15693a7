// A fresh directory under the system's temporary folder, removed with all
// it holds when the object goes.
#pragma once

#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace gpsum_test {

class temp_dir {
public:
    temp_dir() {
        // A random name, made until one is new.
        static std::mt19937_64 names{std::random_device{}()};
        // create_directory returns false for a folder that is already there, which leads to
        // another name; other errors throw and end the loop.
        for (;;) {
            path_ = std::filesystem::temp_directory_path() / ("gpsum-" + std::to_string(names()));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    // The owner's rights are put back first, since a test may have taken them from the folder and
    // removal needs them. Errors are dropped because a destructor must not throw.
    ~temp_dir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Binary mode keeps line ends as given on Windows.
inline void write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace gpsum_test
