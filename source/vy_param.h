#pragma once

// Feature parameters and the editing of an existing text feature: the twelve parameters that
// store the text line, the font and the settings on the feature (written, read, and the
// identity check of the selection filter); the selection of a text feature for modify and
// redefine, the tests of its section, its origin read back, and its redefinition.

#include "ProToolkit.h"
#include "transform.h"
#include "vy_text.h"

// The parameters, in the order they are written and read.
#define VYXT_PARAM_ID 0
#define VYXT_PARAM_LINE 1
#define VYXT_PARAM_FONT 2
#define VYXT_PARAM_SIZE 3
#define VYXT_PARAM_SPACING 4
#define VYXT_PARAM_SHEAR 5
#define VYXT_PARAM_RADIUS 6
#define VYXT_PARAM_ROTATE 7
#define VYXT_PARAM_ORIG_X 8
#define VYXT_PARAM_ORIG_Y 9
#define VYXT_PARAM_JUSTIFY 10
#define VYXT_PARAM_DEFORM 11
#define VYXT_PARAM_COUNT 12

// The identity value of VYXT_ID, and the name a create gives its feature.
#define VYXT_ID_VALUE "VyxText"
#define VYXT_FEATURE_NAME "VyxTEXT_id_%d"

extern const char *const param_names[VYXT_PARAM_COUNT];
extern const ProParamvalueType param_type[VYXT_PARAM_COUNT];

ProError ZOK_FeatureAddParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                 int index);
ProError ZOK_FeatureAddVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                        TTF_StrFile *str_file);
ProError ZOK_FeatureReadParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                  int index);
ProError ZOK_FeatureReadVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                         TTF_StrFile *str_file);

// ---- Modify and redefine ---------------------------------------------------------------------
// The element tree of the feature being edited.
extern ProElement element_tree;

int VyxTextFeatureSelect(ProFeature *feature, int test_data);
ProError VyxTextSelectFilter(ProSelection sel, ProAppData app_data);
void VyxTextFeatureUnhighlight(void);
int VyxTextFeatureGetSection(void);
int VyxTextFeatureSectionRemove(void);
int VyxTextFeatureSetSection(void);
// 0 with origin_in_sketch at the crossing of the reference lines, PRO_TK_BAD_INPUTS when they do
// not cross (the origin keeps its value); a failed call gives another status, never that one.
int VyxTextFeatureGetSectionOrigin(void);
int VyxTextFeatureRedefine(void);
void ElementTreeFree(void);
int ZOK_SectionBaseTest(ProSection sec);
int ZOK_SectionDataTest(ProSection sec, TextData *tdata);
