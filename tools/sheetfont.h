// The glyphs of a font file for a glyph sheet, read through the font library, and the PNG copy
// of a sheet.
#pragma once

#include "sheet.h"

#include <string>

namespace sheet {

// Every glyph of the font with the characters mapped to it, the capital height (measured as the
// add-in measures it), the x-height (the top of 'x') and the extent of all glyphs. The font
// library's listing of composite components on standard output is kept off it. false when the
// font does not open (font.glyphs empty) or a glyph cannot be read (that glyph left out, and
// named on standard error after the tool's name).
bool loadFont(const std::string& path, Font& font, const std::string& tool);

// rsvg-convert svg -> png; false when it fails or is not installed. The paths go to it as
// arguments, not through a shell.
bool svgToPng(const std::string& svg, const std::string& png);

}  // namespace sheet
