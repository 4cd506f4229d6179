#pragma once

// Sketch sections: entities, projections, dimensions and the solver.

#include "Pro2dEntdef.h"
#include "ProSelection.h"

PRO_BEGIN_C_DECLS

typedef struct vyx_section_tag *ProSection;
typedef struct vyx_secerror_tag *ProWSecerror;
typedef int *ProIntlist;

// Orientation of the orientation reference of a sketch.
typedef int ProSectionOrient;
enum {
    PRO_SEC_ORIENT_DIR_UP = 1,
    PRO_SEC_ORIENT_DIR_DOWN = 2,
    PRO_SEC_ORIENT_DIR_LEFT = 3,
    PRO_SEC_ORIENT_DIR_RIGHT = 4
};

// Dimension types.
typedef int ProSecdimType;
enum ProSecdimTypes {
    PRO_TK_DIM_NONE = 0,
    PRO_TK_DIM_LINE = 1,
    PRO_TK_DIM_LINE_POINT = 2,
    PRO_TK_DIM_LINE_LINE = 3,
    PRO_TK_DIM_PNT_PNT = 4,
    PRO_TK_DIM_RAD = 5,
    PRO_TK_DIM_DIA = 6,
    PRO_TK_DIM_PNT_PNT_HORIZ = 7,
    PRO_TK_DIM_PNT_PNT_VERT = 8
};

// Which point of an entity a dimension refers to.
#ifndef SECPNT_WHOLE
#define SECPNT_WHOLE 1
#define SECPNT_START 2
#define SECPNT_END 3
#define SECPNT_CENTER 4
#endif

// Entities. Ids are the section's; a replaced id names the new entity from then on.
PRO_TK_EXPORT ProError ProSectionEntityAdd(ProSection section, Pro2dEntdef *entity, int *ent_id);
// *entity points to the host's record of the entity, valid until the section changes.
PRO_TK_EXPORT ProError ProSectionEntityGet(ProSection section, int ent_id, Pro2dEntdef **entity);
// *ids receives a host array of the entity ids in section order (released with ProArrayFree).
PRO_TK_EXPORT ProError ProSectionEntityIdsGet(ProSection section, ProIntlist *ids, int *n_ids);
// The entity new_id takes the place and the id of old_id; old_id's entity is removed and the
// dimensions made on the new entity move with it.
PRO_TK_EXPORT ProError ProSectionEntityReplace(ProSection section, int old_id, int new_id);
PRO_TK_EXPORT ProError ProSectionEntityDelete(ProSection section, int ent_id);
// Point and first and second derivative of an entity at parameter t (0 start, 1 end); the
// third component is 0.
PRO_TK_EXPORT ProError ProSectionEntityEval(ProSection section, int ent_id, double t, Pro3dPnt point, Pro3dPnt der1,
                                            Pro3dPnt der2);
// Adds the projection of a reference (a plane perpendicular to the sketch plane) as a line.
PRO_TK_EXPORT ProError ProSectionEntityFromProjection(ProSection section, ProSelection reference, int *ent_id);
PRO_TK_EXPORT ProError ProSectionEntityIsProjection(ProSection section, int ent_id, ProBoolean *is_projection);
// The 4x4 sketch-to-model matrix of the section's frame.
PRO_TK_EXPORT ProError ProSectionLocationGet(ProSection section, ProMatrix matrix);

// Dimensions: n_ents entity ids with one point type each, the dimension type, the place of
// its text in sketch coordinates.
PRO_TK_EXPORT ProError ProSecdimCreate(ProSection section, int ent_ids[], int pnt_types[], int n_ents,
                                       ProSecdimType type, Pro2dPnt place, int *dim_id);
PRO_TK_EXPORT ProError ProSecdimDelete(ProSection section, int dim_id);
PRO_TK_EXPORT ProError ProSecdimIdsGet(ProSection section, ProIntlist *ids, int *n_ids);

// The solver.
PRO_TK_EXPORT ProError ProSectionEpsilonSet(ProSection section, double epsilon);
PRO_TK_EXPORT ProError ProSectionSolve(ProSection section, ProWSecerror *errors);
PRO_TK_EXPORT ProError ProSecerrorAlloc(ProWSecerror *errors);
PRO_TK_EXPORT ProError ProSecerrorCount(ProWSecerror *errors, int *count);
PRO_TK_EXPORT ProError ProSecerrorMsgGet(ProWSecerror errors, int index, ProMsg message);
PRO_TK_EXPORT ProError ProSecerrorFree(ProWSecerror *errors);

PRO_END_C_DECLS
