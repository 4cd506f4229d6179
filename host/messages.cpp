// The message window: message files, placeholders, and typed input.
//
// A message file holds one entry per line, "KEY | TEXT"; blank lines and lines beginning with
// '#' are skipped. Placeholders in a text are numbered from 0: "%0s" a narrow string, "%0w" a
// wide string, "%0d" an integer, "%0f" or "%0(5.3)f" a double (width and precision), "%%" a
// percent sign.

#include "host.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <sstream>

#include <unistd.h>

namespace vyx::host {

namespace {

// One entry of a message file. An entry whose text does not fit its key is kept with the
// reason, so that showing it shows the key and says why.
struct MessageText {
    std::string text;
    int line = 0;
    std::string unfit;   // why the text cannot be shown for its key, "" when it can
};

struct MessageFile {
    bool ok = false;
    std::string error;
    std::map<std::string, MessageText> texts;
};

struct Messages {
    std::map<std::string, MessageFile> files;   // by path
    std::string last_prompt;
    std::string last_key;
};

Messages &messages()
{
    static Messages instance;
    return instance;
}

const bool reset_registered = (on_reset([] { messages() = Messages(); }), true);

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A placeholder at text[i] ('%'): its number, width and precision (-1 when not given), its
// conversion and the index behind it. False when text[i] begins no placeholder.
struct Placeholder {
    int number = 0;
    int width = -1;
    int precision = -1;
    char conversion = 0;
    size_t end = 0;
};

bool placeholder_at(const std::string &text, size_t i, Placeholder &ph)
{
    size_t j = i + 1;
    int n = 0;
    bool digits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && n < 100) {
        n = n * 10 + (text[j] - '0');
        digits = true;
        ++j;
    }
    if (!digits)
        return false;
    ph = Placeholder();
    ph.number = n;
    if (j < text.size() && text[j] == '(') {
        size_t k = j + 1;
        int w = 0, p = -1;
        bool wd = false;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9' && w < 100) {
            w = w * 10 + (text[k] - '0');
            wd = true;
            ++k;
        }
        if (k < text.size() && text[k] == '.') {
            ++k;
            p = 0;
            while (k < text.size() && text[k] >= '0' && text[k] <= '9' && p < 100)
                p = p * 10 + (text[k++] - '0');
        }
        if (k < text.size() && text[k] == ')') {
            ph.width = wd ? w : -1;
            ph.precision = p;
            j = k + 1;
        }
    }
    if (j >= text.size() || std::string("swdfeg").find(text[j]) == std::string::npos)
        return false;
    ph.conversion = text[j];
    ph.end = j + 1;
    return true;
}

// The placeholders of a text in order ("%%" is none).
std::vector<Placeholder> placeholders(const std::string &text)
{
    std::vector<Placeholder> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        Placeholder ph;
        if (placeholder_at(text, i, ph))
            found.push_back(ph);
    }
    return found;
}

// The highest placeholder number in a text, or -1.
int highest_placeholder(const std::string &text)
{
    int highest = -1;
    for (const Placeholder &ph : placeholders(text))
        highest = std::max(highest, ph.number);
    return highest;
}

// The kind of value a conversion reads: 's' a narrow string, 'w' a wide one, 'd' an int,
// 'f' a double (f, e and g alike).
char value_kind(char conversion)
{
    return conversion == 'e' || conversion == 'g' ? 'f' : conversion;
}

// The placeholders of a text by number, with the kind of value each reads; false, with the
// reason, when one number is read as two kinds.
bool placeholder_kinds(const std::string &text, std::map<int, char> &kinds, std::string &why)
{
    for (const Placeholder &ph : placeholders(text)) {
        char kind = value_kind(ph.conversion);
        auto [it, fresh] = kinds.emplace(ph.number, kind);
        if (!fresh && it->second != kind) {
            why = "%" + std::to_string(ph.number) + " is read as two kinds of value";
            return false;
        }
    }
    return true;
}

const char *kind_name(char kind)
{
    switch (kind) {
    case 's':
        return "a string (s)";
    case 'w':
        return "a wide string (w)";
    case 'd':
        return "a whole number (d)";
    default:
        return "a number (f)";
    }
}

// Why a text cannot stand for its key, or "". The caller passes the values its key names, so
// the key is the only sound account of them: each placeholder of the text must be one of the
// key's, of the same kind of value, or the text would read a value that was not passed, or
// read it as something it is not.
std::string unfit_text(const std::string &key, const std::string &text)
{
    std::map<int, char> want, have;
    std::string why;
    if (!placeholder_kinds(key, want, why))
        return "the key itself is ambiguous: " + why;
    if (!placeholder_kinds(text, have, why))
        return "its text is ambiguous: " + why;
    for (auto &[number, kind] : have) {
        auto it = want.find(number);
        const std::string ph = "%" + std::to_string(number);
        if (it == want.end())
            return "its text asks for " + ph + ", which the key does not pass";
        if (it->second != kind)
            return "its text reads " + ph + " as " + kind_name(kind) + ", the key passes " + kind_name(it->second);
    }
    return "";
}

