// The model file: JSON of the whole part model, versioned, written atomically. A file is
// untrusted input: every field is checked for its kind and range, every reference for its
// target, and a file that fails any check is refused whole with a message naming the file,
// the place in it and what is wrong; the open model is not touched until a file has passed.

#include "modelfile.h"

#include "elemtree.h"
#include "parameter.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace vyx::host {

// Turns a part model into versioned JSON text and back, and serves the `model load` and `save`
// commands with it. Saving runs from model_json through model_to_text to save_model, which reads
// its own text back before it replaces the target by a rename. Reading goes through
// model_from_text: json_text screens the bytes, TextPlaces builds the document and Reader fills a
// fresh Model, surfaces first, then features, then finish, as later steps look up what earlier
// ones stored. Writer and Reader share field names and value spellings, so a change to one side
// needs its match on the other.
const int model_file_version = 1;

namespace {

using json = nlohmann::json;

// Compared before the version or another field is looked at, so a JSON file of another kind is
// refused for what it is and not for a field it lacks.
const char *const format_name = "vyxhost-model";
// 64 MiB, 67108864 bytes. save_model measures its text against it and load_model hands it to
// read_bounded, so both directions share one limit.
const size_t max_file_size = 64u << 20;
// Must leave room for the deepest tree, as a tree level takes two containers, the element's object
// and its list of children. The root element has four containers around it (document, model,
// features, feature), the one at level 64 has 4 + 2 * 63 = 130 and a selection's point list there
// 132. An element at level 65 therefore still parses and gets the message of Reader::element.
const int max_nesting = 200;   // of the JSON text
const int max_tree_depth = 64;
const size_t max_items = 1000000;   // entities, dimensions, points, elements of one model

// Carries the place and the fault but no file name: model_from_text catches it and puts the name
// in front, model_to_text turns it into a plain std::runtime_error. It does not get past these
// two.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- Writing ------------------------------------------------------------------------------

json number(double v)
{
    // JSON has no spelling for nan or an infinity and the library would write null for them, so
    // they become strings, which Reader::num turns back into doubles.
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return v;
}

// The caller vouches that v points at n or more doubles. A list written here is read back by
// Reader::numbers, which insists on the exact count.
json vec(const double *v, int n)
{
    json a = json::array();
    for (int k = 0; k < n; ++k)
        a.push_back(number(v[k]));
    return a;
}

// A wide string: as UTF-8 text when it converts both ways, else as its 16-bit units.
json wide(const std::u16string &w)
{
    // The round trip is the test for loss: text is written only if converting it back gives the
    // same units. Reader::wide_text tells the two forms apart by their JSON kind, so the file
    // needs no flag for it.
    if (to_u16(to_utf8(w)) == w)
        return to_utf8(w);
    // In this form the units of u"AB" would be the list [65, 66].
    json a = json::array();
    for (char16_t c : w)
        a.push_back(static_cast<int>(c));
    return a;
}

// The names are those Reader::features compares against; a new type needs its name in both places.
const char *param_type_name(int type)
{
    switch (type) {
    case PRO_PARAM_DOUBLE:
        return "double";
    case PRO_PARAM_STRING:
        return "string";
    case PRO_PARAM_INTEGER:
        return "integer";
    default:
        return "boolean";
    }
}

// `at` only serves the message of a refusal. A braced list of pairs that each start with a string
// becomes a JSON object, so {{"type", "int"}, {"value", 5}} is written as an object with two
// fields.
json value_json(const Value &v, const Feature &f, const std::string &at)
{
    json j;
    switch (v.type) {
    case PRO_VALUE_TYPE_INT:
        j = {{"type", "int"}, {"value", v.i}};
        break;
    case PRO_VALUE_TYPE_BOOLEAN:
        j = {{"type", "boolean"}, {"value", v.i != 0}};
        break;
    case PRO_VALUE_TYPE_DOUBLE:
        j = {{"type", "double"}, {"value", number(v.d)}};
        break;
    case PRO_VALUE_TYPE_STRING:
        j = {{"type", "string"}, {"value", wide(to_u16(v.s))}};
        break;
    case PRO_VALUE_TYPE_WSTRING:
        j = {{"type", "wstring"}, {"value", wide(v.w)}};
        break;
    case PRO_VALUE_TYPE_SELECTION:
        j = {{"type", "selection"}, {"item_type", v.item.type}, {"item_id", v.item.id}, {"point", vec(v.point.data(), 3)}};
        break;
    case PRO_VALUE_TYPE_POINTER:
        // An address means nothing in a file. Only the marker "section" is written, and
        // Reader::element ties it to the section of the feature it is reading, so a pointer to
        // another section would come back changed and is refused instead.
        if (!v.section || v.section != f.section)
            throw Bad(at + ": a pointer to something other than the feature's own section cannot be saved");
        j = {{"type", "section"}};
        break;
    default:
        j = {{"type", "none"}};
    }
    return j;
}

// Leaves out "value" and "children" where there are none, which Reader::optional reads as absent.
// The recursion has no depth limit of its own; a tree beyond max_tree_depth is turned down when
// save_model reads the text back.
json element_json(const Element &e, const Feature &f, const std::string &at)
{
    json j = {{"id", e.id}};
    if (e.value)
        j["value"] = value_json(*e.value, f, at + " element " + std::to_string(e.id));
    if (!e.children.empty()) {
        json c = json::array();
        for (auto &child : e.children)
            c.push_back(element_json(*child, f, at));
        j["children"] = c;
    }
    return j;
}

// pts holds x and y in turn, so {1, 2, 3, 4} becomes [[1, 2], [3, 4]]. The test i + 1 < size keeps
// vec from reading past the end when the count is odd.
json points_json(const std::vector<double> &pts)
{
    json a = json::array();
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        a.push_back(vec(&pts[i], 2));
    return a;
}

// "kind" follows from "type" and is there for people who read the file; the reader refuses an
// entity whose two fields disagree. A projection_of of 0 means no projection and is left out, as 0
// is no valid id for the reader.
json entity_json(const SecEntity &e)
{
    json j = {{"id", e.id}, {"type", e.type()}, {"kind", entity_kind(e.type())}};
    if (e.projection_of != 0)
        j["projection_of"] = e.projection_of;
    switch (e.type()) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        j["pnt"] = vec(e.rec.point.pnt, 2);
        break;
    case PRO_2D_LINE:
        j["end1"] = vec(e.rec.line.end1, 2);
        j["end2"] = vec(e.rec.line.end2, 2);
        break;
    case PRO_2D_ARC:
        j["center"] = vec(e.rec.arc.center, 2);
        j["start_angle"] = number(e.rec.arc.start_angle);
        j["end_angle"] = number(e.rec.arc.end_angle);
        j["radius"] = number(e.rec.arc.radius);
        break;
    case PRO_2D_SPLINE:
        j["tangency_type"] = e.rec.spline.tangency_type;
        j["start_tang_angle"] = number(e.rec.spline.start_tang_angle);
        j["end_tang_angle"] = number(e.rec.spline.end_tang_angle);
        j["points"] = points_json(e.pts);
        break;
    default:
        // Polylines come here. An entity of a type the reader does not know would be written with
        // its points too, and then be refused when the text is read back.
        j["points"] = points_json(e.pts);
    }
    return j;
}

