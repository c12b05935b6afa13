/*
 * Runs ask_file_name over a table of typed texts held in memory. Each case checks the printed
 * prompt and message, the verdict and the name, then reads one more word to see how much of the
 * input was consumed.
 */
#include "terminal/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileName, OneWordAsTyped) {
    // With its closing zero byte this fills all 80 bytes of name; one more character is refused.
    const std::string longest(FILE_NAME_SIZE - 1, 'n');
    const std::string too_long(FILE_NAME_SIZE, 'n');
    const struct {
        const char* name;
        std::string answers;
        bool accepted;
        // Compared only when the name is accepted.
        std::string file_name;
        std::string message;  // after the prompt
        std::string left;     // the next word still pending
    } cases[] = {
        {"a plain name", "scene.fld\n", true, "scene.fld", "", "<end>"},
        {"leading blanks and line ends are skipped", " \n\n\t dir/../Scene.FLD\n", true,
         "dir/../Scene.FLD", "", "<end>"},
        {"a blank ends the name", "two words\n", true, "two", "", "words"},
        {"what a number read left pending", "abc 1 2 3", true, "abc", "", "1"},
        {"79 characters", longest + " next", true, longest, "", "next"},
        {"80 characters are refused, the whole word consumed", too_long + " next", false, "",
         "File name too long: at most 79 characters.\n", "next"},
        {"a much longer word", std::string(5000, 'x') + "\nnext", false, "",
         "File name too long: at most 79 characters.\n", "next"},
        {"end of input", "  \n", true, "", "", "<end>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerStream in = answer_stream_from_text(c.answers);
        char name[FILE_NAME_SIZE];
        testing::internal::CaptureStdout();
        bool accepted = ask_file_name(name, in);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Filename? " + c.message);
        EXPECT_EQ(accepted, c.accepted);
        if (accepted) {
            EXPECT_EQ(std::string(name), c.file_name);
        }
        // answer_read_word leaves its word unchanged when it fails, so the marker survives only if
        // nothing is pending. After the refused 80 characters it must read "next", not a remainder
        // of the long word.
        std::string left = "<end>";
        answer_read_word(in, left);
        EXPECT_EQ(left, c.left);
    }
}

}  // namespace