const MessageFile &message_file(const std::string &path)
{
    auto it = messages().files.find(path);
    if (it != messages().files.end())
        return it->second;
    MessageFile mf;
    std::string content;
    if (!read_bounded(path, "a message file", max_text_file_size, content, mf.error)) {
        if (access(path.c_str(), F_OK) != 0)
            mf.error = path + ": no such message file";
    } else {
        std::istringstream in(content);
        std::string raw;
        int number = 0;
        mf.ok = true;
        while (std::getline(in, raw)) {
            ++number;
            std::string line = trim(raw);
            if (line.empty() || line[0] == '#')
                continue;
            size_t bar = line.find('|');
            std::string key = bar == std::string::npos ? "" : trim(line.substr(0, bar));
            if (key.empty()) {
                mf.ok = false;
                mf.error = path + ":" + std::to_string(number) + ": expected KEY | TEXT";
                break;
            }
            if (mf.texts.count(key) != 0) {
                mf.ok = false;
                mf.error = path + ":" + std::to_string(number) + ": key \"" + key + "\" is listed twice";
                break;
            }
            MessageText &entry = mf.texts[key];
            entry.text = trim(line.substr(bar + 1));
            entry.line = number;
            entry.unfit = unfit_text(key, entry.text);
        }
        if (!mf.ok)
            mf.texts.clear();
    }
    return messages().files[path] = mf;
}

// Fills the placeholders of text from args (one pointer per placeholder number).
std::string fill(const std::string &text, const std::vector<void *> &args)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '%' || i + 1 >= text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (text[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        Placeholder ph;
        if (!placeholder_at(text, i, ph)) {
            out.push_back(c);   // not a placeholder: shown as it stands
            ++i;
            continue;
        }
        void *arg = static_cast<size_t>(ph.number) < args.size() ? args[static_cast<size_t>(ph.number)] : nullptr;
        if (arg == nullptr) {
            out += "(null)";
        } else if (ph.conversion == 's') {
            out += static_cast<const char *>(arg);
        } else if (ph.conversion == 'w') {
            out += to_utf8(static_cast<const char16_t *>(arg));
        } else {
            std::string fmt = "%";
            if (ph.width >= 0)
                fmt += std::to_string(ph.width);
            if (ph.precision >= 0)
                fmt += "." + std::to_string(ph.precision);
            char buf[512];
            if (ph.conversion == 'd') {
                fmt += "d";
                std::snprintf(buf, sizeof buf, fmt.c_str(), *static_cast<const int *>(arg));
            } else {
                fmt += ph.conversion;
                std::snprintf(buf, sizeof buf, fmt.c_str(), *static_cast<const double *>(arg));
            }
            out += buf;
        }
        i = ph.end;
    }
    return out;
}

// The event answering a prompt; nothing when the session ended or stopped (then reported).
std::optional<Event> answer(const std::string &what)
{
    std::optional<Event> ev = session().next_event(what);
    if (!ev) {
        if (!session().stopped())
            session().ran_out(what);
        return std::nullopt;
    }
    if (ev->kind != Event::Type && ev->kind != Event::Abort) {
        static const char *names[] = {"a button press", "a pick", "typed input", "an abort", "a choice"};
        session().refuse(*ev, std::string(names[ev->kind]) + " while the host waits for " + what);
        return std::nullopt;
    }
    return ev;
}

void ask_again(const std::string &why)
{
    transcript().add("input", why + "; asked again");
    if (!messages().last_prompt.empty())
        transcript().add("message", messages().last_prompt, messages().last_key);
}

