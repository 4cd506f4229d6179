// The font menu with the C heap failing: each allocation of one press of Font failing in turn
// (the listing, the two lists, each button name and help text, the chosen name). The press
// never crashes, keeps the font or takes the chosen one, unhighlights the button, and leaves
// nothing allocated (the sanitizer build's leak check sees the C heap).
//
// This program is linked with malloc and calloc wrapped (see CMakeLists.txt): the wrappers
// below make the n-th allocation after arming fail. Only the code linked statically into the
// program (the add-in's and the font library's) goes through them.

#include "ui_test_util.h"

namespace {

struct Heap {
    bool armed = false;
    long fail_at = -1;  // the allocation since arming that fails; -1: none
    long calls = 0;
};
Heap heap;

bool AllocationFails()
{
    if (!heap.armed)
        return false;
    return heap.calls++ == heap.fail_at;
}

}  // namespace

extern "C" {
void *__real_malloc(size_t);
void *__real_calloc(size_t, size_t);

void *__wrap_malloc(size_t n)
{
    return AllocationFails() ? nullptr : __real_malloc(n);
}

void *__wrap_calloc(size_t n, size_t size)
{
    return AllocationFails() ? nullptr : __real_calloc(n, size);
}
}

namespace {

using namespace uitest;

class FontMenuHeap : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        RegisterMenu("VYX TEXT", "vyxtext_textfont.mnu");
        std::snprintf(fonts_dir, sizeof fonts_dir, "%s", FontsDir().c_str());
        ASSERT_TRUE(texttest::TinyFont().write(FontsDir() + "a.nlf"));
        ASSERT_TRUE(texttest::TinyFont().write(FontsDir() + "c.ttf"));
        SetText(u"MAV");
    }
    // One press of Font choosing c.ttf, with allocation fail_at failing; the allocations made.
    long Press(long fail_at)
    {
        {
            Capture log;
            ZOK_TextDataDone(&Textdata);
        }
        std::snprintf(TTF_s_f.file, sizeof TTF_s_f.file, "a.nlf");
        EXPECT_EQ(ProMenubuttonHighlight("VYX TEXT", "Font"), PRO_TK_NO_ERROR);
        Session("choose c.ttf\n");
        Capture out;
        Capture err(true);
        heap = Heap{true, fail_at, 0};
        EXPECT_EQ(SearchRetrFont(nullptr, 0), 0);
        heap.armed = false;
        return heap.calls;
    }
};

TEST_F(FontMenuHeap, EveryAllocationFailingInTurn)
{
    const long allocations = Press(-1);
    ASSERT_STREQ(TTF_s_f.file, "c.ttf");
    ASSERT_GT(allocations, 6);
    for (long n = 0; n < allocations; n++) {
        Press(n);
        std::string context = "allocation " + std::to_string(n);
        std::string file = TTF_s_f.file;
        EXPECT_TRUE(file == "a.nlf" || file == "c.ttf") << context << ": " << file;
        EXPECT_FALSE(Button("VYX TEXT", "Font")->highlighted) << context;
        ExpectNothingUnreleased(context);
    }
}

}  // namespace
