// A small filesystem of a test's own, to be filled up: a tmpfs mounted on a
// folder of the test's TempDir, seen only by a child that has a mount
// namespace of its own, so that the mount goes with the child whatever
// becomes of it and never stays behind in /tmp.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "testing/no_terminal.h"

// The exit status of a child that could not mount: the test is to be
// skipped (not root, or the machine allows no new mount namespace).
inline constexpr int NO_SMALL_FILESYSTEM = 77;

// Runs fn in a child without a terminal (testing/no_terminal.h) in which
// folder, an empty folder that must exist, is the root of a tmpfs of size
// bytes (a multiple of the page size). What fn returns is the child's exit
// status; what it prints is the run's output.
ChildRun in_small_filesystem(const std::string& folder, std::size_t size,
                             const std::function<int()>& fn);

// Fills the filesystem that holds folder with a file "filler" in it, until
// no byte more fits. False when the filling failed for any other reason.
bool fill_filesystem(const std::string& folder);