json section_json(const Section &s)
{
    json j;
    if (s.frame.set)
        j["frame"] = {{"plane", s.frame.plane},
                      {"view_dir", s.frame.view_dir},
                      {"orient", s.frame.orient},
                      {"reference", s.frame.reference}};
    else
        j["frame"] = nullptr;
    // The two counters are saved along with the ids already given, since the reader requires each
    // id to lie below its counter.
    j["epsilon"] = number(s.epsilon);
    j["next_entity"] = s.next_entity;
    j["next_dimension"] = s.next_dim;
    j["solved"] = s.solved;
    json ents = json::array();
    for (auto &e : s.entities)
        ents.push_back(entity_json(*e));
    j["entities"] = ents;
    json dims = json::array();
    for (auto &d : s.dims) {
        // A reference becomes a pair: entity 5 with point type 0 is written as [5, 0]. It stays a
        // list and is not taken for a key with its value, as its first item is not a string.
        json refs = json::array();
        for (auto &r : d.refs)
            refs.push_back({r.entity, r.point});
        json dj = {{"id", d.id}, {"type", d.type}, {"refs", refs}, {"place", vec(d.place, 2)}};
        // null marks a dimension not measured yet, which keeps it apart from one measured as 0.
        dj["value"] = d.measured ? number(d.value) : json(nullptr);
        dims.push_back(dj);
    }
    j["dimensions"] = dims;
    return j;
}

// Walks surfaces and features as the model holds them, and features keep their order when read
// back. Surfaces name their feature and features list their surfaces; both directions are written,
// and the reader checks that they agree.
json model_json(const Model &m)
{
    json surfaces = json::array();
    for (auto &kv : m.surfaces) {
        const Surface &s = kv.second;
        surfaces.push_back({{"id", s.id},
                            {"name", s.name},
                            {"feature", s.feature_id},
                            {"datum", s.datum},
                            {"type", s.type},
                            {"orient", s.orient},
                            {"e1", vec(s.e1.data(), 3)},
                            {"e2", vec(s.e2.data(), 3)},
                            {"e3", vec(s.e3.data(), 3)},
                            {"origin", vec(s.origin.data(), 3)},
                            {"radius", number(s.radius)},
                            {"pick_point", vec(s.pick_point.data(), 3)},
                            {"uv", vec(s.uv.data(), 4)}});
    }
    json features = json::array();
    for (auto &fp : m.features) {
        const Feature &f = *fp;
        // A feature is named by its id here, while the reader names it by its index in the list,
        // as in "model.features[3]".
        const std::string at = "feature " + std::to_string(f.id);
        json params = json::array();
        for (auto &p : f.parameters) {
            json v;
            switch (p.value.type) {
            case PRO_PARAM_DOUBLE:
                v = number(p.value.d);
                break;
            case PRO_PARAM_INTEGER:
                v = p.value.i;
                break;
            case PRO_PARAM_BOOLEAN:
                v = p.value.b;
                break;
            default:
                v = wide(p.value.s);
            }
            params.push_back({{"name", wide(p.name)}, {"type", param_type_name(p.value.type)}, {"value", v}});
        }
        json fj = {{"id", f.id},
                   {"type", f.type},
                   {"type_name", f.type_name},
                   {"name", wide(f.name)},
                   {"complete", f.complete},
                   {"surfaces", f.surfaces},
                   {"parameters", params}};
        // The order of these two does not matter for the file, as fields are found by key. The
        // reader takes the section first whatever the text looks like.
        if (f.tree && f.tree->root)
            fj["tree"] = element_json(*f.tree->root, f, at);
        if (f.section)
            fj["section"] = section_json(*f.section);
        features.push_back(fj);
    }
    return {{"format", format_name},
            {"version", model_file_version},
            {"model",
             {{"name", m.name},
              {"type", m.type},
              {"units", m.units},
              {"next_id", m.next_id},
              {"surfaces", surfaces},
              {"features", features}}}};
}

