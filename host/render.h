#pragma once

// Pictures of the model: its sections in sketch coordinates and the current display objects.

#include "model.h"

namespace vyx::host {

// The picture as SVG text; dims: draw the dimensions with their measured values.
std::string render_svg(Model &model, bool dims = true);
// Writes the SVG to path, and a PNG beside it (png: its path) when rsvg-convert is installed.
bool render_file(Model &model, const std::string &path, bool dims, std::string &error, std::string &png);

}  // namespace vyx::host
