/*
 * Makes uniquely named directories and ties their removal to one object in one process: the
 * constructor records path and process id, and the destructor acts only when the path is not empty
 * and the id is its own. A move carries both over and empties the source.
 */
#include "testing/temp_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace {

std::string temp_root() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string root = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

}  // namespace

TempDir::TempDir(const std::string& prefix) {
    const std::string pattern = temp_root() + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = name.data();
    owner_ = getpid();
}

TempDir::~TempDir() {
    if (path_.empty() || getpid() != owner_) return;
    // remove_all takes a link for itself and never what it points to.
    std::error_code ignored;
    // The overload with an error code, since a throw from a destructor would end the program.
    std::filesystem::remove_all(path_, ignored);
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)), owner_(other.owner_) {
    other.path_.clear();
    other.owner_ = -1;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}