// ---- Reading ------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a reference, so the model must outlive the reader. The model is filled in place and is
    // left half filled when a check throws; the caller then drops it.
    explicit Reader(Model &model) : model_(model) {}

    // The reference returned points into the document, which must stay alive and unchanged while
    // it is used. A field holding null counts as present; only section() uses that, for "frame".
    const json &field(const json &obj, const char *key, const std::string &at)
    {
        if (!obj.is_object())
            throw Bad(at + ": not an object");
        auto it = obj.find(key);
        if (it == obj.end())
            throw Bad(at + ": \"" + key + "\" is missing");
        return *it;
    }
    // Treats null like a missing field, so a dimension's "value": null reads as not measured. The
    // pointer lives as long as the document.
    const json *optional(const json &obj, const char *key)
    {
        auto it = obj.find(key);
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }
    // The parser stores whole numbers from 0 up as unsigned, those below 0 as signed, and anything
    // with a point or an exponent as a double. With a range of 0 to 100, 1e30 is "out of range",
    // 2.5 is "not a whole number", and so is 3.0, since it is a double within the range.
    long integer(const json &j, const std::string &at, long lo, long hi)
    {
        // A whole number too large for an integer reaches here as a double.
        if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
            (j.get<double>() < static_cast<double>(lo) || j.get<double>() > static_cast<double>(hi)))
            throw Bad(at + ": " + j.dump() + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        if (!j.is_number_integer())
            throw Bad(at + ": not a whole number");
        long v = 0;
        if (j.is_number_unsigned()) {
            // Compared while still unsigned, as a value above the largest long would change in the
            // cast. The cast of hi holds because the upper bounds passed in this class are not
            // negative.
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi))
                throw Bad(at + ": " + std::to_string(u) + " is out of range (" + std::to_string(lo) + " to " +
                          std::to_string(hi) + ")");
            v = static_cast<long>(u);
        } else {
            v = j.get<long>();
        }
        if (v < lo || v > hi)
            throw Bad(at + ": " + std::to_string(v) + " is out of range (" + std::to_string(lo) + " to " +
                      std::to_string(hi) + ")");
        return v;
    }
    // Ids run from 1 to 1 << 30, which is 1073741824, so 0 stays free to mean none and the cast to
    // int loses nothing.
    int id(const json &j, const std::string &at) { return static_cast<int>(integer(j, at, 1, 1 << 30)); }
    // Takes the three strings that number() writes for doubles JSON cannot spell, unless
    // finite_only is set. Other strings are refused, even "1.5".
    double num(const json &j, const std::string &at, bool finite_only = false)
    {
        if (j.is_number())
            return j.get<double>();
        if (!finite_only && j.is_string()) {
            const std::string &s = j.get_ref<const std::string &>();
            if (s == "nan")
                return std::nan("");
            if (s == "inf")
                return HUGE_VAL;
            if (s == "-inf")
                return -HUGE_VAL;
        }
        throw Bad(at + ": not a number");
    }
    double finite(const json &j, const std::string &at) { return num(j, at, true); }
    bool boolean(const json &j, const std::string &at)
    {
        if (!j.is_boolean())
            throw Bad(at + ": not true or false");
        return j.get<bool>();
    }
    // The limit counts bytes of UTF-8, not characters; wide_text counts 16-bit units instead.
    std::string text(const json &j, const std::string &at, size_t max)
    {
        if (!j.is_string())
            throw Bad(at + ": not a string");
        const std::string &s = j.get_ref<const std::string &>();
        if (s.size() > max)
            throw Bad(at + ": longer than " + std::to_string(max) + " bytes");
        return s;
    }
    // Accepts both forms that wide() writes. The limit of a list is tested before its items are
    // read, that of a string only after the conversion, when its number of units is known.
    std::u16string wide_text(const json &j, const std::string &at, size_t max)
    {
        std::u16string w;
        if (j.is_string()) {
            w = to_u16(j.get_ref<const std::string &>());
        } else if (j.is_array()) {
            if (j.size() > max)
                throw Bad(at + ": longer than " + std::to_string(max) + " characters");
            for (size_t i = 0; i < j.size(); ++i)
                w.push_back(static_cast<char16_t>(integer(j[i], at + "[" + std::to_string(i) + "]", 1, 0xFFFF)));
        } else {
            throw Bad(at + ": not a string");
        }
        if (w.size() > max)
            throw Bad(at + ": longer than " + std::to_string(max) + " characters");
        if (w.find(u'\0') != std::u16string::npos)
            throw Bad(at + ": holds a zero character");
        return w;
    }
    // Checks the kind and the length before it counts, and returns the same list so that callers
    // can bind it in one line. The count goes towards the total of the whole model.
    const json &array(const json &j, const std::string &at, size_t max = max_items)
    {
        if (!j.is_array())
            throw Bad(at + ": not a list");
        if (j.size() > max)
            throw Bad(at + ": more than " + std::to_string(max) + " entries");
        count(j.size(), at);
        return j;
    }
    // For lists of fixed length: out must have room for n doubles, and the length is checked
    // before the first is stored. When an entry fails, those before it have been written already.
    void numbers(const json &j, const std::string &at, double *out, size_t n, bool finite_only)
    {
        if (!j.is_array() || j.size() != n)
            throw Bad(at + ": not a list of " + std::to_string(n) + " numbers");
        for (size_t k = 0; k < n; ++k)
            out[k] = num(j[k], at + "[" + std::to_string(k) + "]", finite_only);
    }
    // Adds to one total for the whole model, so many lists that are each within bounds still add
    // up. A list has at most max_items entries when it gets here, and the total was within the
    // limit before, so the sum stays far from overflow.
    void count(size_t n, const std::string &at)
    {
        items_ += n;
        if (items_ > max_items)
            throw Bad(at + ": the model holds more than " + std::to_string(max_items) + " items");
    }

    // Must run before features(), which looks up surfaces by id for feature lists, section frames
    // and projections. Whether the owning feature exists can only be told in finish().
    void surfaces(const json &list)
    {
        array(list, "model.surfaces");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "model.surfaces[" + std::to_string(i) + "]";
            const json &j = list[i];
            Surface s;
            s.id = id(field(j, "id", at), at + ".id");
            s.name = text(field(j, "name", at), at + ".name", 31);
            if (s.name.empty())
                throw Bad(at + ".name: empty");
            s.feature_id = id(field(j, "feature", at), at + ".feature");
            s.datum = boolean(field(j, "datum", at), at + ".datum");
            // The range test comes before the cast to the enum; the next check then narrows the
            // value to the two types that surface_geometry knows.
            s.type = static_cast<ProSrftype>(integer(field(j, "type", at), at + ".type", -1000, 1000));
            if (s.type != PRO_SRF_PLANE && s.type != PRO_SRF_CYL)
                throw Bad(at + ".type: " + std::to_string(s.type) + " is neither a plane (34) nor a cylinder (36)");
            s.orient = static_cast<ProSurfaceOrient>(integer(field(j, "orient", at), at + ".orient", -1, 1));
            numbers(field(j, "e1", at), at + ".e1", s.e1.data(), 3, true);
            numbers(field(j, "e2", at), at + ".e2", s.e2.data(), 3, true);
            numbers(field(j, "e3", at), at + ".e3", s.e3.data(), 3, true);
            numbers(field(j, "origin", at), at + ".origin", s.origin.data(), 3, true);
            s.radius = finite(field(j, "radius", at), at + ".radius");
            numbers(field(j, "pick_point", at), at + ".pick_point", s.pick_point.data(), 3, true);
            numbers(field(j, "uv", at), at + ".uv", s.uv.data(), 4, true);
            surface_geometry(s, at);
            // Both lookups see only the surfaces stored so far, so of two with the same id or name
            // the second is the one reported. A plain assignment into the map would replace the
            // first without a word.
            if (model_.surfaces.count(s.id) != 0)
                throw Bad(at + ".id: " + std::to_string(s.id) + " is used twice");
            if (model_.surface_by_name(s.name) != nullptr)
                throw Bad(at + ".name: " + s.name + " is used twice");
            model_.surfaces[s.id] = s;
        }
    }

    // The axes of a surface are a right-handed frame of unit vectors (e3 the normal of a
    // plane, the axis of a cylinder), its extent is not empty, and a pick without a point
    // lands on it.
    static void surface_geometry(const Surface &s, const std::string &at)
    {
        auto dot = [](const Vec3 &a, const Vec3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        const double tol = 1e-6;
        // The dot product of a vector with itself is its squared length. A length of 1.001 gives
        // 1.002001, which is 0.002 off and refused.
        if (std::fabs(dot(s.e1, s.e1) - 1) > tol)
            throw Bad(at + ".e1: not of unit length");
        if (std::fabs(dot(s.e2, s.e2) - 1) > tol)
            throw Bad(at + ".e2: not of unit length");
        if (std::fabs(dot(s.e1, s.e2)) > tol)
            throw Bad(at + ".e2: not perpendicular to e1");
        // The cross product of e1 and e2. For (1, 0, 0) and (0, 1, 0) it is (0, 0, 1), so an e3 of
        // (0, 0, -1) is refused as left-handed although it is a unit vector at right angles to
        // both.
        const Vec3 n = {s.e1[1] * s.e2[2] - s.e1[2] * s.e2[1], s.e1[2] * s.e2[0] - s.e1[0] * s.e2[2],
                        s.e1[0] * s.e2[1] - s.e1[1] * s.e2[0]};
        for (int k = 0; k < 3; ++k)
            if (std::fabs(s.e3[k] - n[k]) > tol)
                throw Bad(at + ".e3: not e1 x e2");
        // uv is u min, v min, u max, v max. Equal bounds are refused too, as an extent of no width
        // is empty.
        if (!(s.uv[0] < s.uv[2] && s.uv[1] < s.uv[3]))
            throw Bad(at + ".uv: an empty extent (u min, v min, u max, v max)");
        const Vec3 d = {s.pick_point[0] - s.origin[0], s.pick_point[1] - s.origin[1], s.pick_point[2] - s.origin[2]};
        double off = 0;
        if (s.type == PRO_SRF_PLANE) {
            off = std::fabs(dot(d, s.e3));
        } else {
            // Only a cylinder needs a radius above 0; for a plane the field must be there and
            // finite, but its value is not looked at.
            if (!(s.radius > 0))
                throw Bad(at + ".radius: not above 0");
            double along = dot(d, s.e3);
            // The distance of the point from the axis, by Pythagoras, less the radius. With d =
            // (3, 4, 10), the axis (0, 0, 1) and radius 5, along is 10 and sqrt(125 - 100) - 5 is
            // 0. The max keeps rounding from handing sqrt a value just below 0 when the point lies
            // on the axis.
            off = std::fabs(std::sqrt(std::max(0.0, dot(d, d) - along * along)) - s.radius);
        }
        // The tolerance grows with the distance from the origin: 1e-6 up to a distance of 1, and
        // 1e-3 at a distance of 1000, where rounding in the coordinates weighs more.
        if (off > 1e-6 * std::max(1.0, std::sqrt(dot(d, d))))
            throw Bad(at + ".pick_point: not on the surface");
    }

    // Reads what value_json wrote, without knowing the feature. is_section is set to true for a
    // section marker and is otherwise left as it was, so the caller starts it at false and does
    // the linking itself.
    std::unique_ptr<Value> value(const json &j, const std::string &at, bool &is_section)
    {
        auto v = std::make_unique<Value>();
        const std::string kind = text(field(j, "type", at), at + ".type", 32);
        if (kind == "int") {
            v->type = PRO_VALUE_TYPE_INT;
            v->i = static_cast<int>(integer(field(j, "value", at), at + ".value", INT32_MIN, INT32_MAX));
        } else if (kind == "boolean") {
            v->type = PRO_VALUE_TYPE_BOOLEAN;
            v->i = boolean(field(j, "value", at), at + ".value") ? 1 : 0;
        } else if (kind == "double") {
            v->type = PRO_VALUE_TYPE_DOUBLE;
            v->d = num(field(j, "value", at), at + ".value");
        } else if (kind == "string") {
            v->type = PRO_VALUE_TYPE_STRING;
            v->s = to_utf8(wide_text(field(j, "value", at), at + ".value", 1 << 16));
        } else if (kind == "wstring") {
            v->type = PRO_VALUE_TYPE_WSTRING;
            v->w = wide_text(field(j, "value", at), at + ".value", 1 << 16);
        } else if (kind == "selection") {
            v->type = PRO_VALUE_TYPE_SELECTION;
            v->item.type = static_cast<ProType>(integer(field(j, "item_type", at), at + ".item_type", 0, 100));
            v->item.id = id(field(j, "item_id", at), at + ".item_id");
            // The owner is the model being filled, not the open one, as the selection belongs to
            // the former once it is installed.
            v->item.owner = handle_of(&model_);
            numbers(field(j, "point", at), at + ".point", v->point.data(), 3, true);
            // The item may be a feature further down the file, so its existence is checked in
            // finish(), and the place is kept for that message.
            selections_.push_back({at, v->item});
        } else if (kind == "section") {
            v->type = PRO_VALUE_TYPE_POINTER;
            is_section = true;
        } else if (kind != "none") {
            throw Bad(at + ".type: \"" + kind + "\" is no kind of value");
        }
        return v;
    }

    // Builds the element and everything below it by recursion. depth is 1 for the root, so 64
    // levels pass and the 65th is refused before anything of it is read, which also bounds the
    // recursion.
    std::unique_ptr<Element> element(const json &j, const std::string &at, int depth, Feature &f)
    {
        if (depth > max_tree_depth)
            throw Bad(at + ": the tree is deeper than " + std::to_string(max_tree_depth) + " levels");
        count(1, at);
        auto e = std::make_unique<Element>();
        e->id = static_cast<int>(integer(field(j, "id", at), at + ".id", INT32_MIN, INT32_MAX));
        if (const json *v = optional(j, "value")) {
            bool is_section = false;
            e->value = value(*v, at + ".value", is_section);
            // Back pointers such as this one and the child's parent stay right when the unique_ptr
            // is moved, as the element itself does not move.
            e->value->owner = e.get();
            if (is_section) {
                // Needs the feature's section read already, which is why features() reads
                // "section" before "tree". The value then shares the section with the feature, and
                // finish() compares the two.
                if (!f.section)
                    throw Bad(at + ".value: names the feature's section, and the feature has none");
                e->value->section = f.section;
                e->value->p = handle_of(*f.section);
            }
        }
        if (const json *c = optional(j, "children")) {
            array(*c, at + ".children");
            for (size_t i = 0; i < c->size(); ++i) {
                auto child = element((*c)[i], at + ".children[" + std::to_string(i) + "]", depth + 1, f);
                child->parent = e.get();
                e->children.push_back(std::move(child));
            }
        }
        return e;
    }

    // Stores each pair flat as x, y, the layout points_json reads. Coordinates may be nan or
    // infinite here, as number() can write them.
    void points(const json &j, const std::string &at, SecEntity &e)
    {
        array(j, at);
        e.pts.clear();
        for (size_t i = 0; i < j.size(); ++i) {
            double p[2];
            numbers(j[i], at + "[" + std::to_string(i) + "]", p, 2, false);
            e.pts.push_back(p[0]);
            e.pts.push_back(p[1]);
        }
    }

    // The counters are read before the entities and dimensions, which are checked against them,
    // and the frame is set through set_frame, which needs the planes of the model. The solver's
    // view of the result comes last, when the geometry is complete.
    std::shared_ptr<Section> section(const json &j, const std::string &at)
    {
        auto s = make_section();
        const json &frame = field(j, "frame", at);
        s->epsilon = finite(field(j, "epsilon", at), at + ".epsilon");
        if (!(s->epsilon > 0 && s->epsilon <= 1))
            throw Bad(at + ".epsilon: not above 0 and at most 1");
        s->next_entity = id(field(j, "next_entity", at), at + ".next_entity");
        s->next_dim = id(field(j, "next_dimension", at), at + ".next_dimension");
        s->solved = boolean(field(j, "solved", at), at + ".solved");
        if (!frame.is_null()) {
            const std::string fa = at + ".frame";
            int plane = id(field(frame, "plane", fa), fa + ".plane");
            int view_dir = static_cast<int>(integer(field(frame, "view_dir", fa), fa + ".view_dir", -1, 1));
            int orient = static_cast<int>(integer(field(frame, "orient", fa), fa + ".orient", 1, 4));
            int reference = id(field(frame, "reference", fa), fa + ".reference");
            std::string why;
            // The numbers above are only checked for their range; whether they make a frame in
            // this model is for set_frame to say, and its reason goes into the message.
            if (!set_frame(*s, model_, plane, view_dir, orient, reference, why))
                throw Bad(fa + ": " + why);
        }
        const json &ents = array(field(j, "entities", at), at + ".entities");
        std::set<int> ids;
        for (size_t i = 0; i < ents.size(); ++i) {
            const std::string ea = at + ".entities[" + std::to_string(i) + "]";
            const json &ej = ents[i];
            auto e = std::make_unique<SecEntity>();
            e->id = id(field(ej, "id", ea), ea + ".id");
            // Keeps next_entity above every id of the section. With next_entity 7, ids 1 to 6 are
            // allowed, each once. The insert both records the id and tells whether it was there
            // before.
            if (e->id >= s->next_entity || !ids.insert(e->id).second)
                throw Bad(ea + ".id: " + std::to_string(e->id) + " is used twice or not below next_entity");
            int type = static_cast<int>(integer(field(ej, "type", ea), ea + ".type", 0, 100));
            // The type goes in before the switch fills the matching member of the record, as
            // type() tells which one applies.
            e->rec.base.type = type;
            const std::string kind = text(field(ej, "kind", ea), ea + ".kind", 32);
            switch (type) {
            case PRO_2D_POINT:
            case PRO_2D_COORD_POINT:
                numbers(field(ej, "pnt", ea), ea + ".pnt", e->rec.point.pnt, 2, false);
                e->rec.point.id = e->id;
                break;
            case PRO_2D_LINE:
                numbers(field(ej, "end1", ea), ea + ".end1", e->rec.line.end1, 2, false);
                numbers(field(ej, "end2", ea), ea + ".end2", e->rec.line.end2, 2, false);
                e->rec.line.id = e->id;
                break;
            case PRO_2D_ARC:
                numbers(field(ej, "center", ea), ea + ".center", e->rec.arc.center, 2, false);
                e->rec.arc.start_angle = num(field(ej, "start_angle", ea), ea + ".start_angle");
                e->rec.arc.end_angle = num(field(ej, "end_angle", ea), ea + ".end_angle");
                e->rec.arc.radius = num(field(ej, "radius", ea), ea + ".radius");
                e->rec.arc.id = e->id;
                break;
            case PRO_2D_SPLINE:
                e->rec.spline.tangency_type =
                    static_cast<int>(integer(field(ej, "tangency_type", ea), ea + ".tangency_type", INT32_MIN, INT32_MAX));
                e->rec.spline.start_tang_angle = num(field(ej, "start_tang_angle", ea), ea + ".start_tang_angle");
                e->rec.spline.end_tang_angle = num(field(ej, "end_tang_angle", ea), ea + ".end_tang_angle");
                points(field(ej, "points", ea), ea + ".points", *e);
                break;
            case PRO_2D_POLYLINE:
                points(field(ej, "points", ea), ea + ".points", *e);
                break;
            default:
                throw Bad(ea + ".type: " + std::to_string(type) + " is no entity type of a section");
            }
            // Comes after the switch, so only types a section can hold get this far. Someone who
            // edits one of the two fields by hand and forgets the other is told so.
            if (kind != entity_kind(type))
                throw Bad(ea + ".kind: \"" + kind + "\" is not the kind of type " + std::to_string(type) + " (" +
                          entity_kind(type) + ")");
            // Stands after the switch, when the record and its points have their final contents;
            // growing pts can move its storage.
            e->fix_pointers();
            if (const json *p = optional(ej, "projection_of")) {
                e->projection_of = id(*p, ea + ".projection_of");
                // Three things must hold: the surface exists, it is a plane, and the entity is a
                // line. The surfaces are all read by now, so the lookup needs no delay.
                Surface *r = model_.surface(e->projection_of);
                if (r == nullptr || r->type != PRO_SRF_PLANE || type != PRO_2D_LINE)
                    throw Bad(ea + ".projection_of: a projection is a line of a plane of the model");
            }
            s->entities.push_back(std::move(e));
        }
        const json &dims = array(field(j, "dimensions", at), at + ".dimensions");
        std::set<int> dim_ids;
        for (size_t i = 0; i < dims.size(); ++i) {
            const std::string da = at + ".dimensions[" + std::to_string(i) + "]";
            const json &dj = dims[i];
            SecDimension d;
            d.id = id(field(dj, "id", da), da + ".id");
            if (d.id >= s->next_dim || !dim_ids.insert(d.id).second)
                throw Bad(da + ".id: " + std::to_string(d.id) + " is used twice or not below next_dimension");
            d.type = static_cast<int>(integer(field(dj, "type", da), da + ".type", PRO_TK_DIM_LINE, PRO_TK_DIM_PNT_PNT_VERT));
            // One or two references: array() refuses a third and the next check an empty list.
            const json &refs = array(field(dj, "refs", da), da + ".refs", 2);
            if (refs.empty())
                throw Bad(da + ".refs: empty");
            for (size_t k = 0; k < refs.size(); ++k) {
                const std::string ra = da + ".refs[" + std::to_string(k) + "]";
                if (!refs[k].is_array() || refs[k].size() != 2)
                    throw Bad(ra + ": not a pair of entity id and point type");
                SecRef r;
                r.entity = static_cast<int>(integer(refs[k][0], ra + "[0]", INT32_MIN, INT32_MAX));
                // The point type must lie between the first and the last code of its range; the
                // entity id is only held to the range of an int here.
                r.point = static_cast<int>(integer(refs[k][1], ra + "[1]", SECPNT_WHOLE, SECPNT_CENTER));
                d.refs.push_back(r);
            }
            numbers(field(dj, "place", da), da + ".place", d.place, 2, true);
            if (const json *v = optional(dj, "value")) {
                d.measured = true;
                d.value = num(*v, da + ".value");
            }
            s->dims.push_back(d);
        }
        // Only now are entities and dimensions all in place, which the solver and the measuring
        // need.
        solved_section(*s, at);
        return s;
    }

    // A section that says it is solved must be one the solver accepts, and its measured values
    // are those of its geometry: they are measured again, never taken on trust.
    static void solved_section(Section &s, const std::string &at)
    {
        if (!s.solved)
            return;
        // Faults are asked for before measuring, so a dimension is measured only in a section the
        // solver finds no fault with. The first fault stands for them all in the message.
        std::vector<std::string> faults = section_faults(s);
        if (!faults.empty())
            throw Bad(at + ".solved: true, and the section does not solve: " + faults.front());
        for (size_t i = 0; i < s.dims.size(); ++i) {
            SecDimension &d = s.dims[i];
            double v = 0;
            std::string why;
            measure(s, d, v, why);
            // The allowance is relative with a floor: 2.5e-7 for a value of 250, 1e-9 for values
            // up to 1. It is written as a negated <= so that a nan in the file, for which every
            // comparison is false, is refused too.
            if (d.measured && !(std::fabs(d.value - v) <= 1e-9 * std::max(1.0, std::fabs(v))))
                throw Bad(at + ".dimensions[" + std::to_string(i) + "].value: " + number_text(d.value) +
                          ", and the geometry measures " + number_text(v));
            d.measured = true;
            // The measured number replaces the one in the file even when they agree, so the small
            // difference allowed above is not carried on. A dimension without a value gets one
            // here.
            d.value = v;
        }
    }

    // 17 significant digits tell any two doubles apart; std::to_string with its six decimals could
    // show two differing values as the same.
    static std::string number_text(double v)
    {
        char b[64];
        std::snprintf(b, sizeof b, "%.17g", v);
        return b;
    }

    // Reads one feature at a time in the order surfaces, parameters, section, tree; the tree can
    // name the section, so that must come first. The feature joins the model only after its own
    // checks, and what depends on other features waits for finish().
    void features(const json &list)
    {
        array(list, "model.features");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "model.features[" + std::to_string(i) + "]";
            const json &j = list[i];
            auto f = std::make_unique<Feature>();
            f->id = id(field(j, "id", at), at + ".id");
            f->type = static_cast<int>(integer(field(j, "type", at), at + ".type", 0, 100000));
            f->type_name = text(field(j, "type_name", at), at + ".type_name", 64);
            f->name = wide_text(field(j, "name", at), at + ".name", 31);
            f->complete = boolean(field(j, "complete", at), at + ".complete");
            const json &surfs = array(field(j, "surfaces", at), at + ".surfaces");
            for (size_t k = 0; k < surfs.size(); ++k) {
                const std::string sa = at + ".surfaces[" + std::to_string(k) + "]";
                int sid = id(surfs[k], sa);
                Surface *s = model_.surface(sid);
                // A listed surface must name this feature as its owner. finish() checks the other
                // direction, that an owner lists its surface, and together they make the two
                // match.
                if (s == nullptr || s->feature_id != f->id)
                    throw Bad(sa + ": surface " + std::to_string(sid) + " is no surface of this feature");
                if (std::find(f->surfaces.begin(), f->surfaces.end(), sid) != f->surfaces.end())
                    throw Bad(sa + ": surface " + std::to_string(sid) + " is listed twice");
                f->surfaces.push_back(sid);
            }
            const json &params = array(field(j, "parameters", at), at + ".parameters");
            for (size_t k = 0; k < params.size(); ++k) {
                const std::string pa = at + ".parameters[" + std::to_string(k) + "]";
                const json &pj = params[k];
                std::u16string name = wide_text(field(pj, "name", pa), pa + ".name", 31);
                const std::string type = text(field(pj, "type", pa), pa + ".type", 16);
                const json &v = field(pj, "value", pa);
                ParamValue pv;
                if (type == "double") {
                    pv.type = PRO_PARAM_DOUBLE;
                    pv.d = finite(v, pa + ".value");
                } else if (type == "integer") {
                    pv.type = PRO_PARAM_INTEGER;
                    pv.i = static_cast<int>(integer(v, pa + ".value", INT32_MIN, INT32_MAX));
                } else if (type == "boolean") {
                    pv.type = PRO_PARAM_BOOLEAN;
                    pv.b = boolean(v, pa + ".value");
                } else if (type == "string") {
                    pv.type = PRO_PARAM_STRING;
                    pv.s = wide_text(v, pa + ".value", static_cast<size_t>(param_string_max));
                } else {
                    throw Bad(pa + ".type: \"" + type + "\" is no parameter type (double, string, integer, boolean)");
                }
                // Looks for the name before set_parameter gets it, so that a repeated parameter is
                // refused with its place and cannot take the place of the one before it.
                for (auto &p : f->parameters)
                    if (iequal(to_utf8(p.name), to_utf8(name)))
                        throw Bad(pa + ".name: " + to_utf8(name) + " is used twice");
                std::string why;
                if (!set_parameter(*f, name, pv, why))
                    throw Bad(pa + ": " + why);
            }
            if (const json *s = optional(j, "section")) {
                f->section = section(*s, at + ".section");
                f->section->feature_id = f->id;
            }
            if (const json *t = optional(j, "tree")) {
                f->tree = std::make_shared<Elemtree>();
                f->tree->root = element(*t, at + ".tree", 1, *f);
            }
            // Features and surfaces share one range of ids, so feature 40 and surface 40 cannot
            // both exist. The feature itself is not in the model yet, so the lookup finds only
            // earlier ones.
            if (model_.feature(f->id) != nullptr || model_.surfaces.count(f->id) != 0)
                throw Bad(at + ".id: " + std::to_string(f->id) + " is used twice");
            // Several features may go without a name; only names that are given must be unique.
            if (!f->name.empty() && model_.feature_by_name(to_utf8(f->name)) != nullptr)
                throw Bad(at + ".name: " + to_utf8(f->name) + " is used twice");
            // The raw pointer is taken before the move, which leaves f empty. It stays good
            // because moving the unique_ptr, or growing the list, does not move the feature.
            trees_.push_back({at, f.get()});
            model_.features.push_back(std::move(f));
        }
    }

    // What can only be checked with the whole model read.
    void finish()
    {
        // The surface passes if its owner exists and lists it. next_id must lie above the surface
        // ids and, in the next loop, above the feature ids: with a highest id of 52 it has to be
        // 53 or more.
        for (auto &kv : model_.surfaces) {
            Feature *owner = model_.feature(kv.second.feature_id);
            if (owner == nullptr || std::find(owner->surfaces.begin(), owner->surfaces.end(), kv.first) == owner->surfaces.end())
                throw Bad("model.surfaces: surface " + std::to_string(kv.first) + " belongs to no feature that lists it");
            if (kv.first >= model_.next_id)
                throw Bad("model.next_id: not above every id of the model");
        }
        for (auto &f : model_.features)
            if (f->id >= model_.next_id)
                throw Bad("model.next_id: not above every id of the model");
        // A selection can name a surface or a feature of this model. Another item type is refused
        // here even though value() let it through its range check.
        for (auto &sel : selections_) {
            bool ok = (sel.second.type == PRO_SURFACE && model_.surface(sel.second.id) != nullptr) ||
                      (sel.second.type == PRO_FEATURE && model_.feature(sel.second.id) != nullptr);
            if (!ok)
                throw Bad(sel.first + ": selects item " + std::to_string(sel.second.type) + "/" +
                          std::to_string(sel.second.id) + ", which the model does not have");
        }
        // Holds every feature, with or without a tree, so those without are passed over.
        for (auto &t : trees_) {
            Feature &f = *t.second;
            if (!f.tree)
                continue;
            // The order of the checks counts: the faults of the tree come first, as the section
            // and the frame settings in the result are compared only for a tree found without any.
            TreeCheck check = check_curve_tree(*f.tree->root, model_, true);
            if (!check.faults.empty())
                throw Bad(t.first + ".tree: " + check.faults.front().second);
            if (check.section != f.section)
                throw Bad(t.first + ".tree: element 458 does not name the feature's section");
            // This host makes features from trees only as datum curves, and their section's
            // frame is the one the tree sets: a file that says otherwise would load a feature
            // whose redefinition moves its section.
            if (f.type != FEAT_DATUM_CURVE)
                throw Bad(t.first + ".type: " + std::to_string(f.type) + ", and the tree makes a datum curve (" +
                          std::to_string(FEAT_DATUM_CURVE) + ")");
            tree_frame(f.section->frame, check, t.first + ".section.frame");
        }
    }

    // The section's frame against the sketch setup of the feature's tree, field by field.
    static void tree_frame(const SecFrame &frame, const TreeCheck &tree, const std::string &at)
    {
        if (!frame.set)
            throw Bad(at + ": none, and the tree's element " + std::to_string(ELEM_SKETCH_SETUP) + " sets one");
        // Pairs each frame field with the element that sets it, so the message can name both
        // sides. A frame with orient 1 under a tree that says 2 fails at ".section.frame.orient",
        // with "1" as the frame's value and "2" as the tree's.
        const struct {
            const char *field;
            int element;
            int is, says;
        } pairs[] = {
            {"plane", ELEM_SKETCH_PLANE, frame.plane, tree.plane},
            {"view_dir", ELEM_VIEW_DIR, frame.view_dir, tree.view_dir},
            {"orient", ELEM_ORIENT, frame.orient, tree.orient},
            {"reference", ELEM_ORIENT_REF, frame.reference, tree.reference},
        };
        for (const auto &p : pairs)
            if (p.is != p.says)
                throw Bad(at + "." + p.field + ": " + std::to_string(p.is) + ", and the tree's element " +
                          std::to_string(p.element) + " says " + std::to_string(p.says));
    }