// Reads a number: an answer that is not a number, or lies outside the range, is asked again.
template <typename T>
ProError read_number(const T *range, T *value, const char *kind)
{
    if (value == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (range != nullptr && !(range[0] <= range[1]))
        return PRO_TK_BAD_INPUTS;
    const std::string what = std::string("typed input (") + kind + ")";
    for (;;) {
        std::optional<Event> ev = answer(what);
        if (!ev)
            return PRO_TK_MSG_USER_QUIT;
        if (ev->kind == Event::Abort) {
            transcript().add("input", "aborted");
            return PRO_TK_MSG_USER_QUIT;
        }
        std::string t = trim(ev->text);
        if (t.empty()) {
            transcript().add("input", "(nothing)");
            return PRO_TK_GENERAL_ERROR;
        }
        char *end = nullptr;
        errno = 0;
        T v{};
        bool ok;
        // A number too large or too small to be held is a number all the same: out of range.
        std::string range_fault;
        if constexpr (std::is_same_v<T, int>) {
            long l = std::strtol(t.c_str(), &end, 10);
            ok = *end == '\0';
            if (ok && (errno == ERANGE || l < INT32_MIN || l > INT32_MAX))
                range_fault = "out of range";
            v = static_cast<int>(l);
        } else {
            v = std::strtod(t.c_str(), &end);
            ok = *end == '\0' && !std::isnan(v);
            if (ok && errno == ERANGE)
                range_fault = std::string("out of range (") + (std::fabs(v) < 1 ? "too small" : "too large") + ")";
            else if (ok && !std::isfinite(v))
                range_fault = "not a finite number";
        }
        if (!ok) {
            ask_again("\"" + t + "\" is not " + (std::is_same_v<T, int> ? "a whole number" : "a number"));
            continue;
        }
        if (!range_fault.empty()) {
            ask_again("\"" + t + "\" is " + range_fault);
            continue;
        }
        if (range != nullptr && (v < range[0] || v > range[1])) {
            auto num = [](T x) {
                char b[64];
                if constexpr (std::is_same_v<T, int>)
                    std::snprintf(b, sizeof b, "%d", x);
                else
                    std::snprintf(b, sizeof b, "%g", x);
                return std::string(b);
            };
            ask_again(t + " is outside the range [" + num(range[0]) + ", " + num(range[1]) + "]");
            continue;
        }
        *value = v;
        return PRO_TK_NO_ERROR;
    }
}

}  // namespace

}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProMessageDisplay(const char16_t *file, const char *key, ...)
{
    VYXHOST_CALL();
    if (file == nullptr || key == nullptr)
        return PRO_TK_BAD_INPUTS;
    const std::string name = to_utf8(file);
    if (name.empty() || name.find('/') != std::string::npos)
        return PRO_TK_BAD_INPUTS;
    if (config().message_dir.empty())
        return PRO_TK_BAD_CONTEXT;
    const MessageFile &mf = message_file(config().message_dir + "/" + name);
    if (!mf.ok) {
        transcript().add("message", std::string(key) + "   (" + mf.error + ")", key);
        return PRO_TK_MSG_NOT_FOUND;
    }
    auto it = mf.texts.find(key);
    if (it == mf.texts.end()) {
        transcript().add("message", std::string(key) + "   (no such key in " + name + ")", key);
        return PRO_TK_MSG_NOT_FOUND;
    }
    // A text that does not fit its key is not filled: it would read values that were not
    // passed, or read them as what they are not.
    if (!it->second.unfit.empty()) {
        transcript().add("message",
                         std::string(key) + "   (" + name + ":" + std::to_string(it->second.line) + ": " + it->second.unfit + ")",
                         key);
        return PRO_TK_MSG_FMT_ERROR;
    }
    int highest = highest_placeholder(it->second.text);
    std::vector<void *> args;
    va_list ap;
    va_start(ap, key);
    for (int k = 0; k <= highest; ++k)
        args.push_back(va_arg(ap, void *));
    va_end(ap);
    std::string text = fill(it->second.text, args);
    messages().last_prompt = text;
    messages().last_key = key;
    transcript().add("message", text, key);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMessageStringRead(int max_len, char16_t *buffer)
{
    VYXHOST_CALL();
    if (buffer == nullptr || max_len < 1)
        return PRO_TK_BAD_INPUTS;
    std::optional<Event> ev = answer("typed input (a line of text)");
    if (!ev)
        return PRO_TK_MSG_USER_QUIT;
    if (ev->kind == Event::Abort) {
        transcript().add("input", "aborted");
        return PRO_TK_MSG_USER_QUIT;
    }
    if (ev->text.empty()) {
        transcript().add("input", "(nothing)");
        return PRO_TK_GENERAL_ERROR;
    }
    // The input field holds max_len - 1 characters; a longer answer is cut at a whole character.
    // Only the front of an answer that cannot fit is converted (at most four bytes make one
    // or two units): the answer may be as long as the session.
    size_t room = static_cast<size_t>(max_len) - 1;
    size_t bytes = std::min(ev->text.size(), (room + 2) * 4);
    while (bytes < ev->text.size() && bytes > 0 && (static_cast<unsigned char>(ev->text[bytes]) & 0xC0) == 0x80)
        --bytes;   // not inside a character
    std::u16string w = to_u16(ev->text.substr(0, bytes));
    if (w.size() > room) {
        size_t n = room;
        if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF)
            --n;
        w.resize(n);
        transcript().add("input", "cut to " + std::to_string(n) + " characters");
    }
    std::copy(w.begin(), w.end(), buffer);
    buffer[w.size()] = 0;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMessageIntegerRead(int range[2], int *value)
{
    VYXHOST_CALL();
    return read_number<int>(range, value, "a whole number");
}

extern "C" ProError ProMessageDoubleRead(double range[2], double *value)
{
    VYXHOST_CALL();
    return read_number<double>(range, value, "a number");
}
