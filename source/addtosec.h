#pragma once

// Section building: the text's origin point dimensioned to the two reference projections,
// every text entity dimensioned to the origin point by its dimension bits, the solve with the
// solver's messages, and the in-place replacement of an existing section's text entities.

#include "ProToolkit.h"
#include "vy_text.h"

// The solver epsilon set before every solve.
#define SECTION_EPS 1e-6

// The positions of a text section's entities in the host's list of entity ids: the projection
// of the orientation reference, that of the dimensioning reference, the text's origin point,
// then the text entities in the order of the text data (text entity i at SECTION_ENT_TEXT + i,
// so that SECTION_ENT_TEXT is also the number of entities before the text).
#define SECTION_ENT_ORIENT_REF 0
#define SECTION_ENT_DIM_REF 1
#define SECTION_ENT_ORIGIN 2
#define SECTION_ENT_TEXT 3

typedef struct SectionEntData {
    P_Pro2dEntdef ent_def;  // the entity to add, placed, relative to the reference crossing
    int origin_id;          // section id of the text's origin point
    unsigned int dimension; // DIMENSION_START_XY | DIMENSION_START | DIMENSION_END_XY | DIMENSION_END
    double origin[2];       // origin_in_sketch: the entity is moved by it while it is added
} SectionEntData;

ProError ZOK_SectionGeomAdd(ProSection section, SectionEntData *data, int *new_id);
ProError ZOK_AddSectionEntity(ProSection section, TextData *tdata, SectionEntData *secdata);
ProError ZOK_SectionAddOrigin(ProSection section, double origin[2], int line_a, int line_b, int *point_id);
ProError ZOK_SectionSolve(ProSection section);
ProError ZOK_SectionEntitiesReplace(ProSection section, TextData *tdata);
ProError ZOK_SectionDimensionsDelete(ProSection section);
