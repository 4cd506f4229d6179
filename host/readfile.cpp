// Reading the host's input files (sessions, message and menu files, files an expect line
// looks into) with a limit: each is outside data, and a device or a runaway file such as
// /dev/zero must end in a clear error at once rather than fill the memory.

#include "host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyx::host {

namespace {

std::string size_text(size_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

bool read_bounded_fd(int fd, const std::string &name, const std::string &what, size_t limit, std::string &text,
                     std::string &error)
{
    text.clear();
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = name + ": is a directory, not " + what;
        return false;
    }
    // A regular file's text is given its room at once rather than grown by doubling, which
    // would leave as much again of the memory behind it.
    if (S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<unsigned long long>(st.st_size) <= limit)
        text.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = name + ": " + what + " cannot be read: " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (text.size() + static_cast<size_t>(n) > limit) {
            text.clear();
            text.shrink_to_fit();
            error = name + ": larger than " + what + " may be (" + size_text(limit) + ")";
            return false;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
}

bool read_bounded(const std::string &path, const std::string &what, size_t limit, std::string &text,
                  std::string &error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    bool ok = read_bounded_fd(fd, path, what, limit, text, error);
    close(fd);
    return ok;
}

bool same_file(const std::string &a, const std::string &b)
{
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_file(const std::string &path, int fd)
{
    struct stat sp {}, sf {};
    return stat(path.c_str(), &sp) == 0 && fstat(fd, &sf) == 0 && sp.st_dev == sf.st_dev && sp.st_ino == sf.st_ino;
}

bool file_contains(const std::string &path, const std::string &part, size_t limit, bool &found, std::string &error)
{
    found = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? "no file " + path : path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        error = path + ": is a directory, not a file";
        return false;
    }
    // Looked for chunk by chunk, keeping the end of the last chunk that a match may begin in,
    // so that the memory stays that of one chunk however large the file is.
    std::string window;
    size_t total = 0;
    char chunk[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": cannot be read: " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += static_cast<size_t>(n);
        if (total > limit) {
            error = path + ": larger than a file an expect line reads (" + size_text(limit) + ")";
            ok = false;
            break;
        }
        window.append(chunk, static_cast<size_t>(n));
        if (window.find(part) != std::string::npos) {
            found = true;
            break;
        }
        if (part.size() > 1 && window.size() >= part.size())
            window.erase(0, window.size() - (part.size() - 1));
        else if (part.size() <= 1)
            window.clear();
    }
    close(fd);
    return ok;
}

}  // namespace vyx::host
