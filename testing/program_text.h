// Texts the programs print, as a terminal receives them.
#pragma once

#include <string>

// Line ends as the terminal's output processing sends them: "\n" becomes "\r\n".
inline std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline const std::string TRACER_BANNER_FIRST_LINE =
    "ISKAL - a ray tracer.  Version 0.60   Released January 14, 1988\n";

inline const std::string DISPLAY_QUESTION =
    "This version requires an Enhanced Graphics Adapter. If you do not\n"
    "have and EGA adapter do NOT run this program.\n"
    "Do you have an EGA adapter? ";

inline const std::string MENU =
    "S - Add a sphere to field       R - Read a field from disk\n"
    "P - Add a plane to the field    W - Write this field to disk\n"
    "D - Draw the field              L - List the field\n"
    "X - Exit this program\n";

// The status line and the menu before a command key.
inline std::string command_prompt(int objects) {
    return std::to_string(objects) + " objects in field, room for " + std::to_string(20 - objects) +
           " more.\n" + MENU + ">";
}
