#pragma once

// The host's published names of its status values, one for each value from 0 down to -45.

#include "ProTypes.h"

#define PRO_TK_STATUS_NAME_COUNT 46

// pro_tk_status_names[k] is the name of status -k.
inline constexpr const char *pro_tk_status_names[PRO_TK_STATUS_NAME_COUNT] = {
    "PRO_TK_NO_ERROR",
    "PRO_TK_GENERAL_ERROR",
    "PRO_TK_BAD_INPUTS",
    "PRO_TK_USER_ABORT",
    "PRO_TK_E_NOT_FOUND",
    "PRO_TK_E_FOUND",
    "PRO_TK_LINE_TOO_LONG",
    "PRO_TK_CONTINUE",
    "PRO_TK_BAD_CONTEXT",
    "PRO_TK_NOT_IMPLEMENTED",
    "PRO_TK_OUT_OF_MEMORY",
    "PRO_TK_COMM_ERROR",
    "PRO_TK_NO_CHANGE",
    "PRO_TK_SUPP_PARENTS",
    "PRO_TK_PICK_ABOVE",
    "PRO_TK_INVALID_DIR",
    "PRO_TK_INVALID_FILE",
    "PRO_TK_CANT_WRITE",
    "PRO_TK_INVALID_TYPE",
    "PRO_TK_INVALID_PTR",
    "PRO_TK_UNAV_SEC",
    "PRO_TK_INVALID_MATRIX",
    "PRO_TK_INVALID_NAME",
    "PRO_TK_NOT_EXIST",
    "PRO_TK_CANT_OPEN",
    "PRO_TK_ABORT",
    "PRO_TK_NOT_VALID",
    "PRO_TK_INVALID_ITEM",
    "PRO_TK_MSG_NOT_FOUND",
    "PRO_TK_MSG_NO_TRANS",
    "PRO_TK_MSG_FMT_ERROR",
    "PRO_TK_MSG_USER_QUIT",
    "PRO_TK_MSG_TOO_LONG",
    "PRO_TK_CANT_ACCESS",
    "PRO_TK_OBSOLETE_FUNC",
    "PRO_TK_NO_COORD_SYSTEM",
    "PRO_TK_E_AMBIGUOUS",
    "PRO_TK_E_DEADLOCK",
    "PRO_TK_E_BUSY",
    "PRO_TK_E_IN_USE",
    "PRO_TK_NO_LICENSE",
    "PRO_TK_BSPL_UNSUITABLE_DEGREE",
    "PRO_TK_BSPL_NON_STD_END_KNOTS",
    "PRO_TK_BSPL_MULTI_INNER_KNOTS",
    "PRO_TK_BAD_SRF_CRV",
    "PRO_TK_EMPTY",
};

// The name of a status; " " (one blank) for a positive value or one below -45.
inline const char *ProTkStatusName(int status)
{
    if (status > 0 || status < -(PRO_TK_STATUS_NAME_COUNT - 1))
        return " ";
    return pro_tk_status_names[-status];
}

// The status of a name, or 1 (no status) when the name is none of the host's.
inline int ProTkStatusByName(const char *name)
{
    for (int k = 0; k < PRO_TK_STATUS_NAME_COUNT; ++k) {
        const char *a = pro_tk_status_names[k];
        const char *b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0')
            return -k;
    }
    return 1;
}
