// The status check and the log: last_status, the check that writes a failure's line, the
// host's status names (looked up in the toolkit's table), and the two print functions. The
// macro STATUS_CHECK, which hands each checked call's text, file and line to the check, and
// the three ways a checked call is written, are in status.h.

#include "status.h"

#include <cstdarg>
#include <cstdio>

#include "ProErrorNames.h"

int last_status = 0;

const char *StatusName(int status)
{
    return ProTkStatusName(status);
}

int CheckStatus(const char *call, const char *file, int line, int status)
{
    if (status != 0)
        std::printf("%s; %s, line %d: Error number %d (%s)\n", call, file, line, status, StatusName(status));
    return status;
}

void LogPrint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
}

void ErrorPrint(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
