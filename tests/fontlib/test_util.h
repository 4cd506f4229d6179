// Helpers of the font library's tests: a temporary directory, fonts written into it, the open
// of a font with its standard error captured, and a watchdog for calls that could hang.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Things named like fonts that are not regular files, each made at a path by its maker (false
// when it cannot be made there).
struct NotRegularFile {
    const char* name;
    bool (*make)(const std::string& path);
};

inline void PrintTo(const NotRegularFile& kind, std::ostream* os) { *os << kind.name; }

inline bool makeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool fits = path.size() < sizeof address.sun_path;
    if (fits) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = fits && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);  // the socket file stays
    return bound;
}

inline const std::vector<NotRegularFile>& notRegularFiles() {
    static const std::vector<NotRegularFile> kinds = {
        {"Fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"LinkToADevice", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"Directory", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"Socket", makeSocket},
        {"LinkToAFifo",
         [](const std::string& p) {
             return mkfifo((p + ".fifo").c_str(), 0600) == 0 && symlink((p + ".fifo").c_str(), p.c_str()) == 0;
         }},
    };
    return kinds;
}

// Runs work in a child process and gives back the text it returns, or nothing when the child
// has not finished within the time limit (it is then killed): for calls that a fault would
// make wait for ever, such as an open of a FIFO. The child sees the parent's state as it was
// at the call; nothing it changes comes back but the text.
inline std::optional<std::string> runWithin(std::chrono::seconds limit, const std::function<std::string()>& work) {
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(channel[0]);
        const std::string text = work();
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(channel[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(channel[1]);
        _exit(done == text.size() ? 0 : 1);  // no exit handlers: they are the parent's
    }
    close(channel[1]);
    std::string text;
    bool finished = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{channel[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else {
            finished = n == 0;
            break;
        }
    }
    close(channel[0]);
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

}  // namespace fonttest
