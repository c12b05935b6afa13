// A program killed at every point of an operation in turn: for tests that
// what is on the disk stays whole however the program ends.
#pragma once

#include <functional>

// Runs fn in a child, traced, and kills it (SIGKILL) at its n-th stop at a
// system call, entering or leaving one: for n = 1, 2, ... until a run of fn
// ends without being killed. After each killed run, after(n) looks at what
// it left (and may set things up again for the next run). Returns how many
// runs were killed, or -1 when the child cannot be traced here.
int kill_at_each_system_call(const std::function<void()>& fn,
                             const std::function<void(int)>& after);
