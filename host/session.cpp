// The session: the user as a stream of events read from a session file, and the host-side
// lines between them.

#include "host.h"

#include "ProErrorNames.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>

namespace vyx::host {

void register_core_commands();

namespace {

std::map<std::string, Command> &command_table()
{
    static std::map<std::string, Command> table;
    return table;
}

std::map<std::string, Command> &expect_table()
{
    static std::map<std::string, Command> table;
    return table;
}

void ensure_core()
{
    static bool done = false;
    if (!done) {
        done = true;
        register_core_commands();
    }
}

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The line without its comment ('#' outside quotes).
std::string strip_comment(const std::string &text)
{
    bool in_quote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_quote) {
            if (c == '\\' && i + 1 < text.size())
                ++i;
            else if (c == '"')
                in_quote = false;
        } else if (c == '"') {
            in_quote = true;
        } else if (c == '#') {
            return text.substr(0, i);
        }
    }
    return text;
}

}  // namespace

namespace {

// The words of text from start on, at most max_words of them; ends, when given, gets where
// each word ends. Throws std::runtime_error on a quote that is not closed.
std::vector<std::string> words_of(const std::string &text, size_t start, size_t max_words, std::vector<size_t> *ends)
{
    std::vector<std::string> words;
    size_t i = start;
    const size_t n = text.size();
    while (i < n && words.size() < max_words) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char d = text[i++];
                if (d == '\\' && i < n) {
                    char e = text[i++];
                    word.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word.push_back(d);
                }
            }
            if (!closed)
                throw std::runtime_error("a quote is not closed");
        } else {
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
                   text[i] != '"')
                word.push_back(text[i++]);
        }
        words.push_back(word);
        if (ends != nullptr)
            ends->push_back(i);
    }
    return words;
}

// The answer of a type line: the rest of the line behind the keyword as it stands (double
// quotes in it are characters of the answer; a '#' starts a comment), or one quoted text.
std::string type_answer(const std::string &text)
{
    std::vector<size_t> ends;
    std::vector<std::string> first = words_of(text, 0, 1, &ends);
    if (first.empty())
        return "";
    std::string rest = trim(text.substr(ends[0]));
    if (!rest.empty() && rest[0] == '"') {
        std::vector<std::string> w = words_of(rest, 0, SIZE_MAX, nullptr);
        if (w.size() != 1)
            throw SessionError("type takes one quoted text, or the rest of the line");
        return w[0];
    }
    size_t hash = rest.find('#');
    return trim(hash == std::string::npos ? rest : rest.substr(0, hash));
}

bool &checking_flag()
{
    static bool flag = false;
    return flag;
}

bool &checkpoint_reached()
{
    static bool flag = false;
    return flag;
}

// The command of a host-side line, or the end of the table.
std::map<std::string, Command>::iterator find_command(const Line &line)
{
    auto &table = command_table();
    auto it = table.end();
    if (line.words.size() >= 2)
        it = table.find(line.words[0] + " " + line.words[1]);
    if (it == table.end())
        it = table.find(line.words[0]);
    return it;
}

// Why a line is none of the host's; names the sub-command where the first word begins
// commands of two words ("model frob").
std::string unknown_line(const Line &line)
{
    std::string forms;
    for (auto &kv : command_table())
        if (kv.first.rfind(line.words[0] + " ", 0) == 0)
            forms += (forms.empty() ? "" : ", ") + kv.first;
    if (!forms.empty())
        return "unknown line '" + line.words[0] + (line.words.size() >= 2 ? " " + line.words[1] : std::string()) +
               "' (" + forms + ")";
    std::string known;
    for (auto &kv : command_table())
        if (kv.first.find(' ') == std::string::npos)
            known += (known.empty() ? "" : ", ") + kv.first;
    return "unknown line '" + line.words[0] + "' (events: button, pick, type, abort, choose; host lines: " + known + ")";
}

// Checks a host-side line's words without running it; throws SessionError.
void check_host_line(const Line &line)
{
    auto it = find_command(line);
    if (it == command_table().end())
        throw SessionError(unknown_line(line));
    checking_flag() = true;
    checkpoint_reached() = false;
    try {
        it->second(line);
    } catch (...) {
        checking_flag() = false;
        throw;
    }
    checking_flag() = false;
    // A line that returned without reaching its checkpoint acted while it was checked.
    if (!checkpoint_reached())
        throw std::logic_error("the host line '" + it->first + "' is not checked before it runs");
}

}  // namespace

bool Session::only_checking()
{
    checkpoint_reached() = true;
    return checking_flag();
}

