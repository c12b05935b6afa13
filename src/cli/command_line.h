// The command line of a shell program, read by the C library's getopt_long
// with the conventions users know of GNU programs: -h and --help,
// --version, short options bundled (-qj4), a value after its short option
// or in the next word (-j4, -j 4), a long option's value after "=" or in
// the next word (--jobs=4, --jobs 4), any unique abbreviation of a long
// option (--scr for --screen), options among and after the names, "--"
// ending the options, and "-" alone a name. (With POSIXLY_CORRECT set in
// the environment the options end at the first name, as getopt_long has
// it.)
//
// The messages are the program's own: getopt_long prints nothing, and a
// line it does not take comes back with what was wrong, for the program to
// print before its usage line.
#pragma once

#include <string>
#include <vector>

// One option of a program's table. -h, --help and --version belong to
// every table and are not listed in it.
struct CommandLineOption {
    int id;                    // the program's own number for it, 0 or more
    const char* name;          // the long name, without "--"
    char letter = 0;           // the short form, 0 for none
    bool takes_value = false;  // a value is required
};

enum CommandLineStatus {
    COMMAND_LINE_OK,
    COMMAND_LINE_HELP,           // -h or --help
    COMMAND_LINE_VERSION,        // --version
    COMMAND_LINE_UNKNOWN,        // an option that is not in the table
    COMMAND_LINE_AMBIGUOUS,      // an abbreviation of more than one long option
    COMMAND_LINE_MISSING_VALUE,  // an option that takes a value, at the end of the line
    COMMAND_LINE_EXTRA_VALUE,    // --name=value for an option that takes none
};

// One option as it was given.
struct GivenOption {
    int id;
    std::string value;  // empty for an option that takes none
};

struct CommandLine {
    CommandLineStatus status = COMMAND_LINE_OK;
    std::vector<GivenOption> options;  // in the order given, up to the help, version or fault
    std::vector<std::string> names;    // the words that are no options, in order
    int option = -1;      // COMMAND_LINE_MISSING_VALUE, COMMAND_LINE_EXTRA_VALUE: whose value
    std::string message;  // a fault: "unknown option --size", to print after the program's name
};

// Reads args, the words after the program's name, by table. The first
// help, version or fault ends the reading: what follows it is not looked
// at. Sets getopt_long's state afresh, so any number of lines may be read
// one after another, but not from two threads at once.
CommandLine command_line_parse(const std::vector<std::string>& args,
                               const std::vector<CommandLineOption>& table);

// What a shell program says of its command line when it is not to run.
struct CommandLineTexts {
    const char* program;  // "fld2txt"
    const char* usage;    // "Usage: fld2txt ...\n"
    const char* help;     // after the usage for -h and --help; nullptr for none
    const char* version;  // the package's version: "fld2txt (iskal) VERSION"
};

// Answers a line that asks for the help or the version (on standard output,
// status 0) or holds a fault ("PROGRAM: fault" and the usage on standard
// error, status 2). A line to run (COMMAND_LINE_OK) gets nothing and -1.
int command_line_reply(const CommandLine& line, const CommandLineTexts& texts);
