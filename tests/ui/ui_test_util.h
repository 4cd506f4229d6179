#pragma once

// Shared set-up of the tests of the direction sample, the preview, the font menu and the
// report: the text fixture (a fresh host with the shipped message and menu files, a scratch
// plug-in directory with its fonts directory) with the display-object state of the add-in
// cleared, the scratch directory as the working directory, selections of the model's planes,
// a section with a frame, the add-in's menus registered, and a look at what the host holds.

#include "text_test_util.h"

#include <unistd.h>

#include <functional>
#include <memory>

#include "display.h"
#include "exttext.h"
#include "feattree.h"
#include "filelist.h"
#include "model.h"
#include "section.h"
#include "vy_glob.h"

namespace uitest {

using texttest::Capture;
namespace fs = std::filesystem;

class UiFixture : public texttest::TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        std::memset(&extclass_fliptext, 0, sizeof extclass_fliptext);
        std::memset(&extobj_fliptext, 0, sizeof extobj_fliptext);
        std::memset(&extclass_previewtext, 0, sizeof extclass_previewtext);
        std::memset(extobj_previewtext, 0, sizeof extobj_previewtext);
        extobj_count = 0;
        preview_class_created = 0;
        preview_shown = 0;
        section = nullptr;
        old_cwd_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        for (ProSelection &s : selections_)
            ProSelectionFree(&s);
        selections_.clear();
        section = nullptr;
        section_.reset();
        fs::current_path(old_cwd_);
        TextFixture::TearDown();
    }

    vyx::host::Model &Model() { return *vyx::host::current_model(); }

    // A lasting selection of a surface of the model (its pick point as the picked point).
    ProSelection Plane(const std::string &name)
    {
        ProModelitem item{PRO_SURFACE, Model().surface_by_name(name)->id, vyx::host::handle_of(&Model())};
        ProSelection s = nullptr;
        EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &s), PRO_TK_NO_ERROR);
        selections_.push_back(s);
        return s;
    }

    // A section on a plane, oriented by a reference, made the section of the command.
    void UseSection(const std::string &plane, int view_dir, int orient, const std::string &reference)
    {
        section_ = vyx::host::make_section();
        std::string why;
        ASSERT_TRUE(vyx::host::set_frame(*section_, Model(), Model().surface_by_name(plane)->id, view_dir, orient,
                                         Model().surface_by_name(reference)->id, why))
            << why;
        section = vyx::host::handle_of(*section_);
    }
    const double (&SectionMatrix() const)[4][4] { return section_->frame.matrix; }

    // Registers a menu of the add-in from its menu file.
    void RegisterMenu(const char *menu, const char *file)
    {
        int id = 0;
        ASSERT_EQ(ProMenuFileRegister(menu, file, &id), PRO_TK_NO_ERROR);
    }
    vyx::host::MenuButton *Button(const std::string &menu, const std::string &button)
    {
        vyx::host::Menu *m = vyx::host::menus().find(menu);
        return m == nullptr ? nullptr : m->button(button);
    }

    // The display objects shown, of a class or of all.
    std::vector<const vyx::host::ExtObject *> Objects(const std::string &cls = "") const
    {
        std::vector<const vyx::host::ExtObject *> out;
        for (auto &o : vyx::host::display().objects)
            if (cls.empty() || o.cls == cls)
                out.push_back(&o);
        return out;
    }
    bool ClassExists(const std::string &cls) const { return vyx::host::display().classes.count(cls) != 0; }

    // Transcript entries of a kind that hold a text.
    int TranscriptCount(const std::string &kind, const std::string &text) const
    {
        int n = 0;
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == kind && e.text.find(text) != std::string::npos)
                ++n;
        return n;
    }
    // The call an injected fault failed, or "" when none did.
    std::string FailedCall() const
    {
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == "fault")
                return e.text.substr(0, e.text.find(' '));
        return "";
    }

    // What the add-in holds of the host's that a fault may have left: the host's own account
    // of what the plug-in did not release ("" for nothing). A failed release cannot be helped
    // by its caller; only a failed call ending in "Free" may leave something.
    void ExpectNothingUnreleased(const std::string &context)
    {
        for (ProSelection &s : selections_)
            ProSelectionFree(&s);
        selections_.clear();
        vyx::host::faults().clear();  // a fault the run left unused fails no release
        {
            Capture log;
            ZOK_TextDataDone(&Textdata);  // its arrays are rightly held until now
        }
        std::string failed = FailedCall();
        std::string left = vyx::host::release_unreleased();
        bool failed_free = failed.size() > 4 && failed.compare(failed.size() - 4, 4, "Free") == 0;
        if (!failed_free) {
            EXPECT_EQ(left, "") << context << " (failed: " << failed << ")";
        }
    }

    // Runs life once to count its calls, then once with each of them failing in turn. Before
    // each run prepare sets the stage (its calls are not counted); after each failing run
    // check looks at what is left, given a text that names the failed call.
    void EachCallFailing(const std::function<void()> &prepare, const std::function<void()> &life,
                         const std::function<void(const std::string &)> &check, long at_least)
    {
        prepare();
        vyx::host::faults().clear();
        life();
        const long calls = vyx::host::faults().total();
        ASSERT_GE(calls, at_least);
        for (long k = 0; k <= calls; k++) {
            prepare();
            vyx::host::faults().clear();
            vyx::host::transcript().clear();
            vyx::host::faults().inject("*", PRO_TK_GENERAL_ERROR, 1, (int)k);
            life();
            check("call " + std::to_string(k) + " (" + FailedCall() + ")");
        }
    }

    std::vector<ProSelection> selections_;
    std::shared_ptr<vyx::host::Section> section_;
    fs::path old_cwd_;
};

// n copies of a text.
inline std::string Times(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// A text file's content, "" when it cannot be read.
inline std::string Slurp(const fs::path &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

}  // namespace uitest
