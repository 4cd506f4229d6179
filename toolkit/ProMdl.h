#pragma once

// Models, model items and the model tree.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

PRO_TK_EXPORT ProError ProMdlCurrentGet(ProMdl *model);
PRO_TK_EXPORT ProError ProMdlTypeGet(ProMdl model, ProMdlType *type);
// The model itself as a model item (id -1, the model's own type).
PRO_TK_EXPORT ProError ProMdlToModelitem(ProMdl model, ProModelitem *item);
PRO_TK_EXPORT ProError ProModelitemInit(ProMdl model, int id, ProType type, ProModelitem *item);
PRO_TK_EXPORT ProError ProModelitemNameSet(ProModelitem *item, const char16_t *name);
// The host's model tree shows the model as it is now.
PRO_TK_EXPORT ProError ProTreetoolRefresh(ProMdl model);

PRO_END_C_DECLS
