// What a scene that reads without a fault may still hold in vain: an
// object that no ray from the eye meets, a sphere of radius 0 or a plane
// of no normal, no lamp at all, and light that wraps round the 16 bits of
// a colour. The tracer traces such a scene as it stands; these are words
// for its writer, given by the programs that read scenes (txt2fld,
// iskalrender, a live view) and printed by them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "field/field.h"
#include "scene_text/scene_text.h"

enum SceneWarningKind {
    SCENE_WARNING_OUT_OF_VIEW,  // no primary ray meets the object within the path limit
    SCENE_WARNING_CUT_BY_VIEW,  // a plane through the window the rays start from
    SCENE_WARNING_DEGENERATE,   // a sphere of radius 0 or a plane of zero normal
    SCENE_WARNING_NO_LAMP,      // no luminous sphere: nothing is lit
    SCENE_WARNING_LIGHT_WRAPS,  // a lamp's light times a percentage can pass 16 bits
};

// The object of a warning about the whole scene.
inline constexpr std::size_t SCENE_WARNING_WHOLE = SIZE_MAX;

// The light that a percentage multiplies must stay within a signed 16-bit
// value: above it the product wraps and a brighter lamp gives a darker
// surface.
inline constexpr int LIGHT_PRODUCT_MOST = 32767;

struct SceneWarning {
    SceneWarningKind kind;
    std::size_t object;   // the object's index, or SCENE_WARNING_WHOLE
    std::string message;  // one line without its end, for "FILE:LINE:COLUMN: warning: "
};

// The warnings of the first FIELD_CAPACITY objects (as many as the tracer
// takes into an empty field), in the order of their objects, the whole
// scene's last.
//
// An object is out of view when no primary ray of the picture can meet it
// within the path limit: a sphere wholly outside the pyramid of rays from
// the eye through the window, or whose centre lies behind the start of
// every ray, or farther than the path limit from the window; a plane that
// every ray meets behind its start or beyond the limit. A luminous sphere
// out of view is no fault (a lamp lights from anywhere), and while any
// object mirrors, none is: a mirror may show it.
//
// Light wraps when the luminance of one lamp, dimmed by the nearest
// distance between its surface and another's, times that surface's
// diffusion in percent (or a mirror's reflectivity, for any luminous
// object), passes LIGHT_PRODUCT_MOST in a channel. A lamp that also
// diffuses lights itself from 0.01 away.
// places, where each object begins in its text (empty for a field file),
// name the other objects that a message speaks of.
std::vector<SceneWarning> scene_warnings(const FieldObject* objects, std::size_t count,
                                         const std::vector<ScenePlace>& places);

// The warning as a line for standard error, without its end:
// "scene.txt:3:1: warning: ..." for a text (places from its reading),
// "scene.fld: object 3: warning: ..." for a field file (no places), and
// "scene.txt: warning: ..." for the whole scene.
std::string scene_warning_line(const SceneWarning& warning, const std::string& file,
                               const std::vector<ScenePlace>& places);
