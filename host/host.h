#pragma once

// The stand-in CAD host: configuration, the transcript (what the host shows on its console),
// fault injection, the session (the user as a stream of events) and the reset of the whole
// host. The toolkit calls themselves are the extern "C" functions declared in toolkit/.
//
// Every toolkit call begins with VYXHOST_CALL(), which counts the call and lets an injected
// fault fail it; a call implemented anywhere in host/ needs nothing else to take part.
//
// A part of the host in a file of its own (every host/*.cpp belongs to the library) hooks in
// with static registrations in that file:
//     const bool registered = (Session::add_command("save", cmd_save),
//                              Session::add_expect("section", expect_section),
//                              on_reset(clear_my_state), on_unload(release_my_objects), true);
// model.h gives the part model (features carry their element tree, section and parameters),
// menus.h the menus, selection.h the selections, section.h the sketch sections, elemtree.h the
// element trees and the features made from them, parameter.h the feature parameters, display.h
// the display objects, modelfile.h the model file and render.h its drawing.

#include "ProToolkit.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vyx::host {

// ---- Configuration ------------------------------------------------------------------------
struct Config {
    std::string exec_path;          // what ProToolkitApplExecPathGet reports
    std::string text_dir;           // the application's text directory (holds usascii/)
    std::string language = "usascii";
    std::string message_dir;        // set by the toolkit layer at start-up
    std::string menu_dir;           // likewise
    bool pt_modeler = false;
    ProMode mode = PRO_MODE_PART;
};
Config &config();

// Resets the whole host to a fresh start: a new part, no menus shown, no session, no faults,
// an empty transcript. Modules that keep state of their own register a hook for it.
void reset();
void on_reset(std::function<void()> hook);

// When the plug-in has been stopped: each module releases what the plug-in left allocated
// (arrays, selections, surface data, ...) and says what it was ("2 arrays"), or "" for nothing.
void on_unload(std::function<std::string()> release);
// Runs them all; the joined texts, "" when the plug-in left nothing.
std::string release_unreleased();

// ---- Transcript ---------------------------------------------------------------------------
// Every line the host shows: menus shown and closed, prompts and messages, events consumed,
// faults injected, the information window. Kept in memory (for expect lines and tests) and
// written to the console stream when one is set.
struct TranscriptEntry {
    std::string kind;   // "menu", "message", "event", "press", "select", "fault", "info", ...
    std::string text;
    std::string key;    // a message's key
    // Whether the entry as it is shown ("kind: text") holds text.
    bool contains(const std::string &part) const { return (kind + ": " + text).find(part) != std::string::npos; }
};

// The entries are kept packed, a few bytes beside their text each, and numbered from the
// first one ever added. A host that shows its transcript on a console may keep only what a
// later expect line can still read (keep_only_while), and forget what lies behind the
// session's cursor: so a session of millions of lines costs little more than its own text.
class Transcript {
public:
    void set_stream(std::FILE *stream) { stream_ = stream; }
    std::FILE *stream() const { return stream_; }
    void add(const std::string &kind, const std::string &text, const std::string &key = "");

    // The numbers of the entries kept: first() up to, not including, end().
    size_t first() const { return first_; }
    size_t end() const { return first_ + at_.size(); }
    TranscriptEntry entry(size_t number) const;   // number in [first(), end())

    // The entries kept, in order, for reading them as a list.
    class Entries {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = TranscriptEntry;
            using difference_type = std::ptrdiff_t;
            using pointer = const TranscriptEntry *;
            using reference = const TranscriptEntry &;
            iterator(const Transcript *t, size_t number) : t_(t), number_(number) {}
            // The entry stays valid until the iterator moves on.
            const TranscriptEntry &operator*() const { return entry_ = t_->entry(number_); }
            const TranscriptEntry *operator->() const { return &**this; }
            iterator &operator++()
            {
                ++number_;
                return *this;
            }
            bool operator==(const iterator &o) const { return number_ == o.number_; }
            bool operator!=(const iterator &o) const { return number_ != o.number_; }

        private:
            const Transcript *t_;
            size_t number_;
            mutable TranscriptEntry entry_;
        };
        explicit Entries(const Transcript *t) : t_(t) {}
        iterator begin() const { return {t_, t_->first()}; }
        iterator end() const { return {t_, t_->end()}; }
        size_t size() const { return t_->end() - t_->first(); }
        bool empty() const { return size() == 0; }
        TranscriptEntry operator[](size_t i) const { return t_->entry(t_->first() + i); }
        TranscriptEntry back() const { return t_->entry(t_->end() - 1); }

    private:
        const Transcript *t_;
    };
    Entries entries() const { return Entries(this); }

    // Whether an entry holds text.
    bool has(const std::string &part) const;
    // Forgets every entry and the keeping rule.
    void clear();
    // From now on an entry is kept only while wanted() answers true, and forget_before drops
    // the entries in front of a number. Without it (tests) every entry is kept.
    void keep_only_while(std::function<bool()> wanted) { wanted_ = std::move(wanted); }
    void forget_before(size_t number);

