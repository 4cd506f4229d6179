#pragma once

// External display objects and their display data, the view and window matrices, repainting
// and the information window.

#include "ProGeomitem.h"

PRO_BEGIN_C_DECLS

typedef struct {
    ProName name;
    int type;
} ProExtobjClass;

typedef ProModelitem ProExtobj;
typedef struct vyx_extobjdata_tag *ProWExtobjdata;

typedef int ProExtobjdatatype;
enum { PRO_EXTOBJDAT_DISPLAY = 1, PRO_EXTOBJDAT_SELBOX = 2 };

PRO_TK_EXPORT ProError ProExtobjClassCreate(ProExtobjClass *ext_class);
PRO_TK_EXPORT ProError ProExtobjClassDelete(ProExtobjClass *ext_class);
PRO_TK_EXPORT ProError ProExtobjCreate(ProExtobjClass *ext_class, ProModelitem *owner, ProExtobj *object);
PRO_TK_EXPORT ProError ProExtobjDelete(ProExtobj *object, ProExtobjClass *ext_class);
PRO_TK_EXPORT ProError ProExtobjReusableSet(ProExtobj *object);
// The object keeps its own copy of the data; the caller frees its handle.
PRO_TK_EXPORT ProError ProExtobjdataAdd(ProExtobj *object, ProExtobjClass *ext_class, ProWExtobjdata data);
PRO_TK_EXPORT ProError ProExtobjdataGet(ProExtobj *object, ProExtobjClass *ext_class, ProExtobjdatatype type,
                                        ProWExtobjdata *data);
PRO_TK_EXPORT ProError ProExtobjdataSet(ProExtobj *object, ProExtobjClass *ext_class, ProWExtobjdata data);
PRO_TK_EXPORT ProError ProExtobjdataFree(ProWExtobjdata *data);

PRO_TK_EXPORT ProError ProDispdatAlloc(ProWExtobjdata *data);
PRO_TK_EXPORT ProError ProDispdatScaleSet(ProWExtobjdata data, double scale);
PRO_TK_EXPORT ProError ProDispdatColorSet(ProWExtobjdata data, ProColortype color);
PRO_TK_EXPORT ProError ProDispdatLinestyleSet(ProWExtobjdata data, ProLinestyle style);
// props points to the display properties (bit 1: visible); flags are reserved.
PRO_TK_EXPORT ProError ProDispdatPropsSet(ProWExtobjdata data, int *props, int flags);
PRO_TK_EXPORT ProError ProDispdatTrfSet(ProWExtobjdata data, ProMatrix transform);
PRO_TK_EXPORT ProError ProDispdatTrfGet(ProWExtobjdata data, ProMatrix transform);
PRO_TK_EXPORT ProError ProDispdatEntsSet(ProWExtobjdata data, ProCurvedata *curves, int n_curves);

typedef struct vyx_view_tag *ProView;

// The view matrix of a model's view (NULL, NULL: the current one) and the current window's
// matrix.
PRO_TK_EXPORT ProError ProViewMatrixGet(ProMdl model, ProView view, ProMatrix matrix);
PRO_TK_EXPORT ProError ProWindowCurrentMatrixGet(ProMatrix matrix);
// The placement with axes x, y, z and origin.
PRO_TK_EXPORT ProError ProMatrixInit(ProVector x, ProVector y, ProVector z, Pro3dPnt origin, ProMatrix matrix);
// window_id PRO_VALUE_UNUSED: the current window.
PRO_TK_EXPORT ProError ProWindowRepaint(int window_id);

typedef struct {
    double x;
    double y;
} ProInfoWindowLocation;

typedef struct {
    int rows;
    int columns;
} ProInfoWindowSize;

// Shows a text file in the information window.
PRO_TK_EXPORT ProError ProInfoWindowDisplay(const char16_t *filename, ProInfoWindowLocation *location,
                                            ProInfoWindowSize *size);

PRO_END_C_DECLS
