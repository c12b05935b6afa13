// Object entry and listing: the commands S, P and L.
//
// A new object is written field by field straight into the free slot
// slots[object_count], which is not cleared first, and object_count is
// raised after the last prompt. Answers are read as the console reads them:
// a read that meets text that is not a number leaves that field and the
// later ones of the same prompt as the slot held them, and the object is
// appended all the same. No answer is tested against any range.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "terminal/console.h"

// Prompts for one sphere and appends it. On a full field it prints that the
// field is full, asks nothing and reads nothing.
void add_sphere(Field& field, AnswerStream& in = standard_answers());

// Prompts for one plane and appends it; a full field as for add_sphere.
void add_plane(Field& field, AnswerStream& in = standard_answers());

// Prompt for and read one colour triple of object.
void ask_diffusion(FieldObject& object, AnswerStream& in = standard_answers());
void ask_reflectivity(FieldObject& object, AnswerStream& in = standard_answers());
void ask_luminance(FieldObject& object, AnswerStream& in = standard_answers());

// Prints slots[0] to slots[object_count - 1] in field order, or a line
// saying there are none.
void list_field(const FieldObject* slots, int16_t object_count);

// Prints one object, ending with an empty line.
void list_object(const FieldObject& object);

// Prints the diffusion, reflectivity and luminance lines of object.
void list_colours(const FieldObject& object);
