// The host-side session lines of the core host and its expect forms.

#include "menus.h"
#include "model.h"

#include "ProErrorNames.h"

#include <algorithm>


namespace vyx::host {

// Gives the session its core commands and expect forms: register_core_commands ties each word to a
// handler that receives the split line. A handler checks the line's words first, then returns if
// Session::only_checking() is true, and only after that reads or changes the host, so a whole
// session can be checked without effect. Wrong usage and failed expectations both leave as a
// SessionError. The message and transcript forms share the session's transcript cursor, so their
// order in a session matters; the other expect forms look at the state of the moment.
void run_expect(const Line &line);

namespace {

// The count is exact and includes the command words themselves: "expect features 3" has n = 3, and
// "model new" has n = 2.
void need(const Line &line, size_t n, const std::string &usage)
{
    if (line.words.size() != n)
        throw SessionError("usage: " + usage);
}

// Called ahead of the only_checking() return, so that a misspelt state is refused when the session
// is checked and not halfway through a run. The usage text is thrown as it stands.
void need_one_of(const std::string &word, std::initializer_list<const char *> words, const std::string &usage)
{
    for (const char *w : words)
        if (word == w)
            return;
    throw SessionError(usage);
}

// A model item named by a session: a feature by name or id, or a surface by name.
bool find_item(Model &m, const std::string &name, ProType &type, int &id)
{
    // Names go before ids, and features before surfaces: a feature named "12" hides the feature
    // with id 12, and a surface is found by name only. When nothing is found, type and id stay as
    // the caller left them.
    if (Feature *f = m.feature_by_name(name)) {
        type = PRO_FEATURE;
        id = f->id;
        return true;
    }
    if (Surface *s = m.surface_by_name(name)) {
        type = PRO_SURFACE;
        id = s->id;
        return true;
    }
    // Fewer than nine digits means at most 99999999, which fits an int, so stoi cannot throw here.
    // A longer number is treated as not found.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 9) {
        int v = std::stoi(name);
        if (m.feature(v) != nullptr) {
            type = PRO_FEATURE;
            id = v;
            return true;
        }
    }
    return false;
}

// Looks for an entry from the session's cursor on; moves the cursor past it when found.
// What lies behind the cursor no expect line reads again: the transcript may forget it.
bool find_from_cursor(const std::function<bool(const TranscriptEntry &)> &match, bool move)
{
    Transcript &t = transcript();
    size_t &cursor = session().transcript_cursor;
    // Entries before t.first() are no longer held, so the search starts at whichever is later, the
    // cursor or the first entry kept.
    for (size_t i = std::max(cursor, t.first()); i < t.end(); ++i)
        if (match(t.entry(i))) {
            if (move) {
                // With the cursor at 4 and a match in entry 7 the cursor becomes 8: one entry
                // cannot satisfy two expect lines that move the cursor, and two equal messages
                // need two lines.
                cursor = i + 1;
                t.forget_before(cursor);
            }
            return true;
        }
    return false;
}

// Lists up to five entries for an error text, of one kind or, with an empty kind, of all kinds. It
// walks back from the end but puts each entry in front, so the list reads oldest first. It stops
// at the cursor and so shows only entries the failed search also looked at.
std::string recent(const std::string &kind)
{
    const Transcript &t = transcript();
    std::string out;
    int n = 0;
    // i is one past the entry read, so the unsigned index never drops below zero.
    for (size_t i = t.end(); i > std::max(session().transcript_cursor, t.first()) && n < 5; --i) {
        const TranscriptEntry e = t.entry(i - 1);
        if (kind.empty() || e.kind == kind) {
            out = "\n    " + e.kind + ": " + e.text + out;
            ++n;
        }
    }
    return out.empty() ? " (none)" : out;
}

// Serves both "message" and "no-message". The wanted text must equal the message key or occur
// somewhere in the shown text.
void expect_message(const Line &line, bool present)
{
    need(line, 3, std::string("expect ") + (present ? "message" : "no-message") + " \"KEY or TEXT\"");
    if (Session::only_checking())
        return;
    const std::string &want = line.words[2];
    auto match = [&](const TranscriptEntry &e) {
        return e.kind == "message" && (e.key == want || e.text.find(want) != std::string::npos);
    };
    // Only the positive form moves the cursor. "no-message" looks at everything from the cursor to
    // the end and leaves it there for the next line to search.
    bool found = find_from_cursor(match, present);
    if (present && !found)
        throw SessionError("expected the message " + quoted(want) + "; the last messages:" + recent("message"));
    if (!present && found)
        throw SessionError("the message " + quoted(want) + " was shown");
}

// Like expect_message, but entries of any kind can match. Both use the same cursor, so a match
// here also puts earlier messages out of reach of a later "expect message".
void expect_transcript(const Line &line, bool present)
{
    need(line, 3, std::string("expect ") + (present ? "transcript" : "no-transcript") + " \"TEXT\"");
    if (Session::only_checking())
        return;
    const std::string &want = line.words[2];
    auto match = [&](const TranscriptEntry &e) { return e.contains(want); };
    bool found = find_from_cursor(match, present);
    if (present && !found)
        throw SessionError("expected " + quoted(want) + " in the transcript; its last lines:" + recent(""));
    if (!present && found)
        throw SessionError(quoted(want) + " is in the transcript");
}

// "closed" is the plain opposite of "shown", while "usable" is a separate question to the menus.
// On failure the error lists the menus on the stack.
void expect_menu(const Line &line)
{
    need(line, 4, "expect menu \"NAME\" shown|closed|usable");
    const std::string &name = line.words[2];
    const std::string &state = line.words[3];
    need_one_of(state, {"shown", "closed", "usable"}, "expect menu: the state is shown, closed or usable");
    if (Session::only_checking())
        return;
    bool ok;
    if (state == "shown")
        ok = menus().shown(name);
    else if (state == "closed")
        ok = !menus().shown(name);
    else if (state == "usable")
        ok = menus().usable(name);
    else
        throw SessionError("expect menu: the state is shown, closed or usable");
    if (!ok) {
        std::string up;
        for (auto &s : menus().stack())
            up += (up.empty() ? "" : ", ") + s.name;
        throw SessionError("menu " + quoted(name) + " is not " + state + " (shown: " + (up.empty() ? "the host's menus" : up) + ")");
    }
}

void expect_button(const Line &line)
{
    need(line, 5, "expect button \"MENU\" \"BUTTON\" active|inactive|highlighted|unhighlighted|present|absent");
    need_one_of(line.words[4], {"active", "inactive", "highlighted", "unhighlighted", "present", "absent"},
                "expect button: the state is active, inactive, highlighted, unhighlighted, present or absent");
    if (Session::only_checking())
        return;
    Menu *m = menus().find(line.words[2]);
    const std::string &state = line.words[4];
    // An unknown menu gives no button either, so "absent" holds for it and "present" fails.
    MenuButton *b = m != nullptr ? m->button(line.words[3]) : nullptr;
    bool ok;
    if (state == "present")
        ok = b != nullptr;
    else if (state == "absent")
        ok = b == nullptr;
    else if (b == nullptr)
        throw SessionError("menu " + quoted(line.words[2]) + " has no button " + quoted(line.words[3]));
    else if (state == "active")
        ok = b->active;
    else if (state == "inactive")
        ok = !b->active;
    else if (state == "highlighted")
        ok = b->highlighted;
    else if (state == "unhighlighted")
        ok = !b->highlighted;
    else
        throw SessionError("expect button: the state is active, inactive, highlighted, unhighlighted, present or absent");
    if (!ok)
        throw SessionError("button " + quoted(line.words[3]) + " of menu " + quoted(line.words[2]) + " is not " + state +
                           (m != nullptr ? " (" + menus().describe(*m) + ")" : ""));
}

// A name that find_item resolves to a surface counts as no feature, so "absent" holds for it.
// "complete" and "incomplete" both need the feature to exist, so a missing one fails either way.
void expect_feature(const Line &line)
{
    need(line, 4, "expect feature NAME|ID exists|absent|complete|incomplete");
    need_one_of(line.words[3], {"exists", "absent", "complete", "incomplete"},
                "expect feature: the state is exists, absent, complete or incomplete");
    if (Session::only_checking())
        return;
    Model &m = *current_model();
    ProType type;
    int id = 0;
    bool found = find_item(m, line.words[2], type, id) && type == PRO_FEATURE;
    Feature *f = found ? m.feature(id) : nullptr;
    const std::string &state = line.words[3];
    bool ok;
    if (state == "exists")
        ok = f != nullptr;
    else if (state == "absent")
        ok = f == nullptr;
    else if (state == "complete")
        ok = f != nullptr && f->complete;
    else if (state == "incomplete")
        ok = f != nullptr && !f->complete;
    else
        throw SessionError("expect feature: the state is exists, absent, complete or incomplete");
    if (!ok) {
        std::string all;
        for (auto &g : m.features)
            all += (all.empty() ? "" : ", ") + std::to_string(g->id) + " " + (g->name.empty() ? g->type_name : to_utf8(g->name)) +
                   (g->complete ? "" : " (incomplete)");
        throw SessionError("feature " + line.words[2] + " is not " + state + " (features: " + all + ")");
    }
}

void expect_features(const Line &line)
{
    need(line, 3, "expect features N");
    long n = parse_long(line.words[2], "expect features");
    if (Session::only_checking())
        return;
    // Incomplete features are in this list too and are counted.
    long have = static_cast<long>(current_model()->features.size());
    if (n != have)
        throw SessionError("the model has " + std::to_string(have) + " features, not " + std::to_string(n));
}

void expect_highlight(const Line &line)
{
    need(line, 4, "expect highlight NAME|ID COLOUR|none");
    // The -1 for "none" is never compared with a colour, since that case returns before the
    // comparison below.
    long colour = line.words[3] == "none" ? -1 : parse_long(line.words[3], "expect highlight");
    if (Session::only_checking())
        return;
    Model &m = *current_model();
    ProType type;
    int id = 0;
    // The item must exist even for "none": a misspelt name is an error and does not pass as not
    // highlighted.
    if (!find_item(m, line.words[2], type, id))
        throw SessionError("nothing named " + quoted(line.words[2]) + " in the model");
    // The key holds the type as well as the id, so a feature and a surface with the same id keep
    // separate highlights.
    auto it = m.highlights.find({type, id});
    if (line.words[3] == "none") {
        if (it != m.highlights.end())
            throw SessionError(line.words[2] + " is highlighted in colour " + std::to_string(it->second));
        return;
    }
    if (it == m.highlights.end())
        throw SessionError(line.words[2] + " is not highlighted");
    if (it->second != colour)
        throw SessionError(line.words[2] + " is highlighted in colour " + std::to_string(it->second) + ", not " +
                           std::to_string(colour));
}

void expect_file(const Line &line)
{
    need(line, 5, "expect file PATH contains|lacks \"TEXT\"");
    need_one_of(line.words[3], {"contains", "lacks"}, "expect file: contains or lacks");
    file_name(line.words[2], "expect file");
    if (Session::only_checking())
        return;
    std::fflush(nullptr);   // the plug-in's log is buffered standard output
    bool has = false;
    std::string error;
    // A failed search is told apart from a text not found: it returns false with a message, so
    // "lacks" does not pass just because the file could not be searched.
    if (!file_contains(line.words[2], line.words[4], max_expect_file_size, has, error))
        throw SessionError(error);
    if (line.words[3] == "contains" && !has)
        throw SessionError(line.words[2] + " does not contain " + quoted(line.words[4]));
    if (line.words[3] == "lacks" && has)
        throw SessionError(line.words[2] + " contains " + quoted(line.words[4]));
}

void expect_calls(const Line &line)
{
    need(line, 4, "expect calls CALL N");
    long n = parse_long(line.words[3], "expect calls");
    // Checked before the only_checking() return, so an unknown call name is refused up front
    // instead of being compared with a count.
    if (!Faults::counted(line.words[2]))
        throw SessionError("expect calls: " + quoted(line.words[2]) + " is no counted toolkit call of this host");
    if (Session::only_checking())
        return;
    long have = faults().count(line.words[2]);
    if (n != have)
        throw SessionError(line.words[2] + " was called " + std::to_string(have) + " times, not " + std::to_string(n));
}

// Reads the options in any order; a repeated one overrides the earlier value. "fail ProArrayAlloc
// STATUS times 3 after 5" gives times = 3 and after = 5, and the order "after 5 times 3" gives the
// same.
void cmd_fail(const Line &line)
{
    const auto &w = line.words;
    if (w.size() < 3)
        throw SessionError("usage: fail CALL STATUS [times N|always] [after K]");
    if (w[1] != "*" && !Faults::can_fail(w[1]))
        throw SessionError("fail: " + quoted(w[1]) + " is no toolkit call of this host that can fail");
    int status = parse_status(w[2]);
    if (status == 0)
        throw SessionError("fail: a fault needs a non-zero status");
    // Without options the fault is set for one call, with none let through first. A negative times
    // stands for "always".
    int times = 1, after = 0;
    for (size_t i = 3; i < w.size(); ++i) {
        if (w[i] == "always") {
            times = -1;
        } else if (w[i] == "times" && i + 1 < w.size()) {
            // ++i takes the number along with its keyword. "times" or "after" as the last word has
            // no number and ends in the usage error below.
            long n = parse_long(w[++i], "fail times");
            // The range is tested on the long, so the cast to int afterwards loses nothing.
            if (n < 1 || n > 1000000)
                throw SessionError("fail: times takes 1 to 1000000");
            times = static_cast<int>(n);
        } else if (w[i] == "after" && i + 1 < w.size()) {
            long k = parse_long(w[++i], "fail after");
            if (k < 0 || k > 100000000)
                throw SessionError("fail: after takes 0 to 100000000");
            after = static_cast<int>(k);
        } else {
            throw SessionError("usage: fail CALL STATUS [times N|always] [after K]");
        }
    }
    if (Session::only_checking())
        return;
    faults().inject(w[1], status, times, after);
    transcript().add("host", "fault set: " + w[1] + " fails with " + status_label(status) +
                                 (times < 0 ? " always" : " " + std::to_string(times) + " time(s)") +
                                 (after > 0 ? " after " + std::to_string(after) + " call(s)" : ""));
}

}  // namespace

