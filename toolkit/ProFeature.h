#pragma once

// Features: creation from an element tree, redefinition, deletion, insert mode.

#include "ProElement.h"

PRO_BEGIN_C_DECLS

typedef int ProFeatureCreateOptions;
enum {
    PRO_FEAT_CR_NO_OPTS = 0,
    PRO_FEAT_CR_DEFINE_MISS_ELEMS = 1,
    PRO_FEAT_CR_INCOMPLETE_FEAT = 2,
    PRO_FEAT_CR_FIX_MODEL_ON_FAIL = 3
};

typedef int ProFeatureDeleteOptions;
enum { PRO_FEAT_DELETE_NO_OPTS = 0, PRO_FEAT_DELETE_CLIP = 1 };

#define PRO_MAX_FEAT_ERRORS 32
typedef struct {
    ProElemId err_item_id;
    ProError error;
    ProMsg error_msg;
} ProItemerror;

typedef struct {
    int error_number;
    ProItemerror error_list[PRO_MAX_FEAT_ERRORS];
} ProErrorlist;

// model: a selection of the model the feature goes into.
PRO_TK_EXPORT ProError ProFeatureCreate(ProSelection model, ProElement tree, ProFeatureCreateOptions options[],
                                        int n_options, ProFeature *feature, ProErrorlist *errors);
PRO_TK_EXPORT ProError ProFeatureRedefine(ProAsmcomppath *path, ProFeature *feature, ProElement tree,
                                          ProFeatureCreateOptions options[], int n_options, ProErrorlist *errors);
PRO_TK_EXPORT ProError ProFeatureDelete(ProSolid solid, int feat_ids[], int n_ids, ProFeatureDeleteOptions options[],
                                        int n_options);
// The value of the element at path in the feature's tree (the host keeps it).
PRO_TK_EXPORT ProError ProFeatureElemValueGet(ProFeature *feature, ProElempath path, ProValue *value);
// A copy of the feature's element tree, owned by the caller.
PRO_TK_EXPORT ProError ProFeatureElemtreeCreate(ProFeature *feature, ProElement *tree);
PRO_TK_EXPORT ProError ProFeatureSolidGet(ProFeature *feature, ProSolid *solid);
PRO_TK_EXPORT ProError ProFeatureInsertModeActivate(ProFeature *feature);
PRO_TK_EXPORT ProError ProInsertModeCancel(ProSolid solid, ProBoolean resume);

PRO_END_C_DECLS
