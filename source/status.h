#pragma once

// The status check and the log: last_status, CheckStatus with the host's status names
// (StatusName), the two print functions LogPrint and ErrorPrint, and the macro STATUS_CHECK
// through which every checked call is written.
//
// The log is standard output (start-up reopens it onto vyxtext.err); error lines go to standard
// error. Every host call whose result is a status, and every own step whose failure matters,
// goes through STATUS_CHECK, which makes the call, hands its text, "../source/<module>.cpp" and
// the line to CheckStatus together with the result, stores the result in last_status and hands
// it back as a ProError. The call's text is what a failure's log line quotes, so it is written
// at the site exactly as the log is to show it. A checked call is spelt one of three ways:
//
//     STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "TEXT DIR", &menuId ) );   // only logged
//     if (STATUS_CHECK( SelectSketPlane() ) != PRO_TK_NO_ERROR)                  // it decides
//         return;
//     ProError st = STATUS_CHECK( ProParameterInit( feature, name, param ) );   // it is kept
//
// and the caller reads the status the check hands back, not last_status after it. The module's
// file name is taken from the file being compiled; a file may name its module itself by
// defining VYX_MODULE (for example "vmain") before it includes this header.

#include "ProToolkit.h"

#include <string>

// The status of the most recent wrapped call. Zero at load, never reset.
extern int last_status;

// When status is not 0, writes "CALL; FILE, line LINE: Error number STATUS (NAME)\n" to
// standard output. Returns status unchanged.
int CheckStatus(const char *call, const char *file, int line, int status);

// The host's name of a status; " " (one blank) for a positive value or one below -45.
const char *StatusName(int status);

// printf-style lines to the log (standard output) and to standard error.
void LogPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ErrorPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

#ifdef VYX_MODULE
#define VYX_SOURCE_FILE ("../source/" VYX_MODULE ".cpp")
#else
namespace {
// "../source/" followed by the file name of the source file being compiled.
inline const char *vyx_source_file()
{
    static const std::string path = [] {
        std::string file = __BASE_FILE__;
        std::string::size_type slash = file.find_last_of('/');
        return std::string("../source/") + (slash == std::string::npos ? file : file.substr(slash + 1));
    }();
    return path.c_str();
}
}  // namespace
#define VYX_SOURCE_FILE (vyx_source_file())
#endif

// The checked call: the status of the call, also stored in last_status.
#define STATUS_CHECK(...) \
    ((ProError)(last_status = CheckStatus(#__VA_ARGS__, VYX_SOURCE_FILE, __LINE__, (__VA_ARGS__))))
