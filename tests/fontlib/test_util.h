// Helpers of the font library's tests: a temporary directory, fonts written into it, and the
// open of a font with its standard error captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fontlib/ttf.h"
#include "sfnt_builder.h"

namespace fonttest {

class TempDir {
public:
    // A directory of its own (mkdtemp) in the test's temporary directory.
    TempDir() {
        std::string pattern = testing::TempDir() + "fontlib_test_XXXXXX";
        const char* made = mkdtemp(pattern.data());
        path_ = made ? made : testing::TempDir();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string write(const std::string& name, const sfnt::Bytes& bytes) const {
        const std::string p = file(name);
        sfnt::FontBuilder::writeFile(p, bytes);
        return p;
    }

private:
    std::string path_;
};

// Standard error captured while it lives. The capture ends however the scope is left, a
// failed ASSERT included: a capture left open keeps gtest's capture file, and the next one
// aborts the program (only one may exist), leaving every temporary directory behind.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    ~StderrCapture() { text(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // What standard error received; the capture ends at the first call.
    const std::string& text() {
        if (!done_) {
            done_ = true;
            text_ = testing::internal::GetCapturedStderr();
        }
        return text_;
    }

private:
    bool done_ = false;
    std::string text_;
};

// Number of file descriptors the process holds open: a font file left open shows here.
inline int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

inline std::u16string wide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// An open font over the bytes of a file; closed at the end of its scope.
class OpenFont {
public:
    explicit OpenFont(const sfnt::Bytes& bytes, const std::string& name = "test.ttf") {
        path_ = dir_.write(name, bytes);
        testing::internal::CaptureStderr();
        ok_ = TTF_initialize(&font_, path_.c_str()) == 1;
        errors_ = testing::internal::GetCapturedStderr();
    }
    explicit OpenFont(const sfnt::FontBuilder& builder) : OpenFont(builder.build()) {}
    ~OpenFont() {
        if (ok_) TTF_done(&font_);
    }
    OpenFont(const OpenFont&) = delete;
    OpenFont& operator=(const OpenFont&) = delete;

    bool ok() const { return ok_; }
    const std::string& errors() const { return errors_; }  // standard error of the open
    TTF_Font* font() { return &font_; }
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
    TTF_Font font_{};
    bool ok_ = false;
    std::string errors_;
};

// A square contour of four on-curve points from (x, y) with side s.
inline sfnt::Contour square(int x, int y, int s) {
    return {{x, y, true}, {x + s, y, true}, {x + s, y + s, true}, {x, y + s, true}};
}

}  // namespace fonttest
