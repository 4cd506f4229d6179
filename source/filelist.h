#pragma once

// The font menu: the button Font of VYX TEXT lists the font files of the fonts directory (line
// fonts first, then TrueType fonts) with each font's full name as help, and loads the text
// again in the chosen font.

#include "ProToolkit.h"
#include "fontlib/dynarray.h"

// Sizes of the directory and path buffers and of the menu name, terminator included.
#define FONT_MENU_PATH_SIZE 260
#define FONT_MENU_NAME_SIZE 32
// A font file name longer than this (in 16-bit units) cannot be stored as the font parameter
// (one host line) and is left out of the menu.
#define FONT_MENU_FILE_MAX_UNITS (PRO_LINE_SIZE - 1)

typedef struct FontFileList {
    DynArray files;       // char * file names as the listing returns them
    char16_t **w_files;   // count + 1 button names, the last one empty
    char16_t **w_names;   // count + 1 help texts, the last one empty
    char *selected;       // the chosen file name, or null
} FontFileList;

int SearchRetrFont(ProAppData app_data, int action);
int FontFileListInit(FontFileList *sd, const char *dir);
int FontFileMenuSelect(const char *dir, FontFileList *sd);
void FontFileListFree(FontFileList *sd);
