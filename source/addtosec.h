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

// Calls whose text the log quotes (the rebuild's, the section test's origin) keep the positions
// as the numbers they have always read: 0 and 1 the projections, 2 the origin point, i + 3 text
// entity i.
static_assert(SECTION_ENT_ORIENT_REF == 0 && SECTION_ENT_DIM_REF == 1 && SECTION_ENT_ORIGIN == 2 &&
                  SECTION_ENT_TEXT == 3,
              "logged call texts name the section's entity positions as numbers");

// One text entity on its way into the section, with what its dimensions are made from.
typedef struct SectionEntData {
    P_Pro2dEntdef ent_def;  // the entity to add, placed, relative to the reference crossing
    int origin_id;          // section id of the text's origin point
    unsigned int dimension; // DIMENSION_START_XY | DIMENSION_START | DIMENSION_END_XY | DIMENSION_END
    double origin[2];       // origin_in_sketch: the entity is moved by it while it is added
} SectionEntData;

// Adds the record's entity to the section, moved by data->origin while it is added, with the
// dimensions to the origin point that its bits ask for; *new_id receives the entity's id (-1
// until it is added). Stops at the first failed call and returns its status; PRO_TK_BAD_INPUTS
// for a record without an entity.
ProError ZOK_SectionGeomAdd(ProSection section, SectionEntData *data, int *new_id);
// Places the text data and adds every text entity in the global order, each with its dimension
// bits, through secdata (origin_id and origin set by the caller). Stops at the first failure;
// a text without entities is refused with PRO_TK_EMPTY.
ProError ZOK_AddSectionEntity(ProSection section, TextData *tdata, SectionEntData *secdata);
// Adds the text's origin point at transform.origin + origin, dimensioned to line a (the
// distance runs horizontally) and to line b (vertically); *point_id receives its id (-1 until
// it is added). The status of the first failed call, else 0.
ProError ZOK_SectionAddOrigin(ProSection section, double origin[2], int line_a, int line_b, int *point_id);
// Solves the section with SECTION_EPS; 0 when solved, PRO_TK_GENERAL_ERROR otherwise, after the
// solver's messages on standard error and "VYXTEXT Error in section" to the user.
ProError ZOK_SectionSolve(ProSection section);
// The Done of modify and redefine: rebuilds the text entities of an existing section in place
// (each new entity takes the id of the old one at its position), solves it and hands over to
// VyxTextFeatureRedefine, whose status is the result. A rebuild or solve that fails releases
// the element tree without redefining the feature and returns the failure.
ProError ZOK_SectionEntitiesReplace(ProSection section, TextData *tdata);
// Deletes every dimension of the section in the host's order, stopping at the first failure,
// whose status it returns. Nothing in the add-in calls it.
ProError ZOK_SectionDimensionsDelete(ProSection section);
