// The set-up of a command as the benchmarks drive it through the stand-in host, in one process:
// the font and the line, and a create on a fresh part up to its text menus.
#pragma once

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
