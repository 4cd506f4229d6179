#pragma once

// References and the feature element tree of a create: the sketch plane with its view
// direction, the orientation and its reference plane, the dimensioning reference and the text
// origin where the two reference projections cross; the incomplete datum-curve feature built
// from its element tree, its section, and its completion or deletion. Beside them the pieces
// that modify and redefine share with the create: the surface data of a pick, the origin from
// the ends of the two reference projections, the section element's path and its value.

#include "ProToolkit.h"

// ---- References of the command in progress ----------------------------------------------
extern ProSelection sket;          // the sketch plane: the host's pick, then an own copy
extern ProSelection ref1;          // the orientation reference plane (the host's pick)
extern int ref1_id;                // section entity id of the projection of ref1
extern int ref2_id;                // section entity id of the projection of the dimensioning reference
extern int view_dir;               // view direction of the sketch plane, +1 or -1
extern int sec_orient;             // PRO_SEC_ORIENT_DIR_UP .. _RIGHT
extern double skpln_e3[3];         // normal of the sketch plane
extern double ref1_e3[3];          // normal of the orientation reference plane
extern double origin_in_sketch[2]; // where the two reference projections cross, sketch coordinates

// Picks: 1 the sketch plane, 2 the orientation reference, 3 the dimensioning reference.
#define SELECT_SKETCH_PLANE 1
#define SELECT_ORIENT_REF 2
#define SELECT_DIM_REF 3

int SelectPlane(int select, ProSelection *selection);
int SelectSketPlane(void);
int SaveSketSelection(void);
int SelectOrient(void);
int SetOrient(ProAppData app_data, int orient);
void ViewDirectionFlip(void);
int SelectSecondRef(ProSection sec, ProSelection ref1);
// The command no longer needs the sketch plane: its highlight goes, and the add-in's own copy
// is freed (the host's pick is left to the host).
void SketchPlaneRelease(void);

// The geometry data of a picked surface, with the surface's shape in it; with plane_only a
// surface that is no plane is refused before its data is read. 0 with *data set (the caller
// frees it with ProGeomitemdataFree); otherwise *data is null and the result is the status of
// the look-up that failed, or PRO_TK_BAD_INPUTS for another surface type or for data without
// the surface's shape (released here).
ProError PickSurfaceDataGet(ProSelection pick, bool plane_only, ProGeomitemdata **data);

// The text origin where the two reference projections cross, from the points of each at t = 0
// and t = 1 (at[0], at[1]): a projection is the line through its point at 1 along the unit
// direction towards its point at 0. 1 with the crossing written into origin; 0 when the lines
// are parallel, origin untouched.
int ReferencesCross(const double dim_ref_at[2][2], const double orient_ref_at[2][2], double origin[2]);

// ---- The element tree and the feature ------------------------------------------------------
// Element ids of the tree of a sketched datum curve, besides the root PRO_E_FEATURE_TREE.
#define ELEM_FEATURE_TYPE 387
#define ELEM_FEATURE_FORM 511
#define ELEM_STD_SECTION 447
#define ELEM_SECTION_SETUP 724
#define ELEM_SETUP_KIND 725
#define ELEM_SKETCH_SETUP 448
#define ELEM_SKETCH_PLANE 451
#define ELEM_VIEW_DIR 452
#define ELEM_ORIENT 454
#define ELEM_ORIENT_REF 455
#define ELEM_SECTION 458
// The fixed values of the tree.
#define FEATURE_TYPE_DATUM_CURVE 949
#define FEATURE_FORM_SKETCHED 0
#define SETUP_KIND_SKETCH 25
// The path of the section element below the root: 447 (depth 1), then 458 (depth 2).
#define SECTION_PATH_DEPTH 2

typedef struct ElemAddData {
    ProElement tree;          // root of the tree being built; ZOK_ElemAdd does not use it
    ProElement parent;        // where the next element goes; replaced by the element just added
    int id;                   // element id of the element to add
    ProValueData value_data;  // its value; type PRO_VALUE_TYPE_NONE for a compound element
} ElemAddData;

extern ElemAddData elem;
extern ProElement tree_section_elem;   // element 447 of elem.tree
extern ProElement tree_setup_elem;     // element 448 of elem.tree
extern ProSection section;             // the section of the feature being made or edited
extern ProFeature vyx_text_feature;    // the feature being made or edited

// Adds an element of elem->id with elem->value_data under elem->parent, which then names the
// new element; on a failure nothing stays allocated and the parent is unchanged.
ProError ZOK_ElemAdd(ElemAddData *elem);
// Gives an allocated element path the first depth element ids of the section path (depth 1 or
// 2): the status of the data set, PRO_TK_BAD_INPUTS for another depth.
ProError SectionPathSet(ProElempath path, int depth);
// The value of a section element 458: the section, as a pointer.
ProValueData SectionElemValue(ProSection sec);
// The section that the value of an element 458 holds: 0 with *sec set; -1 (*sec untouched)
// when the value cannot be read or holds no section pointer.
ProError SectionElemValueRead(ProValue value, ProSection *sec);

// The feature of a create: made incomplete from its tree once the orientation reference is
// picked, with its section and the dimensioning reference (0, or -1 or the failing status
// after everything made was removed again); the section filled and solved on Done, the
// feature completed with its parameters; and its deletion, with its tree when free_tree is
// true (every caller passes TRUE).
int IncompleteDtmCurveCreate(void);
int IncompleteDtmCurveGetSection(void);
int ZOK_SectionCreate(ProSection sec);
int IncompleteDtmCurveRedefine(void);
int IncompleteDtmCurveDelete(bool free_tree);
// At unload: what a create left in progress holds of this module (the sketch plane and its
// copy, the feature's tree) is released.
void CreateStateRelease(void);
