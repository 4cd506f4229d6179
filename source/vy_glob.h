#pragma once

// The information report: the text line, the font with its names, every setting and the
// number of sketch entities, written to vyxtext.inf and shown in the information window.

#include "ProToolkit.h"

#define VYX_INFO_FILE "vyxtext.inf"

int VyxTextInfo(ProAppData app_data, int action);
