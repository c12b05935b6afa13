// Scene texts with a fault, named after it, each with where the fault is
// and what the reader says about it: the table of the scene text's unit
// test and of txt2fld's, which shows the same as "FILE:LINE:COLUMN: ".
#pragma once

#include <string>
#include <vector>

struct BadSceneText {
    // Used as the trace of a failing test, so it should tell the row apart from the others.
    const char* fault;
    // The complete input, line ends included. Being a std::string, it can be put together from
    // parts: the overlong raw record is "raw ", 136 zeros for 68 bytes, and " 00", which puts the
    // surplus word at column 4 + 136 + 2 = 142.
    std::string text;
    int line;
    // Counted from 1, at the first character of the word at fault. Where numbers are missing at
    // the end, it is the name that wanted them: "sphere center 1 2" gives 8. Where a required name
    // is missing, it is the object's keyword. A byte-order mark is not counted, but indentation
    // is.
    int column;
    // Has neither the file and position before it nor a line end after it; the test adds those. A
    // word is quoted in it with its own quotes and control bytes escaped, and one of 50 letters is
    // cut to 40 and "...".
    std::string message;
};

// Inline, so that several test sources can include the header and still share one table. A new row
// needs a text that yields exactly one message, since txt2fld's test compares all of standard
// error with it.
inline const std::vector<BadSceneText>& bad_scene_texts() {
    // Filled at the first call. Some literals are split after a hexadecimal escape because such an
    // escape takes in all hexadecimal digits that follow: joined, "\x92" and "200" would be read
    // as one oversized escape. The byte-order mark needs no split, as "s" is no such digit. The
    // numbers sit just past their limits: 32768 and -32769 for 16 bits, 1e400 and 1e-400 outside
    // what a double can hold, and 3ff0000000000000, which is the bits of 1.0 and so no NaN.
    static const std::vector<BadSceneText> texts = {
        // The keyword.
        {"misspelt keyword", "sphre center 0 0 0 radius 1\n", 1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found \"sphre\""},
        {"numbers without a keyword", "0 1 0\n", 1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found \"0\""},
        {"a keyword in capitals", "Sphere center 0 0 0 radius 1\n", 1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found \"Sphere\""},
        // Names.
        {"a plane's name in a sphere", "sphere center 0 0 0 radius 1 normal 0 1 0\n", 1, 30,
         "expected a name of a sphere's values (center, radius, diffusion, reflectivity, "
         "luminance, unused), found \"normal\""},
        {"a sphere's name in a plane", "plane normal 0 1 0 point 0 0 0 radius 1\n", 1, 32,
         "expected a name of a plane's values (normal, point, diffusion, reflectivity, "
         "luminance), found \"radius\""},
        {"a name given twice", "sphere center 0 0 0 radius 1 radius 2\n", 1, 30,
         "\"radius\" is given twice"},
        {"a colour triple given twice",
         "sphere center 0 0 0 radius 1 reflectivity 90 90 90 reflectivity 0 0 0\n", 1, 52,
         "\"reflectivity\" is given twice"},
        {"no radius", "sphere center 0 0 0\n", 1, 1, "a sphere needs \"radius\""},
        {"no center", "sphere radius 5\n", 1, 1, "a sphere needs \"center\""},
        {"no normal", "plane point 0 0 0\n", 1, 1, "a plane needs \"normal\""},
        {"no point, in the second object", "sphere center 0 0 0 radius 1\nplane normal 0 1 0\n", 2,
         1, "a plane needs \"point\""},
        // Numbers.
        {"two numbers at the end", "sphere center 1 2\n", 1, 8,
         "expected three numbers after \"center\""},
        {"two numbers and a name", "sphere center 1 2 radius 3\n", 1, 19,
         "expected three numbers after \"center\", found \"radius\""},
        {"numbers parted by commas, as the dialogue's prompts show them",
         "sphere center 1, 2, 3 radius 1\n", 1, 15,
         "expected three numbers after \"center\", found \"1,\""},
        {"a number in hexadecimal", "sphere center 0x10 0 0 radius 1\n", 1, 15,
         "expected three numbers after \"center\", found \"0x10\""},
        {"four numbers", "sphere center 1 2 3 4 radius 5\n", 1, 21,
         "\"center\" takes three numbers, and \"4\" is one too many"},
        {"no number", "sphere center 0 0 0 radius x\n", 1, 28,
         "expected a number after \"radius\", found \"x\""},
        {"a double too large", "sphere center 0 0 0 radius 1e400\n", 1, 28,
         "\"1e400\" is beyond the range of a double"},
        {"a double too small to be other than zero", "sphere center 0 0 1e-400 radius 1\n", 1, 19,
         "\"1e-400\" is beyond the range of a double"},
        {"the bits of no NaN", "sphere center 0 0 0 radius nan:3ff0000000000000\n", 1, 28,
         "expected a number after \"radius\", found \"nan:3ff0000000000000\""},
        {"a typographic minus",
         "sphere center \xe2\x88\x92"
         "200 0 0 radius 1\n",
         1, 15,
         "expected three numbers after \"center\", found \"\xe2\x88\x92"
         "200\""},
        {"a fraction in a colour", "sphere center 0 0 0 radius 1 diffusion 100.5 0 0\n", 1, 40,
         "expected three integers from -32768 to 32767 after \"diffusion\", found \"100.5\""},
        {"a colour beyond 16 bits", "sphere center 0 0 0 radius 1 luminance 0 32768 0\n", 1, 42,
         "expected three integers from -32768 to 32767 after \"luminance\", found \"32768\""},
        {"a colour below 16 bits", "plane normal 0 1 0 point 0 0 0 diffusion 0 0 -32769\n", 1, 46,
         "expected three integers from -32768 to 32767 after \"diffusion\", found \"-32769\""},
        {"two channels at the end", "sphere center 0 0 0 radius 1 diffusion 1 2\n", 1, 30,
         "expected three integers from -32768 to 32767 after \"diffusion\""},
        {"too few unused bytes", "sphere center 0 0 0 radius 1 unused 00ff\n", 1, 37,
         "expected 32 hexadecimal digits after \"unused\", found \"00ff\""},
        // Raw records.
        {"a raw record cut short", "raw 0300\n", 1, 1,
         "expected 68 bytes in hexadecimal after \"raw\", found only 2"},
        {"no hexadecimal in a raw record", "raw 03 xx\n", 1, 8,
         "expected 68 bytes in hexadecimal after \"raw\", found \"xx\""},
        {"a raw record too long", "raw " + std::string(136, '0') + " 00\n", 1, 142,
         "\"raw\" takes 68 bytes, and \"00\" goes past them"},
        // Lines.
        {"a continuation inside a line", "sphere center 0 0 0 \\ radius 1\n", 1, 21,
         "a \"\\\" continues a line only at its end"},
        {"after comments and a blank line", "# a comment\n\nsphere center 0 0 0 radius -\n", 3, 28,
         "expected a number after \"radius\", found \"-\""},
        {"on the continued line", "sphere center 0 0 0 \\\n    radius\n", 2, 5,
         "expected a number after \"radius\""},
        // What a message shows of a word.
        {"a control character (CSI of eight bits, in UTF-8)",
         "sphere\xc2\x9b"
         "31m center\n",
         1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found "
         "\"sphere\\xc2\\x9b31m\""},
        {"quotes", "sphere center 0 0 0 radius \"1\"\n", 1, 28,
         "expected a number after \"radius\", found \"\\\"1\\\"\""},
        {"a long word", std::string(50, 'a') + "\n", 1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found \"" +
             std::string(40, 'a') + "...\""},
        // A byte-order mark is skipped; columns count after it.
        {"a byte-order mark before a fault", "\xEF\xBB\xBFsphre center 0 0 0 radius 1\n", 1, 1,
         "expected \"sphere\" or \"plane\" at the start of an object, found \"sphre\""},
        // Lines that end in CR alone are one line, which is named.
        {"lines that end in CR alone", "sphere center 0 0 0 radius 1\rplane normal 0 1 0\r", 1, 30,
         "expected a name of a sphere's values (center, radius, diffusion, reflectivity, "
         "luminance, unused), found \"plane\" (the lines end in CR alone, which ends no line: "
         "end them in LF)"},
    };
    // The table lives until the program ends, so callers may keep the reference or loop over it
    // directly.
    return texts;
}