private:
    Model &model_;
    // The running total that count() keeps across all lists and tree elements.
    size_t items_ = 0;
    // The selections met while reading, each with its place in the file, for finish() to resolve.
    std::vector<std::pair<std::string, ProModelitem>> selections_;
    // The features read, with their places; the model owns them, and the reader is gone before the
    // model is handed out.
    std::vector<std::pair<std::string, Feature *>> trees_;
};

// Where the parser is in the text, as a field path ("model.features[3].id"), so that what the
// parser itself refuses (nesting too deep, a key listed twice) names its place. JSON lets an
// object list a key twice and the last one would win silently: a model file may not.
//
// A handler of the parser's events (SAX) that also builds the document, as the plain parse
// does, in the same pass. Not the parse with a callback: the library's callback parser scans an
// object's parent at each object's end, which grows with the square of a long list of objects
// (the entities of a large section).
class TextPlaces {
public:
    // Refers to the caller's document and fills it as the events arrive. After a throw the
    // document is incomplete.
    explicit TextPlaces(json &doc) : doc_(doc) {}

    bool null() { return value(nullptr); }
    bool boolean(bool b) { return value(b); }
    bool number_integer(json::number_integer_t n) { return value(n); }
    bool number_unsigned(json::number_unsigned_t n) { return value(n); }
    bool number_float(json::number_float_t x, const json::string_t &) { return value(x); }
    bool string(json::string_t &s) { return value(s); }
    // The parser asks its handler for this event, but JSON text does not raise it; it belongs to
    // the binary formats.
    bool binary(json::binary_t &b) { return value(b); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // The parser reads a key only inside an object.
    bool key(json::string_t &k)
    {
        // Level keys are needed beside the document, as the object would merge a repeated key
        // without telling. The key is stored first so that where() in the message already ends
        // with it.
        Level &top = stack_.back();
        top.key = k;
        if (!top.keys.insert(top.key).second)
            throw Bad(where() + ": the key \"" + top.key + "\" is listed twice in one object");
        // Creates the entry with a null value and keeps its address, which holds as the object is
        // a map whose entries do not move. One slot for all depths is enough: a value is placed
        // right after its key, and when an inner object has closed, the outer one goes on with a
        // new key or its end.
        slot_ = &refs_.back()->get_ref<json::object_t &>()[k];
        return true;
    }
    // The parser's own error, as the parse without a handler throws it.
    template <class Exception>
    bool parse_error(std::size_t, const std::string &, const Exception &e)
    {
        // Leaves the parse without unwinding stack_, so where() still gives the place of the error
        // to the code that catches it. The template keeps the exception's own type.
        throw e;
    }

    // The field the parser is in, "the file" before the first.
    std::string where() const
    {
        // Walks from the outside in. Key "model", key "features", a list at item 3 and key "id"
        // give "model.features[3].id"; an object that has no key read yet adds nothing.
        std::string p;
        for (const Level &l : stack_) {
            if (l.array)
                p += "[" + std::to_string(l.index) + "]";
            else if (!l.key.empty())
                p += (p.empty() ? "" : ".") + l.key;
        }
        return p.empty() ? "the file" : p;
    }

private:
    // One open container: a list uses index, the item being read, and an object uses key, the last
    // one read, and keys, all those read so far.
    struct Level {
        bool array;
        size_t index;
        std::string key;
        std::set<std::string> keys;
    };
    bool open(bool array)
    {
        // The containers around this one are its depth: the document's own value is at 0.
        if (stack_.size() > static_cast<size_t>(max_nesting))
            throw Bad(where() + ": nested deeper than " + std::to_string(max_nesting) + " levels");
        // The new container is placed in the one around it before it joins refs_, as place() looks
        // at the innermost entry. The index of the outer list does not move until close(), so
        // where() names this item while it is being read.
        refs_.push_back(place(array ? json::array() : json::object()));
        stack_.push_back({array, 0, {}, {}});
        return true;
    }
    // stack_ and refs_ grow and shrink together. The pop comes before next_item(), so it is the
    // list around the closed container that moves on.
    bool close()
    {
        stack_.pop_back();
        refs_.pop_back();
        next_item();
        return true;
    }
    // A plain value is finished at once, so it is placed and the list moves on in one step, where
    // a container does the two in open() and close().
    template <class T>
    bool value(T &&v)
    {
        place(json(std::forward<T>(v)));
        next_item();
        return true;
    }
    // Puts a value where the parser is: the document, the next item of a list or the value of
    // the key just read. Its address stays while the containers around it are filled, as a
    // list grows only once the item before is closed.
    json *place(json &&v)
    {
        // No container is open, so this is the document's own value.
        if (refs_.empty()) {
            doc_ = std::move(v);
            return &doc_;
        }
        json &top = *refs_.back();
        if (top.is_array()) {
            json::array_t &items = top.get_ref<json::array_t &>();
            items.push_back(std::move(v));
            return &items.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    // Does nothing inside an object, whose place is told by its key, or once the outermost value
    // is done.
    void next_item()
    {
        if (!stack_.empty() && stack_.back().array)
            ++stack_.back().index;
    }
    std::vector<Level> stack_;
    json &doc_;
    std::vector<json *> refs_;   // the containers being filled, the innermost last
    json *slot_ = nullptr;       // the value of the key just read
};

std::string strip_exception_prefix(const std::string &what)
{
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (!what.empty() && what[0] == '[') {
        // Text without the closing "] " is returned whole, so a message of another shape is not
        // cut.
        size_t close = what.find("] ");
        if (close != std::string::npos)
            return what.substr(close + 2);
    }
    return what;
}

// JSON text holds no control byte but tab, line feed and carriage return, in a string or out
// of one. False for a text that does, with the first such byte and its line and column.
bool json_text(const std::string &text, std::string &first)
{
    size_t line = 1, column = 1;
    // The unsigned type matters: as a signed char, the bytes of UTF-8 from 0x80 up would be
    // negative and count as below 0x20.
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char b[64];
            // Columns count bytes from 1, so a letter of two bytes takes two. A zero byte just
            // after the first line feed is reported as "a byte 0x00 at 2:1".
            std::snprintf(b, sizeof b, "a byte 0x%02x at %zu:%zu", c, line, column);
            first = b;
            return false;
        }
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return true;
}

}  // namespace

// Throws std::runtime_error when the model cannot be put into a file, so callers need to know
// neither Bad nor the library's exceptions.
std::string model_to_text(const Model &model)
{
    try {
        // One tab per level and a line feed at the end. dump() throws for a string that is not
        // valid UTF-8, which the second handler below turns into a message.
        return model_json(model).dump(1, '\t') + "\n";
    } catch (const Bad &e) {
        throw std::runtime_error(e.what());
    } catch (const json::exception &e) {
        throw std::runtime_error(strip_exception_prefix(e.what()));
    }
}

namespace {

// The file a save writes and the mode it gets: through a symbolic link to its target (the
// link stays), with the mode of the file it replaces, or that of a new file. False, with the
// message, for what cannot be replaced by a model file.
bool save_target(const std::string &path, std::string &target, mode_t &mode, std::string &error)
{
    target = path;
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. The link is resolved because a
    // rename onto its path would put a regular file in its place.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            error = path + ": cannot be written: a symbolic link whose target cannot be reached (" + std::strerror(errno) + ")";
            return false;
        }
        target = resolved;
    }
    // Follows links, unlike the lstat above, and target no longer is one. If nothing can be found
    // there, the path is taken for a new file and an unusable directory shows when the temporary
    // file is created.
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = path + ": cannot be written: " + (S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
            return false;
        }
        // Keeps the permission bits together with set-user-ID, set-group-ID and sticky, and drops
        // the bits for the file type.
        mode = st.st_mode & 07777;
        return true;
    }
    // umask tells the mask only by setting a new one, so it is set to 0 and put back at once. With
    // a mask of 022 a new file gets 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
    return true;
}

}  // namespace

