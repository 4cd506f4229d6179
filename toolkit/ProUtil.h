#pragma once

// What the add-in asks of the host besides models and menus: strings, the plug-in's own path,
// the host's edition and mode, the current model and its units.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

// Whole-string conversions (UTF-8 <-> UTF-16). The destination must hold the whole result;
// each returns its first argument.
PRO_TK_EXPORT char16_t *ProStringToWstring(char16_t *wide, const char *narrow);
PRO_TK_EXPORT char *WideToNarrowCopy(char *narrow, const char16_t *wide);
// The same into a destination of size units (bytes), terminator included: what does not fit is
// left out at a whole character. A narrow character takes one to four bytes, so a wide text of
// n units can need up to 3n bytes.
PRO_TK_EXPORT char16_t *ProStringToWstringN(char16_t *wide, size_t size, const char *narrow);
PRO_TK_EXPORT char *WideToNarrowCopyN(char *narrow, size_t size, const char16_t *wide);

// The full path of the loaded plug-in's file.
PRO_TK_EXPORT ProError ProToolkitApplExecPathGet(ProPath path);

// PRO_B_TRUE when the host runs as PT/Modeler.
PRO_TK_EXPORT ProBoolean ProIsPTModeler(void);

// The host's current mode (PRO_MODE_PART, ...).
PRO_TK_EXPORT ProError ProModeCurrentGet(ProMode *mode);

// The current model, or NULL.
PRO_TK_EXPORT void *pro_get_current_object(void);

// Length-unit code of a model: 1 inch, 2 foot, 11 millimetre, 12 centimetre, 13 metre.
// Returns non-zero on success, 0 on failure. what is PRODB_UNITS_LENGTH (0) for the length
// unit; factor and offset receive the unit's size in millimetres and 0.
#define PRODB_UNITS_LENGTH 0
#define PRODB_UNIT_INCH 1
#define PRODB_UNIT_FOOT 2
#define PRODB_UNIT_MM 11
#define PRODB_UNIT_CM 12
#define PRODB_UNIT_M 13
PRO_TK_EXPORT int prodb_get_model_units(void *model, int what, int *unit, double *factor, double *offset);

// The stand-alone entry of a toolkit application; in DLL mode the host refuses it.
PRO_TK_EXPORT int ProToolkitMain(int argc, char *argv[]);

PRO_END_C_DECLS
