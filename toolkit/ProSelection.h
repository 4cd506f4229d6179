#pragma once

// Interactive selection.
//
// The selections that ProSelect returns, and the array that holds them, are the host's and stay
// valid only until the next ProSelect. A pick that must last is copied with ProSelectionCopy
// and released with ProSelectionFree; so is a selection made with ProSelectionAlloc.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

typedef struct vyx_selection_tag *ProSelection;
typedef struct vyx_selection_env_tag *ProSelectionEnv;
typedef void *ProSelAppAction;

// Filters: PRO_TK_NO_ERROR accepts the candidate, any other status (PRO_TK_CONTINUE)
// refuses it.
typedef ProError (*ProSelectionPreFilter)(ProSelection candidate, ProAppData app_data);
typedef ProError (*ProSelectionPostFilter)(ProSelection candidate, ProAppData app_data);
typedef ProError (*ProSelectionPostSelact)(ProError status, ProSelection selection, ProAppData app_data);

typedef struct {
    ProSelectionPreFilter pre_filter;
    ProSelectionPostFilter post_filter;
    ProSelectionPostSelact post_selact;
    ProAppData app_data;
} ProSelFunctions;

// option: a comma-separated list of what may be picked: "datum" (datum planes), "face" (faces
// of the solid), "feature" (features). At most max_count picks (-1: no limit). *p_sel_array
// receives a host array of the picks and *p_n_sels their count.
PRO_TK_EXPORT ProError ProSelect(const char *option, int max_count, ProSelection *p_in_sel, ProSelFunctions *sel_func,
                                 ProSelectionEnv sel_env, ProSelAppAction appl_act_data, ProSelection **p_sel_array,
                                 int *p_n_sels);

PRO_TK_EXPORT ProError ProSelectionAlloc(ProAsmcomppath *path, ProModelitem *item, ProSelection *selection);
PRO_TK_EXPORT ProError ProSelectionCopy(ProSelection from, ProSelection *to);
PRO_TK_EXPORT ProError ProSelectionFree(ProSelection *selection);
PRO_TK_EXPORT ProError ProSelectionModelitemGet(ProSelection selection, ProModelitem *item);
// The picked point, in model coordinates.
PRO_TK_EXPORT ProError ProSelectionPoint3dGet(ProSelection selection, Pro3dPnt point);
PRO_TK_EXPORT ProError ProSelectionHighlight(ProSelection selection, ProColortype color);
PRO_TK_EXPORT ProError ProSelectionUnhighlight(ProSelection selection);

PRO_END_C_DECLS
