// Calls the host does not offer yet. Each answers PRO_TK_NOT_IMPLEMENTED, so that the
// plug-in always links and runs; a group goes away when the part of the host behind it is
// written (sections, element trees, features, parameters, display objects).

#include "host.h"

namespace {

// Writes a transcript entry for a call the host cannot carry out and hands back the error that the
// plug-in sees. The macro below expands to one C function for an API name and parameter list, and
// that function passes its own name here. No model data is read or changed in between. The
// argument values are dropped before control arrives, so results that a caller expects through
// pointers stay as they were.
ProError pending(const char *call)
{
    // A plug-in may ignore the returned code, so the transcript entry is what shows that a call
    // had no effect. ProSectionSolve, for example, leaves "ProSectionSolve: not available in this
    // host" under "host". The name is made a std::string first because two C strings cannot be
    // joined with +. Repeated calls add an entry each time; nothing here merges them.
    vyx::host::transcript().add("host", std::string(call) + ": not available in this host");
    // Allocating, reading and freeing calls get the same answer, so a caller must test it before
    // using an output. After ProElementAlloc, for example, the handle still holds whatever the
    // caller put there, and ProElementFree does not reset it either.
    return PRO_TK_NOT_IMPLEMENTED;
}

}  // namespace

// params is the whole parenthesised list, so its commas do not split it into further macro
// arguments, and it holds types without names because the body uses none of them. extern "C" gives
// the plain symbol that a plug-in links against, and __func__ expands inside the generated
// function, so it yields ProValueAlloc and not pending. The list must agree with a declaration of
// the same function in the included headers, or the compiler refuses it. A line has to go when a
// real definition of that name is added, since the two would clash.
#define VYXHOST_PENDING(name, params)             \
    extern "C" ProError name params                \
    {                                              \
        VYXHOST_CALL();                            \
        return pending(__func__);                  \
    }

// ---- Sections -----------------------------------------------------------------------------
VYXHOST_PENDING(ProSectionEntityAdd, (ProSection, Pro2dEntdef *, int *))
VYXHOST_PENDING(ProSectionEntityGet, (ProSection, int, Pro2dEntdef **))
VYXHOST_PENDING(ProSectionEntityIdsGet, (ProSection, ProIntlist *, int *))
VYXHOST_PENDING(ProSectionEntityReplace, (ProSection, int, int))
VYXHOST_PENDING(ProSectionEntityDelete, (ProSection, int))
VYXHOST_PENDING(ProSectionEntityEval, (ProSection, int, double, Pro3dPnt, Pro3dPnt, Pro3dPnt))
VYXHOST_PENDING(ProSectionEntityFromProjection, (ProSection, ProSelection, int *))
VYXHOST_PENDING(ProSectionEntityIsProjection, (ProSection, int, ProBoolean *))
VYXHOST_PENDING(ProSectionLocationGet, (ProSection, ProMatrix))
VYXHOST_PENDING(ProSecdimCreate, (ProSection, int[], int[], int, ProSecdimType, Pro2dPnt, int *))
VYXHOST_PENDING(ProSecdimDelete, (ProSection, int))
VYXHOST_PENDING(ProSecdimIdsGet, (ProSection, ProIntlist *, int *))
VYXHOST_PENDING(ProSectionEpsilonSet, (ProSection, double))
VYXHOST_PENDING(ProSectionSolve, (ProSection, ProWSecerror *))
VYXHOST_PENDING(ProSecerrorAlloc, (ProWSecerror *))
VYXHOST_PENDING(ProSecerrorCount, (ProWSecerror *, int *))
VYXHOST_PENDING(ProSecerrorMsgGet, (ProWSecerror, int, ProMsg))
VYXHOST_PENDING(ProSecerrorFree, (ProWSecerror *))

// ---- Element trees, paths and values ------------------------------------------------------
VYXHOST_PENDING(ProValueAlloc, (ProValue *))
VYXHOST_PENDING(ProValueDataSet, (ProValue, ProValueData *))
VYXHOST_PENDING(ProValueDataGet, (ProValue, ProValueData *))
VYXHOST_PENDING(ProValueFree, (ProValue))
VYXHOST_PENDING(ProElementAlloc, (ProElemId, ProElement *))
VYXHOST_PENDING(ProElementFree, (ProElement *))
VYXHOST_PENDING(ProElementValueSet, (ProElement, ProValue))
VYXHOST_PENDING(ProElementValueGet, (ProElement, ProValue *))
VYXHOST_PENDING(ProElempathAlloc, (ProElempath *))
VYXHOST_PENDING(ProElempathDataSet, (ProElempath, ProElempathItem[], int))
VYXHOST_PENDING(ProElempathFree, (ProElempath *))
VYXHOST_PENDING(ProElemtreeElementAdd, (ProElement, ProElempath, ProElement))
VYXHOST_PENDING(ProElemtreeElementGet, (ProElement, ProElempath, ProElement *))
VYXHOST_PENDING(ProElemtreeElementRemove, (ProElement, ProElempath, ProElement *))

