#pragma once

// The text data: for each character of the text line its glyph outline, its sketch entities
// (font units until they are placed) and the kerning to the character before it; beside it the
// font and text selection, the fonts directory, the metrics that place the characters, the
// entity and dimension-bit access of section building, and the text line, font and
// justification callbacks.

#include "ProToolkit.h"
#include "fontlib/ttf.h"

// Capacity of the text data, in characters; the text line holds one less and its terminator.
#define VY_MAX_CHARS 100
// Length of the text line read from the user, the terminator included.
#define VY_MAX_LINE_LEN 100
// Length of a text stored as a string parameter (one host line), the terminator included: the
// text line and the font file name are entered no longer.
#define VY_PARAM_LINE_LEN PRO_LINE_SIZE

// The most entities the converters may make of one text: far above the longest line of any
// real font (80 snowmen, U+2603, in DejaVu Sans make 27,520; the 80 most complex characters of
// FreeSerif 3,713). A text that would make more is refused when it is built, with the message
// "VYXTEXT Text too complex %0d".
#define VY_MAX_TEXT_ENTITIES 200000

// The default font file and text.
#define TTF_FILE "csnn.nlf"
#define TTF_DEFAULT_TEXT "NORVEL"

// Justification
#define TEXT_JUSTIFY_LEFT 0
#define TEXT_JUSTIFY_CENTER 1
#define TEXT_JUSTIFY_RIGHT 2

// Dimension bits of a text entity.
#define DIMENSION_START_XY 1  // start point: horizontal and vertical dimension to the origin
#define DIMENSION_START 2     // start point, but no x on an exactly vertical line, no y on a horizontal one
#define DIMENSION_END_XY 4    // end point: both dimensions
#define DIMENSION_END 8       // end point, with the exceptions of DIMENSION_START

// Sizes of the name buffers (terminator included).
#define VY_FONT_FILE_SIZE 100
#define VY_FONT_NAME_SIZE 100
#define VY_FONT_COPYRIGHT_SIZE 250
#define VY_FONT_VERSION_SIZE 100
#define VY_FONTS_DIR_SIZE 224
// The full path of the font file: the fonts directory and the file name always fit.
#define VY_FONT_PATH_SIZE (VY_FONTS_DIR_SIZE + VY_FONT_FILE_SIZE)

typedef struct TextData {
    ProArray entarray[VY_MAX_CHARS];      // per character: ProArray of P_Pro2dEntdef
    TTF_GlyphData glyph[VY_MAX_CHARS];    // per character: its cleaned outline
    int kerning[VY_MAX_CHARS];            // kerning[i]: pair (i - 1, i); kerning[0] = 0
    int char_count;                       // characters held (every one complete)
    int justify;                          // TEXT_JUSTIFY_LEFT, _CENTER or _RIGHT
} TextData;

typedef struct TTF_StrFile {
    char file[VY_FONT_FILE_SIZE];                 // font file name, relative to fonts_dir
    char16_t str[VY_MAX_LINE_LEN];                // the text line
    char font_name[VY_FONT_NAME_SIZE];            // full name of the font last opened, or "N/A"
    char font_copyright[VY_FONT_COPYRIGHT_SIZE];  // its copyright, or "N/A"
    char font_version[VY_FONT_VERSION_SIZE];      // its version string, or "N/A"
} TTF_StrFile;

extern TextData Textdata;
extern TTF_StrFile TTF_s_f;
// The plug-in's directory followed by "fonts/".
extern char fonts_dir[VY_FONTS_DIR_SIZE];

// ---- Menu callbacks -----------------------------------------------------------------------
int TextEnter(ProAppData app_data, int action);
int TextJustify(ProAppData app_data, int justify);
int FontEnter(ProAppData app_data, int action);

// ---- Font selection and defaults -----------------------------------------------------------
void FontFileSetDefault(void);
int FontIsTrueType(void);
void TextInitDefaults(void);

// ---- Building and releasing ----------------------------------------------------------------
ProError ZOK_TextDataInit(TextData *tdata);
ProError ZOK_TextDataDone(TextData *tdata);
void ZOK_TextDataTransform(TextData *tdata);
// After a build refused for its size (ZOK_TextDataInit gives PRO_TK_OUT_OF_MEMORY): the font file
// and text line of the text data that was released come back, and it is built again, so that
// the command goes on with what it showed before.
void TextDataRestore(const char *file, const char16_t *str);

// ---- Entity access -------------------------------------------------------------------------
ProError ZOK_TextDataNumEntitiesGet(TextData *tdata, int *count);
ProError ZOK_TextDataEntityGet(TextData *tdata, int index, P_Pro2dEntdef *entity);
ProError ZOK_TextDataDimensionGet(TextData *tdata, int index, unsigned int *bits);

// ---- Metrics (font units) ------------------------------------------------------------------
double TextLetterGap(void);
double TextWidth(TextData *tdata);
double CharAdvance(TextData *tdata, int i);
void CharOffset(TextData *tdata, int a, double offset[2]);
// The x offsets of characters 0 .. count - 1 into x, each exactly as CharOffset gives it, in one
// pass over the line (a placement takes them all when it places character 0).
void CharOffsetsGet(TextData *tdata, int count, double x[]);
void CharHalfAdvance(TextData *tdata, int i, double half[2]);
void JustifyOffset(TextData *tdata, double offset[2]);
int TTF_getCharHeight(TTF_Font *font);

// ---- Outline clean-up ------------------------------------------------------------------------
int GlyphPointsEqual(const TTF_POINT *a, const TTF_POINT *b);
void GlyphPointRemove(TTF_GlyphData *glyph, int k);
void TTFOutlineClean(TTF_GlyphData *glyph);
void LineFontOutlineClean(TTF_GlyphData *glyph);

// ---- String helpers ----------------------------------------------------------------------------
// Copies the narrowed wide string into dst (size bytes, terminator included), cut at a whole
// UTF-8 character when it does not fit; a null string gives "N/A". 1 when it was cut.
int VyNarrowBounded(char *dst, size_t size, const char16_t *wide);
