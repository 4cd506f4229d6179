#pragma once

// References and the feature element tree of a create: the sketch plane with its view
// direction, the orientation and its reference plane, the dimensioning reference and the text
// origin where the two reference projections cross; the incomplete datum-curve feature built
// from its element tree, its section, and its completion or deletion.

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

ProError ZOK_ElemAdd(ElemAddData *elem);
int IncompleteDtmCurveCreate(void);
int IncompleteDtmCurveGetSection(void);
int ZOK_SectionCreate(ProSection sec);
int IncompleteDtmCurveRedefine(void);
int IncompleteDtmCurveDelete(int free_tree);
// At unload: what a command left in progress holds of this module (the sketch-plane copy, the
// element tree) is released.
void FeatTreeRelease(void);