// The four expect forms registered with a final true are those that search the transcript from the
// cursor. Their small lambdas fix the present flag, so one function serves a form and its
// opposite.
void register_core_commands()
{
    Session::add_command("echo", [](const Line &line) {
        if (Session::only_checking())
            return;
        std::string text;
        for (size_t i = 1; i < line.words.size(); ++i) {
            if (i > 1)
                text += ' ';
            text += line.words[i];
        }
        transcript().add("echo", text);
    });
    Session::add_command("mode", [](const Line &line) {
        need(line, 2, "mode part|assembly|drawing|sketch");
        static const std::map<std::string, ProMode> modes = {
            {"part", PRO_MODE_PART}, {"assembly", PRO_MODE_ASSEMBLY}, {"drawing", PRO_MODE_DRAWING}, {"sketch", PRO_MODE_SKETCH}};
        // The lookup comes before the only_checking() return, so an unknown mode is refused while
        // the session is checked; units does the same.
        auto it = modes.find(line.words[1]);
        if (it == modes.end())
            throw SessionError("mode: part, assembly, drawing or sketch");
        if (Session::only_checking())
            return;
        config().mode = it->second;
        transcript().add("host", "mode " + line.words[1]);
    });
    Session::add_command("ptmodeler", [](const Line &line) {
        need(line, 2, "ptmodeler on|off");
        if (line.words[1] != "on" && line.words[1] != "off")
            throw SessionError("ptmodeler: on or off");
        if (Session::only_checking())
            return;
        config().pt_modeler = line.words[1] == "on";
        transcript().add("host", "PT/Modeler " + line.words[1]);
    });
    Session::add_command("units", [](const Line &line) {
        need(line, 2, "units mm|cm|m|inch|foot");
        static const std::map<std::string, int> units = {{"mm", PRODB_UNIT_MM},     {"cm", PRODB_UNIT_CM},
                                                          {"m", PRODB_UNIT_M},       {"inch", PRODB_UNIT_INCH},
                                                          {"foot", PRODB_UNIT_FOOT}};
        auto it = units.find(line.words[1]);
        if (it == units.end())
            throw SessionError("units: mm, cm, m, inch or foot");
        if (Session::only_checking())
            return;
        // The unit is set on the model that is current at this moment, whereas mode and ptmodeler
        // change the host's configuration.
        current_model()->units = it->second;
        transcript().add("host", "units " + line.words[1]);
    });
    Session::add_command("model new", [](const Line &line) {
        need(line, 2, "model new");
        if (Session::only_checking())
            return;
        new_part_model();
        transcript().add("host", "new part " + current_model()->name);
    });
    Session::add_command("fail", cmd_fail);
    Session::add_command("trace", [](const Line &line) {
        need(line, 2, "trace on|off");
        need_one_of(line.words[1], {"on", "off"}, "trace: on or off");
        if (Session::only_checking())
            return;
        faults().set_trace(line.words[1] == "on");
    });
    Session::add_command("expect", run_expect);
    Session::add_expect("message", [](const Line &l) { expect_message(l, true); }, true);
    Session::add_expect("no-message", [](const Line &l) { expect_message(l, false); }, true);
    Session::add_expect("transcript", [](const Line &l) { expect_transcript(l, true); }, true);
    Session::add_expect("no-transcript", [](const Line &l) { expect_transcript(l, false); }, true);
    Session::add_expect("menu", expect_menu);
    Session::add_expect("button", expect_button);
    Session::add_expect("feature", expect_feature);
    Session::add_expect("features", expect_features);
    Session::add_expect("highlight", expect_highlight);
    Session::add_expect("file", expect_file);
    Session::add_expect("calls", expect_calls);
}

}  // namespace vyx::host
