#pragma once

// Conversion of glyph outlines into sketch entities: closed TrueType contours (on-curve points
// and quadratic control points) and the open strokes of line fonts, with the simplification
// that joins entities continuing each other.

#include "ent2d.h"
#include "fontlib/ttf.h"

// Interior sample points per quadratic piece.
#define B_SPLINE_PRESNOST 2

// Samples a run of n >= 3 points (first and last on-curve, the others control points) into
// (P + 1) * (n - 2) + 1 points written to out.
void QuadSplineSample(const double run[][2], int n, double out[][2], int P);
// Samples one quadratic piece (start, control, end) into P + 1 points written to out.
void QuadBezierSample(const double piece[3][2], double out[][2], int P);

// 1 when the outline continues through joint turning by less than 5 degrees.
int TTF_IsSmoothJoint(const TTF_POINT *prev, const TTF_POINT *joint, const TTF_POINT *next);
// 1 when two lines run in the same direction within 4 degrees.
int ZOK_Pro2dLinedefCollinear(const Pro2dLinedef *a, const Pro2dLinedef *b);

// TrueType: one entity per stretch between on-curve points of every contour, then simplified.
// array is the address of an empty host array of P_Pro2dEntdef. Returns 0, or
// PRO_TK_OUT_OF_MEMORY when a buffer, an entity, an append, a merge or a removal failed: the
// array is then left empty (every entity made is freed).
ProError TTF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array);
ProError TTF_Pro2dEntdefArray_Simplify(const TTF_GlyphData *glyphdata, P_P_Pro2dEntdef *entity);
// Dump of a glyph's contours and points to the log.
void GlyphDataPrint(const TTF_GlyphData *glyphdata);

// Line fonts: the end data of one entity while its glyph is converted.
typedef struct LineF_TanData {
    double start[2];
    double after_start[2];
    double before_end[2];
    double end[2];
    int flags;  // 1 the start meets an entity of the other kind tangentially, 2 the end does
} LineF_TanData;

ProError LineF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array);
ProError LineF_Pro2dEntdefArray_Simplify(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity);
void LineF_Pro2dEntdefArray_Sort(LineF_TanData *tandata_array, P_Pro2dEntdef *entities);
int LineF_SortBefore(int a, int b, LineF_TanData *tandata_array, P_Pro2dEntdef *entities);
int LineF_TanDataJoinFlags(const LineF_TanData *ti, const LineF_TanData *tj);
int LineF_EndsJoinSmoothly(const double a[2], const double b[2], const double c[2], const double d[2]);
void LineF_TanDataFlagSet(LineF_TanData *t, int bits);
void LineF_TanDataReverse(LineF_TanData *t);
void LineF_TanDataJoin(LineF_TanData *ti, const LineF_TanData *tj);
