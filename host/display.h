#pragma once

// External display objects, their display data, the view and window matrices and repainting.

#include "model.h"

namespace vyx::host {

struct DispData {
    double scale = 1.0;
    int colour = PRO_COLOR_LETTER;
    int linestyle = PRO_LINESTYLE_SOLID;
    int props = 0;
    double trf[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::vector<ProCurvedata> curves;
};

struct ExtObject {
    int id = 0;
    std::string cls;           // its class's name
    bool reusable = false;
    bool has_data = false;
    DispData data;
};

struct Display {
    std::map<std::string, int> classes;   // name -> class number
    std::vector<ExtObject> objects;       // of the open model, in creation order
    int next_id = 1;
    double view[4][4];
    double window[4][4];
    int repaints = 0;
    Display();
};
Display &display();

// Maps a point of an object's curves into the model: scaled, then transformed (row vector).
void object_to_model(const DispData &d, const double in[3], double out[3]);

}  // namespace vyx::host
