#include "terminal/file_name.h"

#include <cstring>
#include <string>

bool read_file_name(char (&name)[FILE_NAME_SIZE], AnswerStream& in) {
    name[0] = '\0';
    std::string word;
    if (!answer_read_word(in, word)) return true;
    if (word.size() >= FILE_NAME_SIZE) {
        // Cutting the name short would open some other file than the one
        // typed, so it is not used at all.
        console_print("File name too long: at most %d characters.\n", FILE_NAME_SIZE - 1);
        return false;
    }
    std::memcpy(name, word.data(), word.size());
    name[word.size()] = '\0';
    return true;
}

bool ask_file_name(char (&name)[FILE_NAME_SIZE], AnswerStream& in) {
    console_print("Filename? ");
    return read_file_name(name, in);
}