private:
    std::FILE *stream_ = nullptr;
    std::function<bool()> wanted_;
    // An entry is packed into a chunk as: kind index, text size, key size (each a base-128
    // number), then text and key. at_ holds each kept entry's chunk number (upper 32 bits)
    // and offset in it; chunks are numbered from the first ever made.
    std::vector<std::string> kinds_;
    std::deque<std::string> chunks_;
    size_t first_chunk_ = 0;
    std::deque<std::uint64_t> at_;
    size_t first_ = 0;
};
Transcript &transcript();
// The host's console: the transcript is written to it, and the host keeps in memory only the
// entries that a later expect line of the session reads.
void show_transcript_on(std::FILE *console);

// ---- Faults -------------------------------------------------------------------------------
class Faults {
public:
    // Called once by every toolkit call with its name: the status to fail with, or 0.
    int hit(const char *call) { return hit(slot(call)); }
    // The same for the call counted in slot (see VYXHOST_CALL).
    int hit(int slot);
    // Counts a call that cannot fail (a boolean answer): no fault is taken up by it.
    void count_only(const char *call);
    // From now on, let call ("*": any call) fail with status, times times (-1: always), after
    // after successful calls.
    void inject(const std::string &call, int status, int times = 1, int after = 0);
    void clear();
    long count(const std::string &call) const;   // how often a call was made
    // Whether call names a toolkit call of this host that is counted (not the string
    // conversions), and one that can fail (not ProIsPTModeler either, a boolean).
    static bool counted(const std::string &call);
    static bool can_fail(const std::string &call) { return call != "ProIsPTModeler" && counted(call); }
    long total() const { return total_; }
    void set_trace(bool on) { trace_ = on; }
    // The slot in which a call of this name is counted: the same for every caller of the name.
    static int slot(const char *call);

private:
    struct Rule {
        std::string call;
        int status;
        int times;
        int after;
    };
    std::vector<Rule> rules_;
    std::vector<long> counts_;   // by slot
    long total_ = 0;
    bool trace_ = false;
};
Faults &faults();

// Each toolkit call finds its slot once (a static of the call), so that counting a call costs
// an increment, not a look-up of its name.
#define VYXHOST_CALL()                                                                      \
    do {                                                                                    \
        static const int vyxhost_slot_ = ::vyx::host::Faults::slot(__func__);               \
        if (int vyxhost_fault_ = ::vyx::host::faults().hit(vyxhost_slot_))                 \
            return vyxhost_fault_;                                                          \
    } while (0)

// ---- Session ------------------------------------------------------------------------------
// One line of a session file, split into words (double quotes group, with \" and \\ escapes;
// '#' outside quotes starts a comment).
struct Line {
    std::string file;
    int number = 0;
    std::string text;                 // the whole line
    std::vector<std::string> words;
    std::string where() const { return file + ":" + std::to_string(number); }
};

// Splits a line into words; throws std::runtime_error on an unterminated quote.
std::vector<std::string> split_words(const std::string &text);

// A fault in a session line; the session adds the file and line.
struct SessionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A user event, consumed where the host waits.
struct Event {
    enum Kind { Button, Pick, Type, Abort, Choose } kind;
    Line line;                        // where it stands: file, number and words (not the text)
    std::vector<std::string> args;    // button: menu, button; pick: name or "none" [, x, y, z]; choose: name
    std::string text;                 // type: the answer
    bool has_point = false;
    double point[3] = {0, 0, 0};
};

// Host-side line handler: reads line.words; throws SessionError on a fault.
using Command = std::function<void(const Line &)>;

class Session {
public:
    // Registers a host-side line by its first word, or its first two words ("model load").
    static void add_command(const std::string &name, Command command);
    // Registers an expect form by its first word after "expect"; reads_transcript for a form
    // that looks into the transcript entries from the session's cursor on.
    static void add_expect(const std::string &form, Command command, bool reads_transcript = false);
    // Every host-side line is run once while the session is read, to check its words, and
    // calls this once they are checked, before it acts: true then, and the line returns
    // without acting. Lines whose check needs the host's state (a feature's name) check that
    // when they run.
    static bool only_checking();

    void load_file(const std::string &path);                        // throws SessionError
    void load_text(std::string text, const std::string &name = "session");
    bool loaded() const { return !text_.empty() || !front_.empty() || !source_.empty(); }
    // Puts a host-side line in front of the lines not yet run (a fault given on the command
    // line, say). Throws SessionError when it is no known host-side line.
    void add_line_in_front(const Line &line);

