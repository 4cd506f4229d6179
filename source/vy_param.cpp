// Not built yet: every function answers that it is not implemented.

#include "vy_param.h"

const char *const param_names[VYXT_PARAM_COUNT] = {
    "VYXT_ID", "VYXT_LINE", "VYXT_FONT", "VYXT_SIZE", "VYXT_SPACING", "VYXT_SHEAR",
    "VYXT_RADIUS", "VYXT_ROTATE", "VYXT_ORIG_X", "VYXT_ORIG_Y", "VYXT_JUSTIFY", "VYXT_DEFORM"};
const ProParamvalueType param_type[VYXT_PARAM_COUNT] = {
    PRO_PARAM_STRING, PRO_PARAM_STRING, PRO_PARAM_STRING, PRO_PARAM_DOUBLE,
    PRO_PARAM_INTEGER, PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE,
    PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE, PRO_PARAM_INTEGER, PRO_PARAM_INTEGER};
ProElement element_tree = nullptr;

ProError ZOK_FeatureAddParameter(ProFeature *, TextTransform *, TextData *, TTF_StrFile *, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_FeatureAddVyxTextParameter(ProFeature *, TextTransform *, TextData *, TTF_StrFile *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_FeatureReadParameter(ProFeature *, TextTransform *, TextData *, TTF_StrFile *, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_FeatureReadVyxTextParameter(ProFeature *, TextTransform *, TextData *, TTF_StrFile *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int VyxTextFeatureSelect(ProFeature *, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError VyxTextSelectFilter(ProSelection, ProAppData)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void VyxTextFeatureUnhighlight(void)
{
}

int VyxTextFeatureGetSection(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int VyxTextFeatureSectionRemove(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int VyxTextFeatureSetSection(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int VyxTextFeatureGetSectionOrigin(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int VyxTextFeatureRedefine(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void ElementTreeFree(void)
{
}

int ZOK_SectionBaseTest(ProSection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int ZOK_SectionDataTest(ProSection, TextData *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

