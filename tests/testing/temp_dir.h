// A fresh empty directory for one test or benchmark run, removed with
// everything in it when its owner goes out of scope.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TempDir {
  public:
    // Made by mkdtemp under $TMPDIR (/tmp when that is unset or empty), its
    // name the prefix and six random characters. Throws std::system_error
    // when no directory can be made: there is never a fallback to a shared
    // directory, since the destructor removes what path() names.
    explicit TempDir(const std::string& prefix = "iskal-test-");

    // Removes the directory and what is in it, without following a link out
    // of it. Only the process that made the directory removes it, so a forked
    // child that unwinds its stack leaves its parent's directory alone.
    ~TempDir();

    // Ownership moves; a moved-from TempDir names and removes nothing.
    TempDir(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir& operator=(TempDir&&) = delete;

    const std::string& path() const { return path_; }

    // path() + "/" + name.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
    pid_t owner_ = -1;
};

// The names in a folder, sorted: to see that nothing (no temporary) was
// left beside what a test expects.
std::vector<std::string> names_in(const std::string& folder);
