// The session: the user as a stream of events read from a session file, and the host-side
// lines between them.

#include "host.h"

#include "ProErrorNames.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <set>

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

// The expect forms that look into the transcript.
std::set<std::string> &transcript_forms()
{
    static std::set<std::string> forms;
    return forms;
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
        // A word is made at its size, not grown a byte at a time: it may be as long as the session.
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            size_t close = i;
            while (close < n && text[close] != '"')
                close += text[close] == '\\' && close + 1 < n ? 2 : 1;
            word.reserve(close - i);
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
            const size_t begin = i;
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n' &&
                   text[i] != '"')
                ++i;
            word.assign(text, begin, i - begin);
        }
        words.push_back(std::move(word));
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
    // Found by place rather than by copies: the answer may be as long as the session.
    const char *const blanks = " \t\r\n";
    const size_t begin = text.find_first_not_of(blanks, ends[0]);
    if (begin == std::string::npos)
        return "";
    if (text[begin] == '"') {
        std::vector<std::string> w = words_of(text, begin, 2, nullptr);
        if (w.size() != 1)
            throw SessionError("type takes one quoted text, or the rest of the line");
        return w[0];
    }
    const size_t hash = text.find('#', begin);
    const size_t last = text.find_last_not_of(blanks, hash == std::string::npos ? std::string::npos : hash - 1);
    return last == std::string::npos || last < begin ? std::string() : text.substr(begin, last - begin + 1);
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

bool event_keyword(const std::string &word)
{
    return word == "button" || word == "pick" || word == "type" || word == "abort" || word == "choose";
}

