/*
 * Gives each TempDir object a directory of its own under /tmp, which goes with its contents when
 * the object ends. The free functions take full paths, such as those that path() builds without
 * creating anything.
 */
#ifndef KAVEL_TESTS_SYSTEM_TEMP_DIR_H
#define KAVEL_TESTS_SYSTEM_TEMP_DIR_H

// A fresh directory for one test, removed with everything in it afterwards, and whole-file helpers.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char name[] = "/tmp/kavel-test-XXXXXX";
        if (::mkdtemp(name) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        dir_ = name;
    }
    ~TempDir() { std::filesystem::remove_all(dir_); }
    TempDir(TempDir const &) = delete;
    TempDir &operator=(TempDir const &) = delete;

    std::string const &dir() const { return dir_; }
    std::string path(std::string const &name) const { return dir_ + "/" + name; }
    bool empty() const { return std::filesystem::is_empty(dir_); }

private:
    std::string dir_;
};

inline std::string readFile(std::string const &path) {
    // Sized up front because read fills existing characters; file_size throws if the file is
    // missing.
    std::string contents(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary)
        .read(contents.data(), static_cast<std::streamsize>(contents.size()));
    return contents;
}

inline void writeFile(std::string const &path, std::string const &contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

#endif
