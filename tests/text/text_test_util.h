#pragma once

// Shared set-up of the text tests: a fresh stand-in host with the shipped message and menu
// files, a scratch directory holding the plug-in's "fonts" directory, captures of the log and
// of standard error, tiny fonts written with the sfnt builder, and checks on placed entities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProToolkit.h"
#include "addin_standin.h"
#include "bspline.h"
#include "ent2d.h"
#include "host.h"
#include "menus.h"
#include "sfnt_builder.h"
#include "status.h"
#include "transform.h"
#include "vmain.h"
#include "vy_text.h"

namespace texttest {

namespace fs = std::filesystem;

inline const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Captures standard output (the log) or standard error while it lives.
class Capture {
public:
    explicit Capture(bool error = false) : error_(error)
    {
        std::fflush(error ? stderr : stdout);
        if (error)
            testing::internal::CaptureStderr();
        else
            testing::internal::CaptureStdout();
    }
    ~Capture() { Text(); }
    std::string Text()
    {
        if (!done_) {
            std::fflush(error_ ? stderr : stdout);
            text_ = error_ ? testing::internal::GetCapturedStderr() : testing::internal::GetCapturedStdout();
            done_ = true;
        }
        return text_;
    }

private:
    bool error_;
    bool done_ = false;
    std::string text_;
};

// A fresh host, a scratch plug-in directory with an empty fonts directory, the defaults set and
// the text data and settings cleared.
class TextFixture : public testing::Test {
protected:
    void SetUp() override
    {
        vyx::host::reset();
        // A parameterised test's name holds a '/': keep the scratch directory one level deep,
        // so that TearDown removes all of it.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::temp_directory_path() / ("vyxtext_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "fonts");
        auto &cfg = vyx::host::config();
        cfg.exec_path = (dir_ / "vyxtext.so").string();
        const std::string text = std::string(VYX_SOURCE_ROOT) + "/text/usascii";
        ASSERT_EQ(vyxtk_directories_set(text.c_str(), (text + "/menus").c_str()), PRO_TK_NO_ERROR);
        std::memset(&Textdata, 0, sizeof Textdata);
        std::memset(&transform, 0, sizeof transform);
        std::memset(&TTF_s_f, 0, sizeof TTF_s_f);
        {
            Capture log;
            TextInitDefaults();
        }
        DispatcherCalls().clear();
    }
    void TearDown() override
    {
        {
            Capture log;
            ZOK_TextDataDone(&Textdata);
        }
        vyx::host::reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string FontsDir() const { return (dir_ / "fonts").string() + "/"; }
    // Writes a font into the fonts directory and makes it the current font file.
    void UseFont(const sfnt::FontBuilder &font, const std::string &name)
    {
        ASSERT_TRUE(font.write(FontsDir() + name));
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", name.c_str());
    }
    // Copies a system font into the fonts directory; false when it is not there.
    bool UseSystemFont(const char *path, const std::string &name)
    {
        if (!fs::exists(path))
            return false;
        fs::copy_file(path, FontsDir() + name, fs::copy_options::overwrite_existing);
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "%s", name.c_str());
        return true;
    }
    void SetText(const std::u16string &text)
    {
        std::memset(TTF_s_f.str, 0, sizeof TTF_s_f.str);
        std::copy(text.begin(), text.end(), TTF_s_f.str);
    }
    ProError Build()
    {
        Capture log;
        Capture err(true);
        ProError status = ZOK_TextDataInit(&Textdata);
        log_ = log.Text();
        err_ = err.Text();
        return status;
    }
    // Runs the session's events for the prompts that follow.
    void Session(const std::string &events) { vyx::host::session().load_text(events, "test"); }
    std::vector<std::string> Messages(const std::string &key_prefix = "VYXTEXT") const
    {
        std::vector<std::string> keys;
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == "message" && e.key.rfind(key_prefix, 0) == 0)
                keys.push_back(e.key);
        return keys;
    }

    fs::path dir_;
    std::string log_, err_;
};

// Glyph helpers for the sfnt builder: an axis-aligned box contour.
inline sfnt::Contour Box(int x0, int y0, int x1, int y1)
{
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

// A tiny TrueType-style font: 'M' a box 0..1000 x 0..700 (advance 1000), 'A' and 'V' boxes of
// advance 600, ' ' without outline; kerning A V = -80.
inline sfnt::FontBuilder TinyFont()
{
    sfnt::FontBuilder f;
    uint16_t m = f.addGlyph(sfnt::simpleGlyph({Box(0, 0, 1000, 700)}), 1000, 0);
    uint16_t a = f.addGlyph(sfnt::simpleGlyph({Box(50, 0, 550, 700)}), 600, 50);
    uint16_t v = f.addGlyph(sfnt::simpleGlyph({Box(50, 0, 550, 700)}), 600, 50);
    uint16_t sp = f.addGlyph({}, 300, 0);
    f.map(u'M', m);
    f.map(u'A', a);
    f.map(u'V', v);
    f.map(u' ', sp);
    f.kerning = {{a, v, -80}};
    return f;
}

// Every coordinate of every entity of the text data is finite; the count of entities.
inline int CheckFinite(TextData *tdata)
{
    int n = 0;
    P_Pro2dEntdef e = nullptr;
    for (int k = 0; ZOK_TextDataEntityGet(tdata, k, &e) == PRO_TK_NO_ERROR; k++, n++) {
        EXPECT_NE(e, nullptr);
        if (e == nullptr)
            continue;
        switch (e->type) {
        case ENTTYPE_LINE: {
            auto *l = (Pro2dLinedef *)e;
            for (double v : {l->end1[0], l->end1[1], l->end2[0], l->end2[1]})
                EXPECT_TRUE(std::isfinite(v)) << "line " << k;
            break;
        }
        case ENTTYPE_ARC: {
            auto *a = (Pro2dArcdef *)e;
            for (double v : {a->center[0], a->center[1], a->start_angle, a->end_angle, a->radius})
                EXPECT_TRUE(std::isfinite(v)) << "arc " << k;
            break;
        }
        case ENTTYPE_SPLINE: {
            auto *s = (Pro2dSplinedef *)e;
            for (int i = 0; i < s->n_points; i++)
                EXPECT_TRUE(std::isfinite(s->point_arr[i][0]) && std::isfinite(s->point_arr[i][1]))
                    << "spline " << k << " point " << i;
            break;
        }
        default:
            ADD_FAILURE() << "entity " << k << " of type " << e->type;
        }
    }
    return n;
}

}  // namespace texttest
