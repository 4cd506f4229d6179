// The session: the user as a stream of events read from a session file, and the host-side
// lines between them.

#include "host.h"

#include "ProErrorNames.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::vector<std::string> split_words(const std::string &text)
{
    std::vector<std::string> words;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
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
    }
    return words;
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
    if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw SessionError(what + ": '" + word + "' is not a number");
    return v;
}

long parse_long(const std::string &word, const std::string &what)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE)
        throw SessionError(what + ": '" + word + "' is not a whole number");
    return v;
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
        std::string rest = strip_comment(line.text);
        size_t at = rest.find("type");
        rest = trim(rest.substr(at + 4));
        if (!rest.empty() && rest[0] == '"') {
            std::vector<std::string> w = split_words(rest);
            if (w.size() != 1)
                throw SessionError("type takes one quoted text, or the rest of the line");
            ev.text = w[0];
        } else {
            ev.text = rest;
        }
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SessionError(path + ": the session file cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw SessionError(path + ": the session file cannot be read");
    load_text(ss.str(), path);
}

void Session::load_text(const std::string &text, const std::string &name)
{
    ensure_core();
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        Line line;
        line.file = name;
        line.number = number;
        line.text = raw;
        try {
            line.words = split_words(raw);
        } catch (const std::exception &e) {
            throw SessionError(line.where() + ": " + e.what());
        }
        if (line.words.empty())
            continue;
        // Every line is checked now, so that a bad one is found before anything runs.
        try {
            if (!parse_event(line)) {
                auto &table = command_table();
                bool known = table.count(line.words[0]) != 0 ||
                             (line.words.size() >= 2 && table.count(line.words[0] + " " + line.words[1]) != 0);
                if (!known)
                    throw SessionError("unknown line '" + line.words[0] + "'");
                if (line.words[0] == "expect" && (line.words.size() < 2 || expect_table().count(line.words[1]) == 0))
                    throw SessionError("unknown expect form '" + (line.words.size() < 2 ? std::string() : line.words[1]) +
                                       "'");
            }
        } catch (const SessionError &e) {
            throw SessionError(line.where() + ": " + e.what());
        }
        lines.push_back(std::move(line));
    }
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
    if (parse_event(line) || line.words.empty() || command_table().count(line.words[0]) == 0)
        throw SessionError("not a host-side line: " + line.text);
    lines_.insert(lines_.begin() + static_cast<long>(next_), line);
}

bool Session::run_host_line(const Line &line)
{
    ensure_core();
    auto &table = command_table();
    auto it = table.end();
    if (line.words.size() >= 2)
        it = table.find(line.words[0] + " " + line.words[1]);
    if (it == table.end())
        it = table.find(line.words[0]);
    if (it == table.end()) {
        std::string known;
        for (auto &kv : table)
            if (kv.first.find(' ') == std::string::npos)
                known += (known.empty() ? "" : ", ") + kv.first;
        stop(line, "unknown line '" + line.words[0] + "' (events: button, pick, type, abort, choose; host lines: " +
                       known + ")");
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
        const Line &line = lines_[next_];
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
        const Line &line = lines_[next_];
        ++next_;
        std::optional<Event> ev;
        try {
            ev = parse_event(line);
        } catch (const SessionError &e) {
            stop(line, e.what());
            return std::nullopt;
        }
        if (ev) {
            transcript().add("event", trim(strip_comment(line.text)) + "   (" + line.where() + ", " + waiting_for + ")");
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
    if (!lines_.empty() && lines_.back().file == source_)
        stop(lines_.back(), "the session ends while the host waits for " + waiting_for + " (no line follows this one)");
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
