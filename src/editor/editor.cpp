/*
 * Prompts for scene objects and appends them to a field, and prints objects back as text. An add
 * command refuses a full field, fills the geometry of the slot at object_count, sets kind, asks
 * for the colours and raises object_count last; until then the listing, which stops at the count,
 * does not reach the slot. The prompts share one AnswerStream, so surplus numbers on one line
 * answer the next prompt.
 */
#include "editor/editor.h"

namespace {

// The members of a FieldObject are packed, so they are read into locals,
// filled there and stored back: a pointer into the record would be
// misaligned. A conversion that fails leaves its local, and so the field, as
// it was.
Vector ask_vector(const char* prompt, Vector v, AnswerStream& in) {
    console_print("%s", prompt);
    answer_read_doubles(in, &v.x, &v.y, &v.z);
    return v;
}

Rgb ask_rgb(const char* prompt, Rgb c, AnswerStream& in) {
    console_print("%s", prompt);
    answer_read_int16s(in, &c.red, &c.green, &c.blue);
    return c;
}

// Answers are taken by position, and the record stores reflectivity before diffusion, so this
// order follows the prompts and not the layout. Exchanging two calls would put pending numbers
// into the wrong triples.
void ask_colours(FieldObject& object, AnswerStream& in) {
    ask_diffusion(object, in);
    ask_reflectivity(object, in);
    ask_luminance(object, in);
}

// The field has exactly FIELD_CAPACITY slots: a further object has nowhere
// to go, so it is refused before anything is asked.
bool refuse_when_full(const Field& field) {
    // With 19 objects slot 19 is still free; with 20 none is left, and the callers return before
    // they form a reference past the array.
    if (field.object_count < FIELD_CAPACITY) return false;
    console_print("The field is full.\n");
    return true;
}

}  // namespace

void add_sphere(Field& field, AnswerStream& in) {
    if (refuse_when_full(field)) return;
    FieldObject& slot = field.slots[field.object_count];
    slot.sphere.center =
        ask_vector("Enter the center of the sphere (x, y, z)? ", slot.sphere.center, in);
    console_print("And it's radius? ");
    double radius = slot.sphere.radius;
    answer_read_double(in, radius);
    slot.sphere.radius = radius;
    // The kind is set even when the reads above failed: the answer abc still gives a sphere, with
    // the center and radius the slot held before.
    slot.kind = KIND_SPHERE;
    ask_colours(slot, in);
    ++field.object_count;
}

void add_plane(Field& field, AnswerStream& in) {
    if (refuse_when_full(field)) return;
    FieldObject& slot = field.slots[field.object_count];
    slot.plane.normal =
        ask_vector("Enter the normal of the plane (x, y, z)? ", slot.plane.normal, in);
    slot.plane.point = ask_vector("and a point in the plane (x, y, z)? ", slot.plane.point, in);
    slot.kind = KIND_PLANE;
    ask_colours(slot, in);
    ++field.object_count;
}

void ask_diffusion(FieldObject& object, AnswerStream& in) {
    object.diffusion = ask_rgb("Percent Diffusion (red, green, blue)? ", object.diffusion, in);
}

void ask_reflectivity(FieldObject& object, AnswerStream& in) {
    object.reflectivity =
        ask_rgb("Percent Reflectivity (red, green, blue)? ", object.reflectivity, in);
}

void ask_luminance(FieldObject& object, AnswerStream& in) {
    object.luminance = ask_rgb("Luminance (0..255) (red, green, blue)? ", object.luminance, in);
}

void list_field(const FieldObject* slots, int16_t object_count) {
    if (object_count == 0) console_print("No object defined.\n");
    for (int i = 0; i < object_count; ++i) list_object(slots[i]);
}

void list_object(const FieldObject& object) {
    switch (object.kind) {
        case KIND_NONE:
            // An object of kind 0 has no text of its own, just the empty line printed after the
            // switch.
            break;
        case KIND_SPHERE: {
            Vector c = object.sphere.center;
            double radius = object.sphere.radius;
            console_print("Sphere. Center(%lf, %lf, %lf).  Radius = %lf\n", c.x, c.y, c.z, radius);
            list_colours(object);
            break;
        }
        case KIND_PLANE: {
            Vector n = object.plane.normal;
            Vector p = object.plane.point;
            console_print("Plane. Normal(%lf, %lf, %lf)\n        Point(%lf, %lf, %lf)\n", n.x, n.y,
                          n.z, p.x, p.y, p.z);
            list_colours(object);
            break;
        }
        default:
            console_print("Unknown object type.\n");
            break;
    }
    console_print("\n");
}

void list_colours(const FieldObject& object) {
    Rgb d = object.diffusion;
    Rgb r = object.reflectivity;
    Rgb l = object.luminance;
    console_print("Diffusion %d%% Red, %d%% Green, %d%% Blue\n", d.red, d.green, d.blue);
    console_print("Reflectivity %d%% Red, %d%% Green, %d%% Blue\n", r.red, r.green, r.blue);
    // No percent sign here: luminance is an intensity, nominally 0 to 255, while the two triples
    // above are percentages.
    console_print("Luminance %d Red, %d Green, %d Blue\n", l.red, l.green, l.blue);
}
