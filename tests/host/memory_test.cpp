// The memory of a session: whatever its shape (many short lines, one line as long as the file,
// expect lines that keep the transcript), reading and running a session takes at most four
// times the size of its file beside what the host held before.
//
// This program counts the heap itself: it replaces the global operator new and delete (for the
// host's library too, which calls them through the program), keeping the bytes in use and
// their peak. Nothing here is timed.

#include "fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

namespace {

size_t in_use = 0;
size_t peak = 0;

// Each block carries its size in front of it, so that delete knows what it gives back.
const size_t header = 16;   // keeps the alignment of malloc

void *counted_new(size_t n)
{
    auto *p = static_cast<unsigned char *>(std::malloc(n + header));
    if (p == nullptr)
        throw std::bad_alloc();
    *reinterpret_cast<size_t *>(p) = n;
    in_use += n;
    if (in_use > peak)
        peak = in_use;
    return p + header;
}

void counted_delete(void *block) noexcept
{
    if (block == nullptr)
        return;
    auto *p = static_cast<unsigned char *>(block) - header;
    in_use -= *reinterpret_cast<size_t *>(p);
    std::free(p);
}

}  // namespace

void *operator new(size_t n) { return counted_new(n); }
void *operator new[](size_t n) { return counted_new(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept
{
    try {
        return counted_new(n);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](size_t n, const std::nothrow_t &t) noexcept { return operator new(n, t); }
void operator delete(void *p) noexcept { counted_delete(p); }
void operator delete[](void *p) noexcept { counted_delete(p); }
void operator delete(void *p, size_t) noexcept { counted_delete(p); }
void operator delete[](void *p, size_t) noexcept { counted_delete(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { counted_delete(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { counted_delete(p); }

namespace {

using namespace vyx::host;

const size_t session_size = 2u << 20;

struct Shape {
    const char *name;
    std::string (*text)();   // a session of about session_size bytes
    bool reads_text;         // its last line is a type line, read as a line of text
};

void PrintTo(const Shape &s, std::ostream *os)
{
    *os << s.name;
}

std::string repeated(const std::string &line, const std::string &last = "")
{
    std::string t;
    t.reserve(session_size);
    while (t.size() + line.size() + last.size() <= session_size)
        t += line;
    return t + last;
}

class SessionMemory : public HostTest, public ::testing::WithParamInterface<Shape> {
protected:
    void TearDown() override
    {
        transcript().set_stream(nullptr);
        if (console_ != nullptr)
            std::fclose(console_);
        reset();
    }
    std::string path_ = scratch(std::string(GetParam().name) + ".ses");
    std::FILE *console_ = nullptr;
};

TEST_P(SessionMemory, StaysWithinFourTimesTheFile)
{
    size_t file_size = 0;
    {
        const std::string text = GetParam().text();
        file_size = text.size();
        std::ofstream(path_, std::ios::binary) << text;
    }
    // As vyxhost runs it: the transcript on a console.
    console_ = std::fopen("/dev/null", "w");
    ASSERT_NE(console_, nullptr);
    show_transcript_on(console_);
    const size_t before = in_use;
    peak = in_use;
    session().load_file(path_);
    EXPECT_TRUE(session().run_prologue()) << error();
    if (GetParam().reads_text) {
        char16_t answer[81];
        EXPECT_EQ(ProMessageStringRead(81, answer), PRO_TK_NO_ERROR) << error();
        EXPECT_EQ(std::u16string(answer), std::u16string(80, u'y'));
    }
    EXPECT_FALSE(session().next_event("the end").has_value());
    EXPECT_FALSE(stopped()) << error();
    EXPECT_TRUE(session().ended());
    EXPECT_LE(peak - before, 4 * file_size) << "peak " << (peak - before) << " bytes for a file of " << file_size;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SessionMemory,
    ::testing::Values(
        Shape{"ManyShortLines", [] { return repeated("echo x\n"); }, false},
        // The transcript is kept from the start for the expect line at the end.
        Shape{"ManyShortLinesThenAnExpect", [] { return repeated("echo x\n", "expect no-transcript \"never\"\n"); }, false},
        // Each expect line moves the cursor: what lies behind it is forgotten.
        Shape{"ManyExpectsThatMatch", [] { return repeated("echo x\nexpect transcript \"echo: x\"\n"); }, false},
        Shape{"ManyComments", [] { return repeated("# a comment that takes up a line of the session\n"); }, false},
        Shape{"OneLongLine", [] { return "echo " + std::string(session_size - 6, 'x') + "\n"; }, false},
        Shape{"OneLongQuotedWord", [] { return "echo \"" + std::string(session_size - 8, 'x') + "\"\n"; }, false},
        Shape{"OneLongAnswer", [] { return "type " + std::string(session_size - 6, 'y') + "\n"; }, true}),
    [](const ::testing::TestParamInfo<Shape> &i) { return std::string(i.param.name); });

}  // namespace
