// The live view: a scene shown as the Draw shows it, drawn again whenever
// its file is saved, with a status line under the picture.
#pragma once

#include <string>
#include <vector>

#include "field/field.h"
#include "scene_text/scene_file.h"

// What the status line says of a scene file that was read: its name, its
// objects, the trace's time, and the warnings; or the first fault.
struct SceneRead {
    bool good = false;                 // there is a scene to trace
    std::vector<FieldObject> objects;  // at most a field of them, as R reads them
    std::string fault;                 // when not good: "scene.txt:3:18: expected ..."
    std::vector<std::string> warnings;
};

// Reads the scene file at path, shown in messages as path.
SceneRead read_scene(const std::string& path);

// The warnings for a scene read well, each a line as txt2fld would print
// it ("scene.txt:3:1: warning: ..."): more objects than R reads into an
// empty field, then what the scene checks find (scene_check/).
std::vector<std::string> view_warnings(const SceneContents& scene, const std::string& path);

// The PNG's name for `s`: the scene's name with its extension (if any)
// replaced, in the scene's folder. "scenes/hall.txt" gives "scenes/hall.png".
std::string picture_name(const std::string& scene_path);

// The text of a name for the status line: control characters as "?".
std::string printable(const std::string& text);

// The status line of a good drawing: "hall.txt: 9 objects, traced in 2.1 ms".
std::string status_of_drawing(const std::string& name, std::size_t objects, double trace_ms);

enum ViewStatus {
    VIEW_ENDED = 0,      // q or Escape
    VIEW_NO_SCREEN = 1,  // the terminal shows no pictures, or the file cannot be watched
};

// Shows the scene at path until q or Escape; messages of failures before
// graphics mode go to standard error.
ViewStatus view_scene(const std::string& path);