    // Runs the host-side lines in front of the first event or expect line (before the plug-in
    // is loaded). Returns false when one of them failed.
    bool run_prologue();
    // Runs the host-side lines in front of the next event and returns the event, or nothing
    // when the session has ended or has stopped. waiting_for names what the host waits for.
    std::optional<Event> next_event(const std::string &waiting_for);
    // The host waited where the session had no more events: ends it with an error unless the
    // host's own top-level loop was waiting.
    void ran_out(const std::string &waiting_for);
    // An event that does not fit where the host waits: stops the session.
    void refuse(const Event &event, const std::string &why);
    // Stops the session with an error at a line.
    void stop(const Line &line, const std::string &message);
    void stop(const std::string &message);

    bool stopped() const { return stopped_; }
    const std::string &source() const { return source_; }   // the session file's name
    bool ended() const { return front_.empty() && (last_begin_ == npos || read_ > last_begin_); }
    const std::string &error() const { return error_; }
    size_t transcript_cursor = 0;     // the entry number ordered expect lines look from
    // Whether a line not yet run looks into the transcript (an expect message line, say).
    bool transcript_ahead() const;
    // The most words a session line may hold.
    static constexpr size_t max_words = 4096;

private:
    static constexpr size_t npos = std::string::npos;
    bool run_host_line(const Line &line);
    // The next line that holds words (those put in front first); false at the end. from_front
    // says where it came from, so that put_back can return it.
    bool take_line(Line &line, bool &from_front);
    void put_back(Line line, bool from_front, size_t read, int number);
    Line text_line(size_t begin, int number) const;
    // The session keeps its text whole and reads it a line at a time as it runs, so that its
    // memory is that of the text, however many lines it has.
    std::string source_;
    std::string text_;
    size_t read_ = 0;                  // where the next line of text_ begins
    int read_number_ = 0;              // the number of the line read last
    size_t last_begin_ = npos;         // the last line that holds words: where it begins
    int last_number_ = 0;              // and its number
    size_t last_transcript_expect_ = npos;   // the last line that looks into the transcript
    std::deque<Line> front_;           // lines put in front of those not yet run
    bool stopped_ = false;
    std::string error_;
};
Session &session();

// Whether a line's first word makes it a user event (button, pick, type, abort, choose).
bool event_keyword(const std::string &word);
// Parses an event line; nothing when the line is a host-side line. Throws SessionError.
std::optional<Event> parse_event(const Line &line);

// Parses a status given by name or number; throws SessionError.
int parse_status(const std::string &word);
// Parses a number; throws SessionError naming what.
double parse_double(const std::string &word, const std::string &what);
long parse_long(const std::string &word, const std::string &what);
// A file name of a session line; throws SessionError naming what for an empty one.
const std::string &file_name(const std::string &word, const std::string &what);

// ---- Input files --------------------------------------------------------------------------
// Reads a whole file, or what an open descriptor gives, of at most limit bytes. False, with a
// message naming the file and what it was read as ("the session file"), for a directory, a
// read error or more bytes than limit (reading stops there).
bool read_bounded(const std::string &path, const std::string &what, size_t limit, std::string &text,
                  std::string &error);
bool read_bounded_fd(int fd, const std::string &name, const std::string &what, size_t limit, std::string &text,
                     std::string &error);
// Whether two paths name one existing file (through links and other names alike).
bool same_file(const std::string &a, const std::string &b);
// Whether a path names the file an open descriptor reads (standard input redirected from it).
bool same_file(const std::string &path, int fd);
// Whether a file of at most limit bytes holds part, read a chunk at a time. False, with the
// message, when it cannot be read or is larger.
bool file_contains(const std::string &path, const std::string &part, size_t limit, bool &found, std::string &error);
// The limits of the host's own text files.
const size_t max_session_size = 16u << 20;
const size_t max_text_file_size = 1u << 20;   // message and menu files
const size_t max_expect_file_size = 256u << 20;  // a file an expect line looks into

// A status as the transcript shows it: "PRO_TK_E_NOT_FOUND (-4)", and one outside the
// toolkit's table by its number.
std::string status_label(int status);

// ---- Strings ------------------------------------------------------------------------------
std::u16string to_u16(const std::string &utf8);
std::string to_utf8(const char16_t *wide);
std::string to_utf8(const std::u16string &wide);
std::string lower(std::string s);
bool iequal(const std::string &a, const std::string &b);
std::string quoted(const std::string &s);   // "s" with quotes and backslashes escaped
// s as a console shows it safely: every control byte but the tab (a zero byte, an escape that
// a terminal would act on, a line break inside one line) as \xHH.
std::string shown(const std::string &s);

// ---- Arrays -------------------------------------------------------------------------------
// Host-owned arrays (the picks of ProSelect, say): the add-in may read them but ProArrayFree
// refuses them. Made and freed only by the host, without touching the fault counters.
ProArray host_array_new(int obj_size, bool host_owned);
void host_array_push(ProArray *array, const void *object);
void host_array_free(ProArray *array);
bool array_is_live(ProArray array);
int array_size(ProArray array);

}  // namespace vyx::host
