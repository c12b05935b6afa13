// The scene text: a field written as plain text, one object to a line, for
// an editor, version control and a review of its diffs.
//
//   # the floor, and a white ball on it
//   plane normal 0 1 0 point 0 -1100 0 diffusion 90 90 90
//   sphere center -200 -450 -600 radius 650 diffusion 100 100 100
//
// An object is a keyword, sphere or plane, and then its named values in any
// order, each name at most once: a sphere's center (three numbers) and
// radius, a plane's normal and point (three numbers each), and for both the
// colour triples diffusion, reflectivity and luminance (three integers
// each, -32768 to 32767). The geometry must be given; a colour triple left
// out is 0 0 0. A sphere may carry "unused" and 32 hexadecimal digits: the
// 16 bytes of its record that no sphere reads, zero when left out. A record
// of any other kind is "raw" and its 68 bytes in hexadecimal, in file
// order. "#" starts a comment that runs to the end of the line; a line
// that ends in "\" goes on in the next one; blank lines are nothing.
//
// Printing and reading are exact inverses on whole records: the text that
// print_scene_text makes of any records reads back to the very same 68
// bytes of each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "field/field.h"

enum SceneTextStatus {
    SCENE_TEXT_OK,
    SCENE_TEXT_BAD,  // the text is no scene text: line, column and message say where and why
};

// Where an object begins in its text: the line and column of its keyword.
struct ScenePlace {
    int line;    // from 1
    int column;  // in bytes, from 1
};

// What parse_scene_text made of a text.
struct SceneText {
    SceneTextStatus status = SCENE_TEXT_OK;
    std::vector<FieldObject> objects;  // in the text's order; with SCENE_TEXT_BAD, none
    std::vector<ScenePlace> places;    // where each of objects begins, in the same order
    int line = 0;                      // the first fault's line, from 1
    int column = 0;                    // and its column, in bytes from 1
    std::string message;               // what was expected there, for "FILE:LINE:COLUMN: "
};

// Reads a whole scene text, any bytes at all; it stops at the first fault.
// No limit of the field applies: a text may hold any number of objects.
SceneText parse_scene_text(std::string_view text);

// One object as its line (continued where it is long), ending in "\n".
std::string print_scene_object(const FieldObject& object);

// The objects, one after another.
std::string print_scene_text(const FieldObject* objects, std::size_t count);
