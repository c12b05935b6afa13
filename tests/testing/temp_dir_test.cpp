// The temporary directories of the tests: where they are made, and that
// removing one takes only what is inside it.
#include "testing/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "testing/byte_file.h"

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for the life of a scope.
struct ScopedTmpdir {
    // Empty when TMPDIR was not set, which the destructor restores by unsetting it; a variable set
    // to an empty string is put back as such.
    std::optional<std::string> saved;
    explicit ScopedTmpdir(const std::string& value) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv gave.
        if (const char* old = getenv("TMPDIR")) saved = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (saved) {
            setenv("TMPDIR", saved->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
};

TEST(TempDir, AFreshEmptyDirectoryUnderTmpdirGoneAtTheEnd) {
    const TempDir outer;
    std::string made;
    {
        // The trailing slash is there for temp_root to strip before the constructor adds its own.
        ScopedTmpdir tmpdir(outer.path() + "/");
        const TempDir dir("iskal-made-");
        made = dir.path();
        EXPECT_EQ(fs::path(made).parent_path(), fs::path(outer.path()));
        EXPECT_EQ(fs::path(made).filename().string().rfind("iskal-made-", 0), 0u) << made;
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_TRUE(fs::is_empty(made));
        EXPECT_EQ(dir.file("a"), made + "/a");
        write_text(dir.file("a"), "a");
        // Nested content, since removing a directory that holds others takes a recursive removal.
        fs::create_directories(dir.file("b/c"));
        write_text(dir.file("b/c/d"), "d");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_directory(outer.path()));
}

TEST(TempDir, ADirectoryThatCannotBeMadeIsAnError) {
    const TempDir outer;
    // mkdtemp makes only the last part of a path, so a parent that does not exist makes it fail.
    ScopedTmpdir tmpdir(outer.file("missing"));
    EXPECT_THROW(TempDir(), std::system_error);
    // Nothing was made on the way to the failure, not even the missing parent.
    EXPECT_TRUE(fs::is_empty(outer.path()));
}

TEST(TempDir, LinksOutOfItAreRemovedAndNotFollowed) {
    const TempDir outside;
    write_text(outside.file("keep"), "keep");
    fs::create_directory(outside.file("folder"));
    write_text(outside.file("folder/keep"), "keep");
    std::string made;
    {
        const TempDir dir;
        made = dir.path();
        fs::create_symlink(outside.file("keep"), dir.file("file-link"));
        fs::create_directory_symlink(outside.file("folder"), dir.file("folder-link"));
        // The widest of the three links: following it would take both "keep" files at once.
        fs::create_directory_symlink(outside.path(), dir.file("outside-link"));
    }
    // symlink_status looks at the name itself, so even a dangling link left there would count as
    // existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    EXPECT_TRUE(fs::exists(outside.file("keep")));
    EXPECT_TRUE(fs::exists(outside.file("folder/keep")));
}

TEST(TempDir, AMovedFromDirectoryRemovesNothing) {
    std::string made;
    {
        TempDir first;
        made = first.path();
        {
            // The directory goes when second ends, while first is still in scope; first's
            // destructor then finds an empty path and returns.
            const TempDir second(std::move(first));
            EXPECT_EQ(second.path(), made);
            EXPECT_EQ(first.path(), "");
        }
        EXPECT_FALSE(fs::exists(made));
    }
    EXPECT_FALSE(fs::exists(made));
}

// A child forked by a test shares the parent's objects; when it destroys
// its copy, the parent's directory stays.
TEST(TempDir, OnlyTheProcessThatMadeItRemovesIt) {
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The move hands the copy the parent's process id, which differs from the child's getpid(), so
    // its destructor returns early. The inner braces make that destructor run before _exit, which
    // unwinds nothing.
    if (pid == 0) {
        { const TempDir copy(std::move(dir)); }
        // Leaves at once, so that the child neither goes on with the remaining tests nor runs the
        // parent's exit handlers.
        _exit(0);
    }
    int status = 0;
    // Waiting first makes sure that the child's destructor has run by the time the directory is
    // looked at.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

}  // namespace
