// Session lines of the model side: injected solver errors, parameters set as a user would in
// the host's own dialogue, and expect forms on sections, element trees, parameters, insert
// mode and the model tree.

#include "elemtree.h"
#include "parameter.h"

#include <cmath>

namespace vyx::host {

namespace {

// Resolves the feature a session line refers to, by name first and then by id, and throws
// SessionError when neither matches. The handlers below share one order: check the words, return
// if the session is only being checked, and only then look up the feature and read or change the
// model. A mistake in wording thus shows up without a model being touched, while a missing feature
// shows up only in a real run. An expectation that does not hold is also reported by throwing.
Feature &feature_named(const std::string &name)
{
    Model &m = *current_model();
    Feature *f = m.feature_by_name(name);
    // A feature whose name is all digits wins over the one with that id. At most nine digits are
    // accepted, so the largest value, 999999999, fits an int and std::stoi cannot overflow.
    if (f == nullptr && !name.empty() && name.size() < 10 && name.find_first_not_of("0123456789") == std::string::npos)
        f = m.feature(std::stoi(name));
    if (f == nullptr)
        throw SessionError("no feature " + quoted(name) + " in the model");
    return *f;
}

// The count includes the leading words: "expect insert-mode on" is 3.
void need(const Line &line, size_t n, const std::string &usage)
{
    if (line.words.size() != n)
        throw SessionError("usage: " + usage);
}

// Needs no model, so callers run it before the only-checking return and a bad type or value is
// caught there too.
ParamValue parse_param(const std::string &type, const std::string &text)
{
    ParamValue v;
    if (type == "double") {
        v.type = PRO_PARAM_DOUBLE;
        v.d = parse_double(text, "param double");
    } else if (type == "integer") {
        v.type = PRO_PARAM_INTEGER;
        long n = parse_long(text, "param integer");
        // long can be wider than int, so the range is tested before the cast below would cut the
        // value.
        if (n < INT32_MIN || n > INT32_MAX)
            throw SessionError("param integer: out of range");
        v.i = static_cast<int>(n);
    } else if (type == "boolean") {
        v.type = PRO_PARAM_BOOLEAN;
        // Only these exact lower-case words are accepted; without the test, anything but "true"
        // would be stored as false.
        if (text != "true" && text != "false")
            throw SessionError("param boolean: true or false");
        v.b = text == "true";
    } else if (type == "string") {
        v.type = PRO_PARAM_STRING;
        v.s = to_u16(text);
    } else {
        throw SessionError("a parameter type is double, string, integer or boolean");
    }
    return v;
}

// Ignores letter case, as deletion does. The pointer goes into the feature's vector, so it is good
// only until parameters are added or removed.
Parameter *find_param(Feature &f, const std::string &name)
{
    for (auto &p : f.parameters)
        if (iequal(to_utf8(p.name), name))
            return &p;
    return nullptr;
}

// "447/448/454" as path items.
std::vector<ProElempathItem> parse_path(const std::string &text)
{
    std::vector<ProElempathItem> items;
    size_t start = 0;
    // The test is <= so that a trailing slash, as in "447/", still yields an empty last part that
    // goes to parse_long() rather than being dropped. An empty text takes the same way.
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long id = parse_long(part, "element path");
        ProElempathItem item{};
        item.type = PRO_ELEM_PATH_ITEM_TYPE_ID;
        item.path_item.elem_id = static_cast<int>(id);
        items.push_back(item);
        // No further slash means this was the last id. For "447/448/454" the parts start at 0, 4
        // and 8.
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return items;
}

void cmd_param(const Line &line)
{
    const auto &w = line.words;
    // Four words ending in "delete" mean removal; setting a value takes five, so the two forms
    // cannot be confused.
    if (w.size() == 4 && w[3] == "delete") {
        if (Session::only_checking())
            return;
        Feature &f = feature_named(w[1]);
        // Comparing sizes before and after the erase tells whether a parameter matched, so
        // deleting one that is not there is an error.
        size_t before = f.parameters.size();
        std::erase_if(f.parameters, [&](const Parameter &p) { return iequal(to_utf8(p.name), w[2]); });
        if (f.parameters.size() == before)
            throw SessionError("feature " + w[1] + " has no parameter " + w[2]);
        transcript().add("host", "parameter " + w[2] + " of feature " + std::to_string(f.id) + " deleted");
        return;
    }
    if (w.size() != 5)
        throw SessionError("usage: param FEATURE NAME double|string|integer|boolean VALUE, or param FEATURE NAME delete");
    // Parsed ahead of the only-checking return so that a bad value is reported in that pass as
    // well.
    ParamValue v = parse_param(w[3], w[4]);
    if (Session::only_checking())
        return;
    Feature &f = feature_named(w[1]);
    std::string why;
    // The name's and value's acceptance is left to set_parameter(); when it returns false, the
    // text in why becomes the session error.
    if (!set_parameter(f, to_u16(w[2]), v, why))
        throw SessionError(why);
    transcript().add("host", "parameter " + w[2] + " of feature " + std::to_string(f.id) + " is " + describe(v));
}

void expect_param(const Line &line)
{
    const auto &w = line.words;
    if (w.size() == 5 && w[4] == "absent") {
        if (Session::only_checking())
            return;
        // The feature itself must exist even when the parameter is expected to be absent.
        Feature &f = feature_named(w[2]);
        if (Parameter *p = find_param(f, w[3]))
            throw SessionError("feature " + w[2] + " has the parameter " + w[3] + ": " + describe(p->value));
        return;
    }
    if (w.size() != 6)
        throw SessionError("usage: expect param FEATURE NAME TYPE VALUE, or expect param FEATURE NAME absent");
    ParamValue want = parse_param(w[4], w[5]);
    if (Session::only_checking())
        return;
    Feature &f = feature_named(w[2]);
    Parameter *p = find_param(f, w[3]);
    if (p == nullptr)
        throw SessionError("feature " + w[2] + " has no parameter " + w[3]);
    const ParamValue &have = p->value;
    // The types must agree first, so integer 3 does not match double 3. Doubles are compared with
    // a tolerance of 1e-9 times the wanted size, but never below 1e-9: wanting 1000 allows 1e-6,
    // wanting 0.5 allows 1e-9. Strings must match exactly, letter case included.
    bool same = have.type == want.type &&
                (want.type == PRO_PARAM_DOUBLE    ? std::fabs(have.d - want.d) <= 1e-9 * std::max(1.0, std::fabs(want.d))
                 : want.type == PRO_PARAM_INTEGER ? have.i == want.i
                 : want.type == PRO_PARAM_BOOLEAN ? have.b == want.b
                                                  : have.s == want.s);
    if (!same)
        throw SessionError("parameter " + w[3] + " of feature " + w[2] + " is " + describe(have) + ", not " + describe(want));
}

void expect_section(const Line &line)
{
    const auto &w = line.words;
    // Guards the read of the fourth word below; the exact count depends on which form that word
    // selects.
    if (w.size() < 4)
        throw SessionError("usage: expect section FEATURE entities N|dimensions N|projections N|solved|unsolved");
    const std::string &what = w[3];
    long n = 0;
    if (what == "solved" || what == "unsolved") {
        need(line, 4, "expect section FEATURE solved|unsolved");
    } else if (what == "entities" || what == "dimensions" || what == "projections") {
        need(line, 5, "expect section FEATURE entities|dimensions|projections N");
        n = parse_long(w[4], "expect section");
    } else {
        throw SessionError("expect section: entities, dimensions, projections, solved or unsolved");
    }
    if (Session::only_checking())
        return;
    Feature &f = feature_named(w[2]);
    if (!f.section)
        throw SessionError("feature " + w[2] + " has no section");
    const Section &s = *f.section;
    if (what == "solved" || what == "unsolved") {
        // One test covers both forms: it throws when the section's state differs from the one
        // asked for.
        if (s.solved != (what == "solved"))
            throw SessionError("the section of feature " + w[2] + " is " + (s.solved ? "solved" : "not solved"));
        return;
    }
    // A projection is an entity whose projection_of is not 0, so it counts under entities too.
    // With five entities, two of them projected, "entities 5" and "projections 2" both hold.
    long have = 0;
    if (what == "entities")
        have = static_cast<long>(s.entities.size());
    else if (what == "dimensions")
        have = static_cast<long>(s.dims.size());
    else
        for (auto &e : s.entities)
            have += e->projection_of != 0 ? 1 : 0;
    if (have != n)
        throw SessionError("the section of feature " + w[2] + " has " + std::to_string(have) + " " + what + ", not " +
                           std::to_string(n));
}

void expect_element(const Line &line)
{
    need(line, 5, "expect element FEATURE PATH \"VALUE\"|absent  (PATH: ids joined by /, VALUE as \"int 3\")");
    // Parsed before the only-checking return, so a malformed path is found without a model.
    std::vector<ProElempathItem> path = parse_path(line.words[3]);
    if (Session::only_checking())
        return;
    Feature &f = feature_named(line.words[2]);
    // Without a tree even "absent" fails: the form asks about an element inside a tree, not about
    // the tree.
    if (!f.tree || !f.tree->root)
        throw SessionError("feature " + line.words[2] + " has no element tree");
    Element *e = element_at(f.tree->root.get(), path);
    const std::string &want = line.words[4];
    if (want == "absent") {
        if (e != nullptr)
            throw SessionError("feature " + line.words[2] + " has element " + line.words[3]);
        return;
    }
    if (e == nullptr)
        throw SessionError("feature " + line.words[2] + " has no element " + line.words[3]);
    // An element that is there but holds no value reads as "none", which is different from
    // "absent". The comparison is on the exact text from describe_value().
    std::string have = e->value ? describe_value(*e->value) : "none";
    if (have != want)
        throw SessionError("element " + line.words[3] + " of feature " + line.words[2] + " holds " + have + ", not " + want);
}

// The comma expression runs all the registrations during static initialisation and ends in true to
// give the constant its value.
const bool registered =
    (Session::add_command("solve-errors",
                          [](const Line &line) {
                              if (line.words.size() < 2)
                                  throw SessionError("usage: solve-errors \"MESSAGE\" ..., or solve-errors none");
                              if (Session::only_checking())
                                  return;
                              std::vector<std::string> msgs(line.words.begin() + 1, line.words.end());
                              // "none" clears the list only when it stands alone; next to other
                              // messages it is taken as a message itself.
                              if (msgs.size() == 1 && msgs[0] == "none")
                                  msgs.clear();
                              inject_solve_errors(msgs);
                              // The count comes from the list after clearing, so "none" is
                              // reported as nothing to inject.
                              transcript().add("host", msgs.empty() ? std::string("no solver errors to inject")
                                                                    : "the next solve fails with " +
                                                                          std::to_string(msgs.size()) + " error(s)");
                          }),
     Session::add_command("param", cmd_param), Session::add_expect("param", expect_param),
     Session::add_expect("section", expect_section), Session::add_expect("element", expect_element),
     Session::add_expect("insert-mode",
                         [](const Line &line) {
                             need(line, 3, "expect insert-mode on|off");
                             // Checked before the comparison below, which would otherwise take any
                             // word but "on" as "off".
                             if (line.words[2] != "on" && line.words[2] != "off")
                                 throw SessionError("expect insert-mode: on or off");
                             if (Session::only_checking())
                                 return;
                             // Insert mode has no flag of its own: it is on while insert_after
                             // holds a feature id. Ids start at 1, so 0 is free to mean off.
                             bool on = current_model()->insert_after != 0;
                             if (on != (line.words[2] == "on"))
                                 throw SessionError(std::string("insert mode is ") + (on ? "on" : "off"));
                         }),
     Session::add_expect("tree-refreshes",
                         [](const Line &line) {
                             need(line, 3, "expect tree-refreshes N");
                             long n = parse_long(line.words[2], "expect tree-refreshes");
                             if (Session::only_checking())
                                 return;
                             // The count belongs to the open model and starts at 0, so replacing
                             // the model starts it again. It must match exactly; more refreshes
                             // than expected fail as well.
                             if (n != current_model()->tree_refreshes)
                                 throw SessionError("the model tree was refreshed " +
                                                    std::to_string(current_model()->tree_refreshes) + " times, not " +
                                                    std::to_string(n));
                         }),
     true);

}  // namespace

}  // namespace vyx::host
