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

// The name and the value type of each parameter, by index.
extern const char *const param_names[VYXT_PARAM_COUNT];
extern const ProParamvalueType param_type[VYXT_PARAM_COUNT];

// Writes parameter index (0 to 11) onto the feature from the records: set when the feature has
// it, created when it has not (or has it with another type). The status of the write.
ProError ZOK_FeatureAddParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                 int index);
// Writes all twelve in index order, the first failure ending the writing; a create also names
// its feature VYXT_FEATURE_NAME first. The model tree is refreshed before and after.
ProError ZOK_FeatureAddVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                        TTF_StrFile *str_file);
// Reads parameter index into its field of the records. A stored value of another type, an
// identity that is not VYXT_ID_VALUE or a setting that no prompt could have entered is
// refused, the field unchanged; reading VYXT_PARAM_ID stores nothing.
ProError ZOK_FeatureReadParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                  int index);
// Reads all twelve; the records take them over only when every one was read (a VYXT_DEFORM
// that cannot be read counts as deform off).
ProError ZOK_FeatureReadVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                         TTF_StrFile *str_file);

// ---- Modify and redefine ---------------------------------------------------------------------
// The element tree of the feature being edited.
extern ProElement element_tree;

// The pick of a text feature for modify (test_data true: the section must match the text data
// entity for entity) or redefine (false: the layout alone is tested, and the default font
// stands in for a stored one that cannot be built): its parameters read, its text data built,
// its section found and tested, its origin read back, the feature highlighted. 0, or the
// status of the step that failed, with the text data and the tree released.
int VyxTextFeatureSelect(ProFeature *feature, bool test_data);
// The pick's post filter: PRO_TK_NO_ERROR for a feature whose VYXT_ID is the identity,
// PRO_TK_CONTINUE for any other.
ProError VyxTextSelectFilter(ProSelection sel, ProAppData app_data);
// Removes the highlight of the edited feature.
void VyxTextFeatureUnhighlight(void);
// A copy of the feature's element tree into element_tree and its section into section: 0, the
// status of a path that cannot be made, or -1 (no tree kept).
int VyxTextFeatureGetSection(void);
// Takes the section element out of element_tree (kept until the redefinition ends).
int VyxTextFeatureSectionRemove(void);
// Adds a new section element holding section under element 447 of element_tree.
int VyxTextFeatureSetSection(void);
// 0 with origin_in_sketch at the crossing of the reference lines, PRO_TK_BAD_INPUTS when they do
// not cross (the origin keeps its value); a failed call gives another status, never that one.
int VyxTextFeatureGetSectionOrigin(void);
// The Done of modify and redefine once the rebuilt section has solved: the section element
// replaced, the feature redefined, its parameters written; when they cannot all be written the
// feature gets its old parameters and definition back. The status of the parameter writing,
// or of the step that stopped it before the feature was touched.
int VyxTextFeatureRedefine(void);
// Whether a release goes through the status check.
enum TreeFreeCheck { TREE_FREE_UNCHECKED, TREE_FREE_CHECKED };
// Frees element_tree when there is one. The command's own releases are checked; three go
// without the check: the Quit's, the release of a tree left from an earlier command when the
// next one is copied, and that of the section replacement that stops before the redefinition.
void ElementTreeFree(TreeFreeCheck check = TREE_FREE_UNCHECKED);
// The layout of an edited section: the two reference projections (lines), the origin point and
// at least one text entity, in the positions of addtosec.h. 0 or PRO_TK_NOT_VALID (or the
// status of the id query).
int ZOK_SectionBaseTest(ProSection sec);
// The base test, and one section entity for each entity of the text data, in order: of its
// kind and no projection, a section arc also standing for a text line.
int ZOK_SectionDataTest(ProSection sec, TextData *tdata);
