#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The options every table has, besides the program's own.
constexpr int HELP = -2;
constexpr int VERSION = -3;

// getopt_long's number for a long option without a letter: past every
// char, so that none is taken for a letter.
constexpr int LONG_ONLY = 256;

struct Entry {
    int id;
    const char* name;
    char letter;
    bool takes_value;
    int val;  // what getopt_long returns for it
};

std::vector<Entry> entries_of(const std::vector<CommandLineOption>& table) {
    std::vector<Entry> entries;
    for (const CommandLineOption& o : table) {
        entries.push_back({o.id, o.name, o.letter, o.takes_value, 0});
    }
    entries.push_back({HELP, "help", 'h', false, 0});
    entries.push_back({VERSION, "version", 0, false, 0});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        e.val =
            e.letter != 0 ? static_cast<unsigned char>(e.letter) : LONG_ONLY + static_cast<int>(i);
    }
    return entries;
}

const Entry* entry_of_val(const std::vector<Entry>& entries, int val) {
    for (const Entry& e : entries) {
        if (e.val == val) return &e;
    }
    return nullptr;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// option is an id of the program's table; -1 for none of them.
CommandLine fault(CommandLineStatus status, const std::string& message, int option = -1) {
    CommandLine line;
    line.status = status;
    line.message = message;
    line.option = option < 0 ? -1 : option;
    return line;
}

// What a long option's word that getopt_long did not take names: one
// option with a value it takes none of, several, or none.
CommandLine long_fault(const std::vector<Entry>& entries, const std::string& word) {
    const std::size_t equals = word.find('=');
    const std::string given = word.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::vector<std::string> candidates;
    for (const Entry& e : entries) {
        if (std::strncmp(e.name, given.c_str(), given.size()) == 0) {
            candidates.push_back(std::string("--") + e.name);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() > 1) {
        return fault(COMMAND_LINE_AMBIGUOUS,
                     "ambiguous option " + word + " (could be " + listed(candidates) + ")");
    }
    return fault(COMMAND_LINE_UNKNOWN, "unknown option " + word);
}

// What getopt_long's ':' or '?' means. word is the last one it read: a
// long option's own, or the bundle of short ones in which optopt's letter
// sits.
CommandLine fault_of(const std::vector<Entry>& entries, int c, const std::string& word) {
    if (c == ':') {
        const Entry* e = entry_of_val(entries, optopt);
        const std::string shown =
            word.rfind("--", 0) == 0 ? std::string("--") + e->name : std::string("-") + e->letter;
        return fault(COMMAND_LINE_MISSING_VALUE, "option " + shown + " needs a value", e->id);
    }
    if (optopt == 0) return long_fault(entries, word);
    // An option of the table comes back so only when its long form was
    // given a value.
    const Entry* e = entry_of_val(entries, optopt);
    if (e != nullptr) {
        return fault(COMMAND_LINE_EXTRA_VALUE,
                     std::string("option --") + e->name + " takes no value", e->id);
    }
    return fault(COMMAND_LINE_UNKNOWN, std::string("unknown option -") + static_cast<char>(optopt));
}

}  // namespace

CommandLine command_line_parse(const std::vector<std::string>& args,
                               const std::vector<CommandLineOption>& table) {
    const std::vector<Entry> entries = entries_of(table);
    std::vector<option> longs;
    // A leading ':' has a missing value told apart from an unknown option.
    std::string letters = ":";
    for (const Entry& e : entries) {
        const int has_arg = e.takes_value ? required_argument : no_argument;
        longs.push_back({e.name, has_arg, nullptr, e.val});
        if (e.letter != 0) {
            letters += e.letter;
            if (e.takes_value) letters += ':';
        }
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the words, names after options, in place.
    std::vector<std::string> words = {"command"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    optind = 0;  // glibc's whole state afresh, the environment read again
    opterr = 0;  // the messages are the program's
    CommandLine line;
    for (;;) {
        const int c = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr);
        if (c == -1) break;
        if (c == ':' || c == '?') {
            CommandLine faulty = fault_of(entries, c, argv[optind - 1]);
            faulty.options = std::move(line.options);
            return faulty;
        }
        const Entry* e = entry_of_val(entries, c);
        if (e->id == HELP) {
            line.status = COMMAND_LINE_HELP;
            return line;
        }
        if (e->id == VERSION) {
            line.status = COMMAND_LINE_VERSION;
            return line;
        }
        line.options.push_back({e->id, optarg != nullptr ? optarg : ""});
    }
    for (int i = optind; i < argc; ++i) line.names.push_back(argv[i]);
    return line;
}

int command_line_reply(const CommandLine& line, const CommandLineTexts& texts) {
    switch (line.status) {
        case COMMAND_LINE_OK:
            return -1;
        case COMMAND_LINE_HELP:
            std::fputs(texts.usage, stdout);
            if (texts.help != nullptr) std::fputs(texts.help, stdout);
            return 0;
        case COMMAND_LINE_VERSION:
            std::printf("%s (iskal) %s\n", texts.program, texts.version);
            return 0;
        default:
            std::fprintf(stderr, "%s: %s\n", texts.program, line.message.c_str());
            std::fputs(texts.usage, stderr);
            return 2;
    }
}
