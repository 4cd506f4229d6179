// Not built yet: every function answers that it is not implemented.

#include "exttext.h"

ProExtobjClass extclass_fliptext = {};
ProExtobj extobj_fliptext = {};
ProExtobjClass extclass_previewtext = {};
ProExtobj extobj_previewtext[PREVIEW_MAX_OBJECTS] = {};
int extobj_count = 0;
int preview_class_created = 0;
int preview_shown = 0;

ProError ExtFlipTextCreate(ProSelection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtFlipTextFlip(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtFlipTextDelete(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtFlipTextClassCreate(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtFlipTextClassDelete(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void ExtFlipTextCurvesInit(ProCurvedata [FLIPTEXT_CURVES])
{
}

void ExtPreviewTextShow(void)
{
}

ProError ExtPreviewTextCreate(double [2], TextTransform *, ProMatrix)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtPreviewTextDelete(int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtPreviewTextClassCreate(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ExtPreviewTextClassDelete(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_Pro2dEntdefArray_to_CurveData(ProArray, DynArray *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_Pro2dEnt_to_Curvedata(Pro2dEntdef *, DynArray *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

