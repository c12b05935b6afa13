// Runs a program, or a function of the caller, as it runs with no terminal
// at all: in a child that leads a session of its own (so it has no
// controlling terminal), its standard input /dev/null, and its standard
// output and error captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ChildRun {
    int status = -1;  // the wait status; -1 when no child could be started
    std::string out;  // what it wrote on standard output
    std::string err;  // and on standard error
};

// Runs fn in such a child; what it returns is the child's exit status.
ChildRun in_child_without_terminal(const std::function<int()>& fn);

// Runs a program so; argv[0] is its path. It exits with 127 when it cannot
// be started. With stdin_file, standard input is that file instead (126
// when it cannot be opened).
ChildRun run_without_terminal(const std::vector<std::string>& argv,
                              const std::string& stdin_file = "");

// What a program run so did, as a program's test looks at it.
struct ProgramOutcome {
    int status = -1;  // the exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs program with args after it, as run_without_terminal does.
ProgramOutcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stdin_file = "");