// Works in two halves: first the text is made and proven readable without touching the disk, then
// it goes to a temporary file that takes the target's name as the last step. Until that rename the
// file there before keeps its contents. On failure it returns false with a message in error that
// starts with the path.
bool save_model(const Model &model, const std::string &path, std::string &error)
{
    std::string text;
    try {
        text = model_to_text(model);
    } catch (const std::exception &e) {
        error = path + ": not written: " + e.what();
        return false;
    }
    // The host saves only what `model load` reads back: a file over the size a model file may
    // have, or one that the reader refuses for any of its limits and checks, is not written, and
    // the file there stays as it was.
    if (text.size() > max_file_size) {
        error = path + ": not written: the model file would be " + std::to_string(text.size()) +
                " bytes, larger than a model file may be (" + std::to_string(max_file_size >> 20) +
                " MiB), so `model load` could not read it back";
        return false;
    }
    {
        std::string why;
        // The model read back is dropped at once; only whether it could be read counts. It is
        // built apart from the open model, so the check changes nothing.
        if (!model_from_text(text, path, why)) {
            const std::string named = path + ": ";
            // model_from_text puts the path in front of its message as well; it is cut off so that
            // the path does not stand twice in the sentence.
            if (why.compare(0, named.size(), named) == 0)
                why.erase(0, named.size());
            error = path + ": not written: `model load` would refuse the file: " + why;
            return false;
        }
    }
    std::string target;
    mode_t mode = 0;
    if (!save_target(path, target, mode, error))
        return false;
    // The temporary file gets a short name of its own beside the target, so that any name
    // the directory can hold can be saved.
    size_t slash = target.rfind('/');
    // The directory of the target is used, or "." for a bare file name, as rename can only replace
    // a file within one file system.
    std::string tmp = (slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1)) + "/.vyxhost-save-XXXXXX";
    // mkstemp writes the name it chose over the six X, so it needs a buffer it may change, with a
    // zero at the end. The later rename and unlink take the name from here.
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    const char *p = text.data();
    size_t left = text.size();
    int err = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. A call
    // broken off by a signal is repeated; another error ends the loop.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // mkstemp makes a file only its owner can read and write, so the mode is set by hand. From
    // here on each step runs only if those before it worked, and err keeps the first error, as
    // later calls may change errno.
    if (err == 0 && fchmod(fd, mode) != 0)
        err = errno;
    // The data must be on the disk before the rename; otherwise a crash could leave the target's
    // name on a file whose contents never arrived.
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    // Closed whether or not a step failed, so the descriptor is not leaked; an error from close
    // counts only if there was none before.
    if (close(fd) != 0 && err == 0)
        err = errno;
    // rename swaps the name in one step: another process that opens the target sees the old file
    // or the new one, not a part of either.
    if (err == 0 && std::rename(name.data(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        // On failure the temporary file is taken away again, so nothing is left beside the target.
        unlink(name.data());
        error = path + ": cannot be written: " + std::strerror(err);
        return false;
    }
    return true;
}

// Gives back a complete model, or null with the reason in error; name is used only in messages.
// The open model is not involved, which lets save_model use this as a test. The checks go from
// coarse to fine: bytes, JSON, format, version, then fields.
std::unique_ptr<Model> model_from_text(const std::string &text, const std::string &name, std::string &error)
{
    if (text.empty()) {
        error = name + ": the file is empty";
        return nullptr;
    }
    // The parser takes a zero byte for the end of its input and would call a binary file cut
    // short at its first byte; a byte JSON text never holds says what the file is.
    std::string binary;
    if (!json_text(text, binary)) {
        error = name + ": not a model file: not JSON text (" + binary + ")";
        return nullptr;
    }
    json doc;
    // Declared outside the try block because the handler for parser errors asks it for the place.
    TextPlaces places(doc);
    try {
        json::sax_parse(text, &places);
    } catch (const Bad &e) {
        error = name + ": " + e.what();
        return nullptr;
    } catch (const json::exception &e) {
        error = name + ": not a model file (broken or cut short) at " + places.where() + ": " +
                strip_exception_prefix(e.what());
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("format")) {
        error = name + ": not a vyxhost model file (it has no \"format\": \"" + format_name + "\")";
        return nullptr;
    }
    // The lookup by key would add a missing entry to the document; the test above has made certain
    // that "format" is there.
    if (doc["format"] != format_name) {
        error = name + ": not a vyxhost model file (its format is " + doc["format"].dump() + ")";
        return nullptr;
    }
    auto model = std::make_unique<Model>();
    // Empties what a new Model may bring along, so the ids and names in the file can only clash
    // with one another.
    model->features.clear();
    model->surfaces.clear();
    try {
        Reader r(*model);
        // Checked before "model" is looked at, so a file of another version is refused for its
        // version and not for a field that differs.
        long version = r.integer(r.field(doc, "version", "the file"), "version", 1, INT32_MAX);
        if (version != model_file_version)
            throw Bad("version: the file is of version " + std::to_string(version) + "; this host reads version " +
                      std::to_string(model_file_version));
        const json &m = r.field(doc, "model", "the file");
        model->name = r.text(r.field(m, "name", "model"), "model.name", 80);
        model->type = static_cast<ProMdlType>(r.integer(r.field(m, "type", "model"), "model.type", 0, 100));
        if (model->type != PRO_MDL_PART)
            throw Bad("model.type: " + std::to_string(model->type) + " is no part (2)");
        model->units = static_cast<int>(r.integer(r.field(m, "units", "model"), "model.units", 0, 100));
        static const std::set<int> units = {PRODB_UNIT_INCH, PRODB_UNIT_FOOT, PRODB_UNIT_MM, PRODB_UNIT_CM, PRODB_UNIT_M};
        if (units.count(model->units) == 0)
            throw Bad("model.units: " + std::to_string(model->units) + " is no unit code (1, 2, 11, 12, 13)");
        model->next_id = r.id(r.field(m, "next_id", "model"), "model.next_id");
        // These three calls depend on their order: features look up surfaces, and finish() looks
        // up both.
        r.surfaces(r.field(m, "surfaces", "model"));
        r.features(r.field(m, "features", "model"));
        r.finish();
    } catch (const Bad &e) {
        error = name + ": " + e.what();
        return nullptr;
    } catch (const json::exception &e) {
        error = name + ": " + strip_exception_prefix(e.what());
        return nullptr;
    }
    return model;
}

// The new model is complete and checked before the open one is replaced, so a false return leaves
// the session with the model it had.
bool load_model(const std::string &path, std::string &error)
{
    std::string text;
    if (!read_bounded(path, "a model file", max_file_size, text, error))
        return false;
    std::unique_ptr<Model> model = model_from_text(text, path, error);
    if (!model)
        return false;
    install_model(std::move(model));
    return true;
}

namespace {
// The commands are registered while the program's static objects are set up. The comma operator
// runs both calls in order and gives the constant its value, which only serves to have them run.
const bool commands_registered =
    (Session::add_command("model load",
                          [](const Line &line) {
                              // The command's own two words count, so the file is word 2 here,
                              // whereas for "save" it is word 1.
                              if (line.words.size() != 3)
                                  throw SessionError("usage: model load FILE");
                              file_name(line.words[2], "model load");
                              // When the session is only being checked, the command stops after
                              // its arguments have been looked at and before the file is touched,
                              // so a missing file is not noticed then.
                              if (Session::only_checking())
                                  return;
                              std::string error;
                              if (!load_model(line.words[2], error))
                                  throw SessionError(error);
                              transcript().add("host", "model " + current_model()->name + " loaded from " + line.words[2]);
                          }),
     Session::add_command("save",
                          [](const Line &line) {
                              if (line.words.size() != 2)
                                  throw SessionError("usage: save FILE");
                              file_name(line.words[1], "save");
                              // Stands before the comparison with the session file and the
                              // writing, so a check of the session leaves the disk alone.
                              if (Session::only_checking())
                                  return;
                              // The session is read already, but the user's file would be lost.
                              if (same_file(line.words[1], session().source()))
                                  throw SessionError("save: " + line.words[1] + " is the session file; it is not overwritten");
                              std::string error;
                              if (!save_model(*current_model(), line.words[1], error))
                                  throw SessionError(error);
                              transcript().add("host", "model " + current_model()->name + " saved to " + line.words[1]);
                          }),
     true);
}  // namespace

}  // namespace vyx::host
