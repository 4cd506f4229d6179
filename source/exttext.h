#pragma once

// The direction sample and the preview: temporary display objects on the part model. The
// sample (class "ZOK_ExtFlipText") shows two letters on the sketch plane while the text
// direction is chosen, and Flip turns it over; the preview (class "ZOK_ExtPreviewText") draws
// the placed lettering, one object per character, until the next Preview, Done or Quit.

#include "ProToolkit.h"
#include "fontlib/dynarray.h"
#include "transform.h"

#define EXTCLASS_FLIPTEXT_NAME "ZOK_ExtFlipText"
#define EXTCLASS_FLIPTEXT_TYPE 1
#define EXTCLASS_PREVIEWTEXT_NAME "ZOK_ExtPreviewText"
#define EXTCLASS_PREVIEWTEXT_TYPE 2
// Curves of the direction sample; preview object slots.
#define FLIPTEXT_CURVES 10
#define PREVIEW_MAX_OBJECTS 100

extern ProExtobjClass extclass_fliptext;
extern ProExtobj extobj_fliptext;
extern ProExtobjClass extclass_previewtext;
extern ProExtobj extobj_previewtext[PREVIEW_MAX_OBJECTS];
extern int extobj_count;
extern int preview_class_created;
extern int preview_shown;

ProError ExtFlipTextCreate(ProSelection sel);
ProError ExtFlipTextFlip(void);
ProError ExtFlipTextDelete(void);
ProError ExtFlipTextClassCreate(void);
ProError ExtFlipTextClassDelete(void);
void ExtFlipTextCurvesInit(ProCurvedata pro_curve[FLIPTEXT_CURVES]);

void ExtPreviewTextShow(void);
ProError ExtPreviewTextCreate(double origin[2], TextTransform *tr, ProMatrix skettransform);
ProError ExtPreviewTextDelete(int delete_class);
ProError ExtPreviewTextClassCreate(void);
ProError ExtPreviewTextClassDelete(void);
ProError ZOK_Pro2dEntdefArray_to_CurveData(ProArray entity, DynArray *lines);
ProError ZOK_Pro2dEnt_to_Curvedata(Pro2dEntdef *ent, DynArray *lines);