std::vector<std::string> split_words(const std::string &text)
{
    return words_of(text, 0, SIZE_MAX, nullptr);
}

int parse_status(const std::string &word)
{
    int named = ProTkStatusByName(word.c_str());
    if (named <= 0)
        return named;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno != 0 || v > 0 || v < -1000000)
        throw SessionError("'" + word + "' is no status (a name such as PRO_TK_GENERAL_ERROR, or a negative number)");
    return static_cast<int>(v);
}

double parse_double(const std::string &word, const std::string &what)
{
    char *end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || std::isnan(v))
        throw SessionError(what + ": '" + word + "' is not a number");
    // A number whose size a double cannot hold is a number all the same: say which way it is
    // out of range (strtod answers 0 or a tiny value for one too small, infinity for one too large).
    if (errno == ERANGE)
        throw SessionError(what + ": '" + word + "' is out of range (" + (std::fabs(v) < 1 ? "too small" : "too large") + ")");
    if (!std::isfinite(v))
        throw SessionError(what + ": '" + word + "' is not a finite number");
    return v;
}

long parse_long(const std::string &word, const std::string &what)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0')
        throw SessionError(what + ": '" + word + "' is not a whole number");
    if (errno == ERANGE)
        throw SessionError(what + ": '" + word + "' is out of range");
    return v;
}

const std::string &file_name(const std::string &word, const std::string &what)
{
    if (word.empty())
        throw SessionError(what + ": \"\" is no file name (the name is empty)");
    return word;
}

std::optional<Event> parse_event(const Line &line)
{
    if (line.words.empty())
        return std::nullopt;
    const std::string &kw = line.words[0];
    const size_t n = line.words.size();
    Event ev{Event::Abort, line, {}, {}};
    if (kw == "button") {
        if (n != 3)
            throw SessionError("button takes a menu and a button: button \"MENU\" \"BUTTON\"");
        ev.kind = Event::Button;
        ev.args = {line.words[1], line.words[2]};
    } else if (kw == "pick") {
        ev.kind = Event::Pick;
        if (n == 2) {
            ev.args = {line.words[1]};
        } else if (n == 6 && line.words[2] == "at" && line.words[1] != "none") {
            ev.args = {line.words[1]};
            ev.has_point = true;
            for (int k = 0; k < 3; ++k)
                ev.point[k] = parse_double(line.words[3 + k], "pick point");
        } else {
            throw SessionError("pick takes a name and an optional point: pick NAME [at X Y Z], or pick none");
        }
    } else if (kw == "type") {
        ev.kind = Event::Type;
        ev.text = type_answer(line.text);
    } else if (kw == "abort") {
        if (n != 1)
            throw SessionError("abort takes nothing");
        ev.kind = Event::Abort;
    } else if (kw == "choose") {
        if (n != 2)
            throw SessionError("choose takes one name: choose NAME, or choose none");
        ev.kind = Event::Choose;
        ev.args = {line.words[1]};
    } else {
        return std::nullopt;
    }
    return ev;
}

// ---- Session ------------------------------------------------------------------------------

void Session::add_command(const std::string &name, Command command)
{
    command_table()[name] = std::move(command);
}

void Session::add_expect(const std::string &form, Command command)
{
    expect_table()[form] = std::move(command);
}

void Session::load_file(const std::string &path)
{
    std::string text, error;
    if (!read_bounded(path, "the session file", max_session_size, text, error))
        throw SessionError(error);
    load_text(text, path);
}

namespace {

// The words of a session line; a type line keeps the rest of its line for the answer.
std::vector<std::string> line_words(const std::string &raw)
{
    std::vector<std::string> first = words_of(raw, 0, 1, nullptr);
    if (!first.empty() && first[0] == "type") {
        type_answer(raw);   // a quoted answer must be one closed text
        return first;
    }
    return split_words(raw);
}

}  // namespace