// ---- Features -----------------------------------------------------------------------------
VYXHOST_PENDING(ProFeatureCreate, (ProSelection, ProElement, ProFeatureCreateOptions[], int, ProFeature *, ProErrorlist *))
VYXHOST_PENDING(ProFeatureRedefine,
                (ProAsmcomppath *, ProFeature *, ProElement, ProFeatureCreateOptions[], int, ProErrorlist *))
VYXHOST_PENDING(ProFeatureDelete, (ProSolid, int[], int, ProFeatureDeleteOptions[], int))
VYXHOST_PENDING(ProFeatureElemValueGet, (ProFeature *, ProElempath, ProValue *))
VYXHOST_PENDING(ProFeatureElemtreeCreate, (ProFeature *, ProElement *))
VYXHOST_PENDING(ProFeatureSolidGet, (ProFeature *, ProSolid *))
VYXHOST_PENDING(ProFeatureInsertModeActivate, (ProFeature *))
VYXHOST_PENDING(ProInsertModeCancel, (ProSolid, ProBoolean))

// ---- Parameters ---------------------------------------------------------------------------
VYXHOST_PENDING(ProParamvalueSet, (ProParamvalue *, void *, ProParamvalueType))
VYXHOST_PENDING(ProParamvalueTypeGet, (ProParamvalue *, ProParamvalueType *))
VYXHOST_PENDING(ProParamvalueValueGet, (ProParamvalue *, ProParamvalueType, void *))
VYXHOST_PENDING(ProParameterInit, (ProModelitem *, const char16_t *, ProParameter *))
VYXHOST_PENDING(ProParameterCreate, (ProModelitem *, const char16_t *, ProParamvalue *, ProParameter *))
VYXHOST_PENDING(ProParameterValueSet, (ProParameter *, ProParamvalue *))
VYXHOST_PENDING(ProParameterValueGet, (ProParameter *, ProParamvalue *))

// ---- Display objects, matrices, repaint, information window --------------------------------
VYXHOST_PENDING(ProExtobjClassCreate, (ProExtobjClass *))
VYXHOST_PENDING(ProExtobjClassDelete, (ProExtobjClass *))
VYXHOST_PENDING(ProExtobjCreate, (ProExtobjClass *, ProModelitem *, ProExtobj *))
VYXHOST_PENDING(ProExtobjDelete, (ProExtobj *, ProExtobjClass *))
VYXHOST_PENDING(ProExtobjReusableSet, (ProExtobj *))
VYXHOST_PENDING(ProExtobjdataAdd, (ProExtobj *, ProExtobjClass *, ProWExtobjdata))
VYXHOST_PENDING(ProExtobjdataGet, (ProExtobj *, ProExtobjClass *, ProExtobjdatatype, ProWExtobjdata *))
VYXHOST_PENDING(ProExtobjdataSet, (ProExtobj *, ProExtobjClass *, ProWExtobjdata))
VYXHOST_PENDING(ProExtobjdataFree, (ProWExtobjdata *))
VYXHOST_PENDING(ProDispdatAlloc, (ProWExtobjdata *))
VYXHOST_PENDING(ProDispdatScaleSet, (ProWExtobjdata, double))
VYXHOST_PENDING(ProDispdatColorSet, (ProWExtobjdata, ProColortype))
VYXHOST_PENDING(ProDispdatLinestyleSet, (ProWExtobjdata, ProLinestyle))
VYXHOST_PENDING(ProDispdatPropsSet, (ProWExtobjdata, int *, int))
VYXHOST_PENDING(ProDispdatTrfSet, (ProWExtobjdata, ProMatrix))
VYXHOST_PENDING(ProDispdatTrfGet, (ProWExtobjdata, ProMatrix))
VYXHOST_PENDING(ProDispdatEntsSet, (ProWExtobjdata, ProCurvedata *, int))
VYXHOST_PENDING(ProViewMatrixGet, (ProMdl, ProView, ProMatrix))
VYXHOST_PENDING(ProWindowCurrentMatrixGet, (ProMatrix))
VYXHOST_PENDING(ProMatrixInit, (ProVector, ProVector, ProVector, Pro3dPnt, ProMatrix))
VYXHOST_PENDING(ProWindowRepaint, (int))
VYXHOST_PENDING(ProInfoWindowDisplay, (const char16_t *, ProInfoWindowLocation *, ProInfoWindowSize *))
