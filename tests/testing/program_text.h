// Texts the programs print, as the tests expect them: on standard output,
// or as a terminal receives them (crlf).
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

// The tracer's start: its banner, the notice after it, and the display
// question that both programs ask (its answer's line end follows).
inline const std::string TRACER_BANNER_FIRST_LINE =
    "ISKAL - a ray tracer.  Version 0.60   Released January 14, 1988\n";
inline const std::string COPROCESSOR_NOTICE = "This version requires a math coprocessor.\n";

inline const std::string DISPLAY_QUESTION =
    "This version requires an Enhanced Graphics Adapter. If you do not\n"
    "have and EGA adapter do NOT run this program.\n"
    "Do you have an EGA adapter? ";

// After a yes, when the kit does not answer its check.
inline const std::string KIT_MISSING =
    "MetaWindows not installed.\n"
    "You must load the MetaWindows run-time module before running this program.\n";

// The viewer's banner, and its usage line after one line of notice and an
// empty line.
inline const std::string VIEWER_BANNER_FIRST_LINE =
    "SHOWISKAL - show ISKAL data files.  Version 0.60   Released January 14, 1988\n";
inline const std::string VIEWER_USAGE = "Usage: SHOWISKAL filename\n";

inline const std::string MENU =
    "S - Add a sphere to field       R - Read a field from disk\n"
    "P - Add a plane to the field    W - Write this field to disk\n"
    "D - Draw the field              L - List the field\n"
    "X - Exit this program\n";

// The status line and the menu before a command key, without the ">" that
// asks for it.
inline std::string status_and_menu(int objects) {
    return std::to_string(objects) + " objects in field, room for " + std::to_string(20 - objects) +
           " more.\n" + MENU;
}

// The status line, the menu and the ">" before a command key.
inline std::string command_prompt(int objects) { return status_and_menu(objects) + ">"; }

// One turn of the command loop on standard output when that is not the
// terminal: the ">" goes to the terminal, the key is never shown, and the
// line end follows it.
inline std::string output_turn(int objects) { return status_and_menu(objects) + "\n"; }

// The prompts of S and P, all five of each, with no answer echoed.
inline const std::string SPHERE_PROMPTS =
    "Enter the center of the sphere (x, y, z)? "
    "And it's radius? "
    "Percent Diffusion (red, green, blue)? "
    "Percent Reflectivity (red, green, blue)? "
    "Luminance (0..255) (red, green, blue)? ";
inline const std::string PLANE_PROMPTS =
    "Enter the normal of the plane (x, y, z)? "
    "and a point in the plane (x, y, z)? "
    "Percent Diffusion (red, green, blue)? "
    "Percent Reflectivity (red, green, blue)? "
    "Luminance (0..255) (red, green, blue)? ";

// The Draw command's question, and after a yes the prompt for the file.
inline const std::string DRAW_QUESTION = "Do you want to create a data file for this image? ";
inline const std::string DATA_FILE_PROMPT = "Name of the data file? ";
