#pragma once

// Parameters of model items.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

typedef int ProParamvalueType;
enum ProParamvalueTypes {
    PRO_PARAM_DOUBLE = 50,
    PRO_PARAM_STRING = 51,
    PRO_PARAM_INTEGER = 52,
    PRO_PARAM_BOOLEAN = 53,
    PRO_PARAM_NOTE_ID = 54,
    PRO_PARAM_VOID = 57
};

// A value: a double, a string line of at most 80 characters (ProLine), an integer, a boolean.
typedef struct {
    ProParamvalueType type;
    union {
        double d_val;
        int i_val;
        short l_val;
        ProLine s_val;
    } value;
} ProParamvalue;

typedef struct {
    ProType type;
    ProName id;
    ProModelitem owner;
} ProParameter;

// value points to a double, a char16_t string, an int or a ProBoolean by type. A string that
// does not fit the host's line is refused.
PRO_TK_EXPORT ProError ProParamvalueSet(ProParamvalue *param_value, void *value, ProParamvalueType type);
PRO_TK_EXPORT ProError ProParamvalueTypeGet(ProParamvalue *param_value, ProParamvalueType *type);
// Copies the value to value (a string: a ProLine).
PRO_TK_EXPORT ProError ProParamvalueValueGet(ProParamvalue *param_value, ProParamvalueType type, void *value);

// PRO_TK_E_NOT_FOUND when owner has no parameter of that name.
PRO_TK_EXPORT ProError ProParameterInit(ProModelitem *owner, const char16_t *name, ProParameter *param);
PRO_TK_EXPORT ProError ProParameterCreate(ProModelitem *owner, const char16_t *name, ProParamvalue *value,
                                          ProParameter *param);
PRO_TK_EXPORT ProError ProParameterValueSet(ProParameter *param, ProParamvalue *value);
PRO_TK_EXPORT ProError ProParameterValueGet(ProParameter *param, ProParamvalue *value);
// Removes the parameter from its owner; PRO_TK_E_NOT_FOUND when the owner has none of its name.
PRO_TK_EXPORT ProError ProParameterDelete(ProParameter *param);

PRO_END_C_DECLS