void Session::load_text(const std::string &text, const std::string &name)
{
    ensure_core();
    // The session keeps its text and where each line of it stands, and splits a line again
    // when it runs: its memory stays a small multiple of the file's size.
    std::vector<StoredLine> lines;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t newline = text.find('\n', start);
        size_t stop = newline == std::string::npos ? text.size() : newline;
        ++number;
        Line line;
        line.file = name;
        line.number = number;
        const size_t begin = start;
        line.text = text.substr(start, stop - start);
        start = stop + 1;
        if (!line.text.empty() && line.text.back() == '\r')
            line.text.pop_back();
        // Every line is checked now, its words and arguments, so that a bad one is found
        // before anything runs.
        try {
            line.words = line_words(line.text);
            if (line.words.empty())
                continue;
            if (!parse_event(line)) {
                if (line.words[0] == "expect" && (line.words.size() < 2 || expect_table().count(line.words[1]) == 0))
                    throw SessionError("unknown expect form '" + (line.words.size() < 2 ? std::string() : line.words[1]) +
                                       "'");
                check_host_line(line);
            }
        } catch (const std::exception &e) {
            throw SessionError(line.where() + ": " + e.what());
        }
        lines.push_back({0, begin, line.text.size(), number});
    }
    texts_.clear();
    texts_.push_back({name, text});
    source_ = name;
    lines_ = std::move(lines);
    next_ = 0;
    stopped_ = false;
    error_.clear();
    transcript_cursor = transcript().entries().size();
}

void Session::add_line_in_front(const Line &line)
{
    ensure_core();
    if (line.words.empty() || parse_event(line))
        throw SessionError("not a host-side line: " + line.text);
    check_host_line(line);
    texts_.push_back({line.file, line.text});
    lines_.insert(lines_.begin() + static_cast<long>(next_), StoredLine{texts_.size() - 1, 0, line.text.size(), line.number});
}

Line Session::line_at(size_t index) const
{
    const StoredLine &at = lines_[index];
    Line line;
    line.file = texts_[at.text].first;
    line.number = at.number;
    line.text = texts_[at.text].second.substr(at.begin, at.size);
    line.words = line_words(line.text);   // checked when the session was read
    return line;
}

bool Session::run_host_line(const Line &line)
{
    ensure_core();
    auto it = find_command(line);
    if (it == command_table().end()) {
        stop(line, unknown_line(line));
        return false;
    }
    try {
        it->second(line);
    } catch (const SessionError &e) {
        stop(line, e.what());
        return false;
    } catch (const std::exception &e) {
        stop(line, std::string("failed: ") + e.what());
        return false;
    }
    return !stopped_;
}

bool Session::run_prologue()
{
    while (!stopped_ && next_ < lines_.size()) {
        const Line line = line_at(next_);
        if (parse_event(line) || line.words[0] == "expect")
            break;
        ++next_;
        if (!run_host_line(line))
            return false;
    }
    return !stopped_;
}

std::optional<Event> Session::next_event(const std::string &waiting_for)
{
    while (!stopped_ && next_ < lines_.size()) {
        const Line line = line_at(next_);
        ++next_;
        std::optional<Event> ev;
        try {
            ev = parse_event(line);
        } catch (const std::exception &e) {
            stop(line, e.what());
            return std::nullopt;
        }
        if (ev) {
            // A type line's answer may hold quotes of its own: it is shown as it was taken.
            const std::string shown = ev->kind != Event::Type ? trim(strip_comment(line.text))
                                      : ev->text.empty()      ? std::string("type")
                                                              : "type " + ev->text;
            transcript().add("event", shown + "   (" + line.where() + ", " + waiting_for + ")");
            return ev;
        }
        if (!run_host_line(line))
            return std::nullopt;
    }
    return std::nullopt;
}

void Session::ran_out(const std::string &waiting_for)
{
    // Named at the session's last line, so that one sees where the events ran out.
    if (!lines_.empty() && lines_.back().text == 0)
        stop(line_at(lines_.size() - 1), "the session ends while the host waits for " + waiting_for + " (no line follows this one)");
    else
        stop("the session ends while the host waits for " + waiting_for);
}

void Session::refuse(const Event &event, const std::string &why)
{
    stop(event.line, why);
}

void Session::stop(const Line &line, const std::string &message)
{
    if (stopped_)
        return;
    stopped_ = true;
    error_ = line.where() + ": " + message;
    transcript().add("session error", error_);
}

void Session::stop(const std::string &message)
{
    if (stopped_)
        return;
    stopped_ = true;
    error_ = (source_.empty() ? std::string("session") : source_) + ": " + message;
    transcript().add("session error", error_);
}

Session &session()
{
    static Session instance;
    return instance;
}

void run_expect(const Line &line)
{
    if (line.words.size() < 2)
        throw SessionError("expect takes a form: expect message|transcript|menu|button|feature|... ");
    auto &table = expect_table();
    auto it = table.find(line.words[1]);
    if (it == table.end()) {
        std::string known;
        for (auto &kv : table)
            known += (known.empty() ? "" : ", ") + kv.first;
        throw SessionError("unknown expect form '" + line.words[1] + "' (known: " + known + ")");
    }
    it->second(line);
}

}  // namespace vyx::host
