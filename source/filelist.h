#pragma once

// The font menu: the button Font of VYX TEXT lists the font files of the fonts directory (line
// fonts first, then TrueType fonts) with each font's full name as help, and loads the text
// again in the chosen font. Below: the sizes of its buffers, the record of one listing with its
// two menu lists, and the four steps: the button, the listing, the menu and the release.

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

// The button Font of VYX TEXT: the menu of the fonts directory's font files, and the text data
// loaded again in the chosen font (the font stays when nothing is chosen; a directory that
// cannot be listed gives the prompt for a font name instead). Returns 0.
int SearchRetrFont(ProAppData app_data, int action);
// Lists the font files of dir into sd->files and makes room for the two menu lists: 1, or 0
// when the listing or an allocation failed (sd may then hold part of it; FontFileListFree
// releases it).
int FontFileListInit(FontFileList *sd, const char *dir);
// Builds the buttons and help texts of the usable files of the listing (dir is the directory
// they are in) and runs the string menu "SEL FONT": 1 with sd->selected the chosen file name,
// 0 when nothing was chosen or something failed.
int FontFileMenuSelect(const char *dir, FontFileList *sd);
// Releases every string the record holds and the listing itself.
void FontFileListFree(FontFileList *sd);
