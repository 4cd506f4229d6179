#pragma once

// Conversion of glyph outlines into sketch entities: closed TrueType contours (on-curve points
// and quadratic control points) and the open strokes of line fonts, with the simplification
// that joins entities continuing each other and, for line fonts, the sort that decides which
// entity carries the dimensions of a shared end point.
//
// The module is bspline.cpp, which holds every function declared here; beside it stand the
// TrueType converter's contour plan and compaction (bspline_ttf), the line-font converter's
// join and sort machinery (bspline_linef) and the generic structures both use (bspline_work).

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

// Line fonts: the end data of one entity while its glyph is converted. start -> after_start
// and before_end -> end are the stroke's tangents at its two ends (points of the outline, not
// sampled spline points).
typedef struct LineF_TanData {
    double start[2];
    double after_start[2];
    double before_end[2];
    double end[2];
    // The ends that meet an entity of the other kind tangentially, in the bits of a spline's
    // tangency (ent2d.h): TANGENCY_START, TANGENCY_END, TANGENCY_BOTH.
    int flags;
} LineF_TanData;

// Join flags: which ends of entities i and j meet, as LineF_TanDataJoinFlags(i, j) finds them.
// The values it gives are 0 (no joint), I_START | J_START, I_END | J_START, I_START | J_END,
// I_END | J_END, and the two loops I_START | J_START | LOOP (the ends also meet end to end) and
// I_START | J_END | LOOP (also i's end to j's start).
#define LINEF_JOIN_I_START 1
#define LINEF_JOIN_I_END 2
#define LINEF_JOIN_J_START 4
#define LINEF_JOIN_J_END 8
#define LINEF_JOIN_LOOP 16  // the two also meet at their other ends: they close a loop

// One entity per run of a stroke up to each on-curve point, then joined (LineF_..._Simplify)
// and sorted (LineF_..._Sort). Returns 0, or PRO_TK_OUT_OF_MEMORY when a buffer, an entity, an
// append, a merge, a removal or the sort's memory failed: the array is then left empty.
ProError LineF_GlyphData_to_Pro2dEntdefArray(const TTF_GlyphData *glyphdata, int P, ProArray *array);
// Joins the entities that continue each other (same kind: merged; a line and a spline: marked
// tangent). Both arguments are addresses of host arrays that are changed together. Returns 0,
// or PRO_TK_OUT_OF_MEMORY, the entity array then emptied (every entity freed).
ProError LineF_Pro2dEntdefArray_Simplify(LineF_TanData **tandata_array, P_P_Pro2dEntdef *entity);
// Sorts the entities with their end data by LineF_SortBefore and logs the order. Returns 0, or
// PRO_TK_OUT_OF_MEMORY when its working memory cannot be had: nothing is then changed or
// logged.
ProError LineF_Pro2dEntdefArray_Sort(LineF_TanData *tandata_array, P_Pro2dEntdef *entities);
// 1 when entity a is to stand before entity b.
int LineF_SortBefore(int a, int b, LineF_TanData *tandata_array, P_Pro2dEntdef *entities);
// The join flags of entities i and j (LINEF_JOIN_*).
int LineF_TanDataJoinFlags(const LineF_TanData *ti, const LineF_TanData *tj);
// 1 when b and c are one point (within the tolerance) and direction b - a continues into
// d - c within 5 degrees.
int LineF_EndsJoinSmoothly(const double a[2], const double b[2], const double c[2], const double d[2]);
void LineF_TanDataFlagSet(LineF_TanData *t, int bits);
// Start and end change places, and with them the tangency bits of the ends.
void LineF_TanDataReverse(LineF_TanData *t);
// ti takes tj's end (tj joined after ti), with tj's end tangency.
void LineF_TanDataJoin(LineF_TanData *ti, const LineF_TanData *tj);