std::optional<Event> parse_event(const Line &line)
{
    if (line.words.empty())
        return std::nullopt;
    const std::string &kw = line.words[0];
    const size_t n = line.words.size();
    if (!event_keyword(kw))
        return std::nullopt;
    // The event keeps its line's place and words; its text, which may be as long as the
    // session, only as the answer of a type line.
    Event ev{Event::Abort, {}, {}, {}};
    ev.line.file = line.file;
    ev.line.number = line.number;
    ev.line.words = line.words;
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

void Session::add_expect(const std::string &form, Command command, bool reads_transcript)
{
    expect_table()[form] = std::move(command);
    if (reads_transcript)
        transcript_forms().insert(form);
    else
        transcript_forms().erase(form);
}

void Session::load_file(const std::string &path)
{
    std::string text, error;
    if (!read_bounded(path, "the session file", max_session_size, text, error))
        throw SessionError(error);
    load_text(std::move(text), path);
}

namespace {

// The words of a session line; a type line keeps the rest of its line for the answer, which
// is checked (a quoted answer must be one closed text) when the session is read.
std::vector<std::string> line_words(const std::string &raw, bool check_answer = true)
{
    std::vector<std::string> first = words_of(raw, 0, 1, nullptr);
    if (!first.empty() && first[0] == "type") {
        if (check_answer)
            type_answer(raw);
        return first;
    }
    std::vector<std::string> words = words_of(raw, 0, Session::max_words + 1, nullptr);
    if (words.size() > Session::max_words)
        throw SessionError("more than " + std::to_string(Session::max_words) + " words in one line");
    return words;
}

// The line of text that begins at begin, without its line break.
std::string line_text(const std::string &text, size_t begin)
{
    size_t newline = text.find('\n', begin);
    size_t stop = newline == std::string::npos ? text.size() : newline;
    if (stop > begin && text[stop - 1] == '\r')
        --stop;
    return text.substr(begin, stop - begin);
}

// Where the line after the one that begins at begin begins.
size_t next_line(const std::string &text, size_t begin)
{
    size_t newline = text.find('\n', begin);
    return newline == std::string::npos ? text.size() : newline + 1;
}

bool reads_transcript(const Line &line)
{
    return line.words.size() >= 2 && line.words[0] == "expect" && transcript_forms().count(line.words[1]) != 0;
}

}  // namespace

void Session::load_text(std::string text, const std::string &name)
{
    ensure_core();
    // Every line is checked now, its words and arguments, so that a bad one is found before
    // anything runs; what the session keeps is its text and where its last lines stand.
    size_t last_begin = npos, last_transcript_expect = npos;
    int last_number = 0;
    int number = 0;
    for (size_t begin = 0; begin < text.size(); begin = next_line(text, begin)) {
        ++number;
        Line line;
        line.file = name;
        line.number = number;
        line.text = line_text(text, begin);
        try {
            line.words = line_words(line.text);
            if (line.words.empty())
                continue;
            if (!event_keyword(line.words[0]))
                std::string().swap(line.text);   // a host-side line is checked on its words
            if (!parse_event(line)) {
                if (line.words[0] == "expect" && (line.words.size() < 2 || expect_table().count(line.words[1]) == 0))
                    throw SessionError("unknown expect form '" + (line.words.size() < 2 ? std::string() : line.words[1]) +
                                       "'");
                check_host_line(line);
            }
        } catch (const std::exception &e) {
            throw SessionError(line.where() + ": " + e.what());
        }
        last_begin = begin;
        last_number = number;
        if (reads_transcript(line))
            last_transcript_expect = begin;
    }
    source_ = name;
    text_ = std::move(text);
    read_ = 0;
    read_number_ = 0;
    last_begin_ = last_begin;
    last_number_ = last_number;
    last_transcript_expect_ = last_transcript_expect;
    front_.clear();
    stopped_ = false;
    error_.clear();
    transcript_cursor = transcript().end();
}

void Session::add_line_in_front(const Line &line)
{
    ensure_core();
    if (line.words.empty() || parse_event(line))
        throw SessionError("not a host-side line: " + line.text);
    check_host_line(line);
    front_.push_back(line);
}

Line Session::text_line(size_t begin, int number) const
{
    Line line;
    line.file = source_;
    line.number = number;
    line.text = line_text(text_, begin);
    line.words = line_words(line.text, false);   // checked when the session was read
    // A host-side line runs on its words: its text, which may be as long as the session, is
    // not kept beside them.
    if (!line.words.empty() && !event_keyword(line.words[0]))
        std::string().swap(line.text);
    return line;
}

bool Session::take_line(Line &line, bool &from_front)
{
    from_front = !front_.empty();
    if (from_front) {
        line = std::move(front_.front());
        front_.pop_front();
        return true;
    }
    while (read_ < text_.size()) {
        const size_t begin = read_;
        read_ = next_line(text_, begin);
        ++read_number_;
        line = text_line(begin, read_number_);
        if (!line.words.empty())
            return true;
    }
    return false;
}

void Session::put_back(Line line, bool from_front, size_t read, int number)
{
    if (from_front) {
        front_.push_front(std::move(line));
    } else {
        read_ = read;
        read_number_ = number;
    }
}

bool Session::transcript_ahead() const
{
    for (const Line &line : front_)
        if (reads_transcript(line))
            return true;
    return last_transcript_expect_ != npos && read_ <= last_transcript_expect_;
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
    while (!stopped_) {
        const size_t read = read_;
        const int number = read_number_;
        Line line;
        bool from_front = false;
        if (!take_line(line, from_front))
            break;
        if (parse_event(line) || line.words[0] == "expect") {
            put_back(std::move(line), from_front, read, number);
            break;
        }
        if (!run_host_line(line))
            return false;
    }
    return !stopped_;
}

std::optional<Event> Session::next_event(const std::string &waiting_for)
{
    Line line;
    bool from_front = false;
    while (!stopped_ && take_line(line, from_front)) {
        std::optional<Event> ev;
        try {
            ev = parse_event(line);
        } catch (const std::exception &e) {
            stop(line, e.what());
            return std::nullopt;
        }
        if (ev) {
            // A type line's answer may hold quotes of its own: it is shown as it was taken.
            const std::string place = "   (" + line.where() + ", " + waiting_for + ")";
            std::string shown;
            if (ev->kind != Event::Type) {
                shown = trim(strip_comment(line.text));
            } else {
                std::string().swap(line.text);   // the answer holds what is needed of it
                shown.reserve(5 + ev->text.size() + place.size());
                shown = "type";
                if (!ev->text.empty())
                    (shown += ' ') += ev->text;
            }
            transcript().add("event", shown += place);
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
    if (last_begin_ != npos)
        stop(text_line(last_begin_, last_number_),
             "the session ends while the host waits for " + waiting_for + " (no line follows this one)");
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
