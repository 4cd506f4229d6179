// The set-up of a command as the benchmarks drive it through the stand-in host, in one process:
// the start of a plain benchmark program with its report apart from the add-in's output, the
// font and the line, and a create on a fresh part up to its text menus.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ProToolkit.h"
#include "feattree.h"
#include "host.h"
#include "model.h"
#include "transform.h"
#include "vmain.h"
#include "vy_text.h"

namespace benchsteps {

// A benchmark's start as a plain program: the report goes on to where standard output went, the
// add-in's log into log_path ("/dev/null" when it is null) and standard error to /dev/null, and
// the host and the add-in's settings are fresh. Returns the report's stream, null when it cannot
// be had.
inline std::FILE *ReportAsideStart(const char *log_path)
{
    std::fflush(stdout);
    std::FILE *report = fdopen(dup(1), "w");
    int aside = open(log_path != nullptr ? log_path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_WRONLY);
    dup2(aside, 1);
    dup2(null, 2);
    close(aside);
    close(null);

    vyx::host::reset();
    const std::string text = std::string(VYX_SOURCE_ROOT) + "/text/usascii";
    vyxtk_directories_set(text.c_str(), (text + "/menus").c_str());
    TextInitDefaults();
    SetTransform(nullptr, TRANSFORM_RESET);
    return report;
}

// The font (directory with its closing slash, file name) and the text line of the next build;
// false when they do not fit the add-in's fields.
inline bool FontAndLine(const std::string &dir, const std::string &file, const std::u16string &text)
{
    if (dir.size() >= sizeof fonts_dir || file.size() >= sizeof TTF_s_f.file || text.size() >= VY_MAX_LINE_LEN)
        return false;
    std::snprintf(fonts_dir, sizeof fonts_dir, "%s", dir.c_str());
    std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", file.c_str());
    std::memset(TTF_s_f.str, 0, sizeof TTF_s_f.str);
    std::copy(text.begin(), text.end(), TTF_s_f.str);
    std::memset(&transform, 0, sizeof transform);
    Textdata.justify = TEXT_JUSTIFY_LEFT;
    return true;
}

// A fresh part, and the create up to where its text is built: the sketch plane, the orientation
// reference, the incomplete feature with the dimensioning reference and the origin, and the
// settings. The text data is released first; the caller builds it.
inline bool CreateUpToText()
{
    ZOK_TextDataDone(&Textdata);
    vyx::host::transcript().clear();
    vyx::host::new_part_model();
    vyx::host::session().load_text("pick BLOCK_FRONT at 50 25 30\n"
                                   "pick BLOCK_TOP at 50 50 15\n"
                                   "pick BLOCK_RIGHT at 100 25 15\n",
                                   "bench.ses");
    edit_mode = EDIT_MODE_CREATE;
    sec_orient = PRO_SEC_ORIENT_DIR_UP;
    if (SelectSketPlane() != 0 || SaveSketSelection() != 0 || SelectPlane(SELECT_ORIENT_REF, &ref1) != 0 ||
        IncompleteDtmCurveCreate() != 0)
        return false;
    SetTransform(nullptr, TRANSFORM_INIT);
    return true;
}

}  // namespace benchsteps
