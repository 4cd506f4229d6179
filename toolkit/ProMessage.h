#pragma once

// The message window and typed input.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

// Shows the text of key from the message file (a name resolved in the application's text
// directory). The arguments are pointers, one per numbered placeholder of the text, in the
// order of their numbers: "%0s" char *, "%0w" char16_t *, "%0d" int *, "%0f" and "%0(5.3)f"
// double *. A key missing from the file: PRO_TK_MSG_NOT_FOUND, and the key itself is shown.
PRO_TK_EXPORT ProError ProMessageDisplay(const char16_t *file, const char *key, ...);

// Typed input. A read that is aborted or answered with nothing returns a non-zero status and
// leaves the value as it was. A range (two values, lowest and highest) is enforced by the
// host: an answer outside it is refused and asked again. NULL means no range.
// The string read writes at most max_len units, the terminator included.
PRO_TK_EXPORT ProError ProMessageStringRead(int max_len, char16_t *buffer);
PRO_TK_EXPORT ProError ProMessageIntegerRead(int range[2], int *value);
PRO_TK_EXPORT ProError ProMessageDoubleRead(double range[2], double *value);

PRO_END_C_DECLS
