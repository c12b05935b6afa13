// Device nodes for the tests, made in their own directories: a test run as
// root must not write to the machine's.
#pragma once

#include <string>

#include "testing/temp_dir.h"

// A device that takes every open and write and fails every flush with
// ENOSPC: a node with the numbers of /dev/full (1, 7), made in dir as
// "full". Where no such node can be made or opened there (the test is not
// root, or the folder allows no devices), the machine's /dev/full, which
// such a test cannot harm.
std::string full_device(const TempDir& dir);

// A device that takes every write and keeps nothing: a node with the
// numbers of /dev/null (1, 3), made in dir as "null"; where none can be
// made, the machine's /dev/null, as for full_device.
std::string null_device(const TempDir& dir);
