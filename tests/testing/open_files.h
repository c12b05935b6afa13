// What a process holds open, as /proc shows it: for the tests and the
// benchmark that wait until a program has closed its data file.
#pragma once

#include <sys/types.h>

#include <string>

// Whether one of process pid's descriptors is the file at path, the path
// taken with its links resolved. False when there is no such file.
bool holds_open(pid_t pid, const std::string& path);
