#pragma once

// The direction sample and the preview: temporary display objects on the part model. The
// sample (class "ZOK_ExtFlipText") shows two letters on the sketch plane while the text
// direction is chosen, and Flip turns it over; the preview (class "ZOK_ExtPreviewText") draws
// the placed lettering, one object per character, until the next Preview, Done or Quit. Below:
// the two classes, the module's state, then the functions of the sample and of the preview.

#include "ProToolkit.h"
#include "fontlib/dynarray.h"
#include "transform.h"

// The two display classes: name and class number.
#define EXTCLASS_FLIPTEXT_NAME "ZOK_ExtFlipText"
#define EXTCLASS_FLIPTEXT_TYPE 1
#define EXTCLASS_PREVIEWTEXT_NAME "ZOK_ExtPreviewText"
#define EXTCLASS_PREVIEWTEXT_TYPE 2
// Curves of the direction sample; preview object slots.
#define FLIPTEXT_CURVES 10
#define PREVIEW_MAX_OBJECTS 100

// The classes and their objects: the sample, and the preview's objects, one per character
// shown, extobj_count of the slots in use.
extern ProExtobjClass extclass_fliptext;
extern ProExtobj extobj_fliptext;
extern ProExtobjClass extclass_previewtext;
extern ProExtobj extobj_previewtext[PREVIEW_MAX_OBJECTS];
extern int extobj_count;
// Whether the preview class exists in the host, and whether a preview was completed and its
// objects stand.
extern int preview_class_created;
extern int preview_shown;

// ---- The direction sample --------------------------------------------------------------------
// Shows the sample at the picked point of the sketch plane sel, in the plane: its class, its
// display data at the view's scale and its object. A status; 0 once the class and the display
// data exist.
ProError ExtFlipTextCreate(ProSelection sel);
// Turns the sample over (Flip): the status of its last host call.
ProError ExtFlipTextFlip(void);
// Removes the sample and its class: the status of the repaint.
ProError ExtFlipTextDelete(void);
// Makes and deletes the sample's class (a class left over from a failed delete is deleted and
// made again).
ProError ExtFlipTextClassCreate(void);
ProError ExtFlipTextClassDelete(void);
// The ten curves of the sample's two letters.
void ExtFlipTextCurvesInit(ProCurvedata pro_curve[FLIPTEXT_CURVES]);

// ---- The preview -----------------------------------------------------------------------------
// The Preview button: the placed text drawn where Done would put it, in place of an earlier
// preview; the outcome is in the status word.
void ExtPreviewTextShow(void);
// Draws the text data's characters placed by tr at origin, one object each, with the sketch's
// placement skettransform. A status; a preview that stops early leaves no object behind.
ProError ExtPreviewTextCreate(double origin[2], TextTransform *tr, ProMatrix skettransform);
// Removes the preview's objects, and with delete_class their class too (TRUE at Done and
// Quit). The status word as the last checked call left it.
ProError ExtPreviewTextDelete(bool delete_class);
// Makes the preview class once per command, and deletes it; 0 when there is nothing to do.
ProError ExtPreviewTextClassCreate(void);
ProError ExtPreviewTextClassDelete(void);
// Appends the display curves of every entity of a host entity array to lines (a DynArray of
// ProCurvedata), and those of one entity: a line, an arc, or the polyline through a spline's
// points.
ProError ZOK_Pro2dEntdefArray_to_CurveData(ProArray entity, DynArray *lines);
ProError ZOK_Pro2dEnt_to_Curvedata(Pro2dEntdef *ent, DynArray *lines);
