// Parameters of features: doubles, strings of one host line (at most 80 characters), integers
// and booleans. A string that does not fit the line is refused, never cut; values are never
// converted between types, and a parameter keeps the type it was created with until it is
// deleted.

#include "parameter.h"

#include <cmath>

namespace vyx::host {

// The last unit of a host line is kept for the terminator, so this is the greatest string length
// that can be stored, and the zero lands at index param_string_max at the latest.
const int param_string_max = PRO_LINE_SIZE - 1;

namespace {

// PRO_PARAM_VOID fails this test, and that is how a record left by a refused ProParamvalueSet is
// turned away by the functions that read it. The default branches of the switches behind this
// check can therefore take the type to be a string.
bool known_type(int type)
{
    return type == PRO_PARAM_DOUBLE || type == PRO_PARAM_STRING || type == PRO_PARAM_INTEGER || type == PRO_PARAM_BOOLEAN;
}

// The length of a wide string of at most limit + 1 units read; limit + 1 means "longer".
size_t bounded_length(const char16_t *w, size_t limit)
{
    // With limit 80 the loop reads w[0] to w[80]. A terminator at w[80] gives 80, which fits; 81
    // units without one give 81, which callers compare against the limit. The buffer must hold a
    // terminator or at least limit + 1 units.
    size_t n = 0;
    while (n <= limit && w[n] != 0)
        ++n;
    return n;
}

// A parameter name: 1 to 31 characters, a letter first, then letters, digits and underscores.
bool valid_name(const char16_t *name)
{
    if (name == nullptr)
        return false;
    size_t n = bounded_length(name, PRO_NAME_SIZE - 1);
    // Zero is the empty name; anything above the limit is too long or has no terminator in reach.
    if (n == 0 || n > PRO_NAME_SIZE - 1)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = name[i];
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        // Digits and underscores pass from the second character on, so "d1" is valid while "1d"
        // and "_d" are not.
        bool ok = letter || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'_'));
        if (!ok)
            return false;
    }
    return true;
}

// Compares names without regard to ASCII case, so "Width" and "WIDTH" are one parameter. b must be
// non-null and terminated, which callers ensure by running valid_name first.
bool same_name(const std::u16string &a, const char16_t *b)
{
    std::u16string bb(b);
    if (a.size() != bb.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = bb[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

// The value record as the host keeps it; false when the record is no sound value.
bool from_record(const ProParamvalue &in, ParamValue &out)
{
    if (!known_type(in.type))
        return false;
    // Resets the fields of the other types, so a reused out carries nothing over. After a false
    // return out may already hold the new type and must not be used.
    out = ParamValue{};
    out.type = in.type;
    switch (in.type) {
    case PRO_PARAM_DOUBLE:
        // Infinities and NaN are refused here as well as in ProParamvalueSet, because a caller can
        // fill the record's fields directly.
        if (!std::isfinite(in.value.d_val))
            return false;
        out.d = in.value.d_val;
        return true;
    case PRO_PARAM_INTEGER:
        out.i = in.value.i_val;
        return true;
    case PRO_PARAM_BOOLEAN:
        out.b = in.value.l_val != 0;
        return true;
    default: {
        size_t n = bounded_length(in.value.s_val, param_string_max);
        if (n > static_cast<size_t>(param_string_max))
            return false;   // no terminator within the line
        out.s.assign(in.value.s_val, n);
        return true;
    }
    }
}

void to_record(const ParamValue &in, ProParamvalue &out)
{
    out = ProParamvalue{};
    out.type = in.type;
    switch (in.type) {
    case PRO_PARAM_DOUBLE:
        out.value.d_val = in.d;
        break;
    case PRO_PARAM_INTEGER:
        out.value.i_val = in.i;
        break;
    case PRO_PARAM_BOOLEAN:
        out.value.l_val = in.b ? 1 : 0;
        break;
    default: {
        // A string that came through from_record or set_parameter is within the limit and is
        // copied whole; the minimum keeps the copy and its terminator within one host line
        // whatever the source.
        size_t n = std::min(in.s.size(), static_cast<size_t>(param_string_max));
        std::copy(in.s.begin(), in.s.begin() + static_cast<long>(n), out.value.s_val);
        out.value.s_val[n] = 0;
    }
    }
}

// The feature a parameter owner names, in the open model.
Feature *owner_feature(const ProModelitem *owner, Model *&model)
{
    if (owner == nullptr)
        return nullptr;
    // model is written before the owner's type is checked, so it can be set even when the result
    // is nullptr. Callers test the returned feature and use the model after that.
    model = model_from_handle(owner->owner);
    if (model == nullptr || owner->type != PRO_FEATURE)
        return nullptr;
    return model->feature(owner->id);
}

// The result points into the feature's vector, so adding or erasing a parameter invalidates it.
Parameter *find(Feature &f, const char16_t *name)
{
    for (auto &p : f.parameters)
        if (same_name(p.name, name))
            return &p;
    return nullptr;
}

// The parameter a record names, with its feature and model; a status when there is none.
ProError parameter_of(ProParameter *param, const ProParamvalue *value, Model *&model, Feature *&feature,
                      Parameter *&parameter)
{
    // value is tested for null but not read, which lets the value getter and setter share this
    // check. Bad arguments are reported ahead of a missing parameter.
    if (param == nullptr || value == nullptr)
        return PRO_TK_BAD_INPUTS;
    feature = owner_feature(&param->owner, model);
    if (feature == nullptr || !valid_name(param->id))
        return PRO_TK_BAD_INPUTS;
    parameter = find(*feature, param->id);
    return parameter == nullptr ? PRO_TK_E_NOT_FOUND : PRO_TK_NO_ERROR;
}

}  // namespace

std::string describe(const ParamValue &v)
{
    switch (v.type) {
    case PRO_PARAM_DOUBLE: {
        char buf[64];
        // Ten significant digits are for reading, not for restoring the value: 2.5 prints as
        // "2.5", but one third prints as "0.3333333333".
        std::snprintf(buf, sizeof buf, "%.10g", v.d);
        return std::string("double ") + buf;
    }
    case PRO_PARAM_INTEGER:
        return "integer " + std::to_string(v.i);
    case PRO_PARAM_BOOLEAN:
        return std::string("boolean ") + (v.b ? "true" : "false");
    case PRO_PARAM_STRING:
        return "string " + quoted(to_utf8(v.s));
    default:
        return "none";
    }
}

// Creates the parameter or overwrites it. Both checks come before the lookup, so a false return
// leaves the feature unchanged and why filled in.
bool set_parameter(Feature &f, const std::u16string &name, const ParamValue &value, std::string &why)
{
    if (!valid_name(name.c_str())) {
        why = "a parameter name is 1 to 31 letters, digits and underscores, a letter first";
        return false;
    }
    if (value.type == PRO_PARAM_STRING && value.s.size() > static_cast<size_t>(param_string_max)) {
        why = "a string parameter holds at most 80 characters";
        return false;
    }
    // An existing parameter keeps its stored spelling and takes the whole new value, type
    // included.
    if (Parameter *p = find(f, name.c_str())) {
        p->value = value;
        return true;
    }
    f.parameters.push_back({name, value});
    return true;
}

}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProParamvalueSet(ProParamvalue *param_value, void *value, ProParamvalueType type)
{
    VYXHOST_CALL();
    if (param_value == nullptr)
        return PRO_TK_BAD_INPUTS;
    // A refused value leaves a record that holds no value (PRO_PARAM_VOID), so that a caller
    // who goes on with it anyway has the parameter refused instead of another value stored.
    auto refuse = [&](ProError status) {
        // Just the type changes; the old bytes stay in the record but no longer count as a value.
        param_value->type = PRO_PARAM_VOID;
        return status;
    };
    if (value == nullptr || !known_type(type))
        return refuse(PRO_TK_BAD_INPUTS);
    // The value is built in a local record and copied out at the end, so a refusal midway leaves
    // no half-written value in the caller's record.
    ProParamvalue out{};
    out.type = type;
    switch (type) {
    case PRO_PARAM_DOUBLE:
        // The type argument is the sole guide to what the untyped pointer refers to, so the caller
        // must pass an object of exactly that type.
        out.value.d_val = *static_cast<const double *>(value);
        if (!std::isfinite(out.value.d_val))
            return refuse(PRO_TK_BAD_INPUTS);
        break;
    case PRO_PARAM_INTEGER:
        out.value.i_val = *static_cast<const int *>(value);
        break;
    case PRO_PARAM_BOOLEAN:
        // Any non-zero input is stored as 1.
        out.value.l_val = *static_cast<const ProBoolean *>(value) != 0 ? 1 : 0;
        break;
    default: {
        const auto *w = static_cast<const char16_t *>(value);
        size_t n = bounded_length(w, param_string_max);
        if (n > static_cast<size_t>(param_string_max))
            return refuse(PRO_TK_LINE_TOO_LONG);   // refused whole, never cut
        std::copy(w, w + n, out.value.s_val);
        out.value.s_val[n] = 0;
    }
    }
    *param_value = out;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParamvalueTypeGet(ProParamvalue *param_value, ProParamvalueType *type)
{
    VYXHOST_CALL();
    if (param_value == nullptr || type == nullptr || !known_type(param_value->type))
        return PRO_TK_BAD_INPUTS;
    *type = param_value->type;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParamvalueValueGet(ProParamvalue *param_value, ProParamvalueType type, void *value)
{
    VYXHOST_CALL();
    if (param_value == nullptr || value == nullptr || !known_type(type) || !known_type(param_value->type))
        return PRO_TK_BAD_INPUTS;
    // An integer 5 asked for as a double gives PRO_TK_INVALID_TYPE, and the destination is left
    // untouched.
    if (param_value->type != type)
        return PRO_TK_INVALID_TYPE;   // never converted
    switch (type) {
    case PRO_PARAM_DOUBLE:
        *static_cast<double *>(value) = param_value->value.d_val;
        break;
    case PRO_PARAM_INTEGER:
        *static_cast<int *>(value) = param_value->value.i_val;
        break;
    case PRO_PARAM_BOOLEAN:
        *static_cast<ProBoolean *>(value) = param_value->value.l_val != 0 ? PRO_B_TRUE : PRO_B_FALSE;
        break;
    default: {
        // The destination is one host line.
        auto *out = static_cast<char16_t *>(value);
        // A record filled by hand may lack a terminator. The copy then stops at param_string_max
        // units and the zero follows them, so the destination needs room for a full line.
        size_t n = bounded_length(param_value->value.s_val, param_string_max);
        if (n > static_cast<size_t>(param_string_max))
            n = param_string_max;
        std::copy(param_value->value.s_val, param_value->value.s_val + n, out);
        out[n] = 0;
    }
    }
    return PRO_TK_NO_ERROR;
}

// Fills a handle made of the owner and the name, with no pointer to the parameter. Later calls
// look the name up again, so a handle outlives a deletion and then yields PRO_TK_E_NOT_FOUND.
extern "C" ProError ProParameterInit(ProModelitem *owner, const char16_t *name, ProParameter *param)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = owner_feature(owner, m);
    if (f == nullptr || param == nullptr || !valid_name(name))
        return PRO_TK_BAD_INPUTS;
    Parameter *p = find(*f, name);
    if (p == nullptr)
        return PRO_TK_E_NOT_FOUND;
    *param = ProParameter{};
    param->type = PRO_PARAMETER;
    // The handle gets the stored spelling, not the caller's: asking for "WIDTH" when "Width"
    // exists returns "Width".
    std::copy(p->name.begin(), p->name.end(), param->id);
    param->id[p->name.size()] = 0;
    param->owner = *owner;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParameterCreate(ProModelitem *owner, const char16_t *name, ProParamvalue *value,
                                       ProParameter *param)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = owner_feature(owner, m);
    ParamValue v;
    // The order matters: value is dereferenced by from_record after the null test has passed.
    if (f == nullptr || value == nullptr || !valid_name(name) || !from_record(*value, v))
        return PRO_TK_BAD_INPUTS;
    // The match ignores case, so creating "LENGTH" beside "Length" is refused and the existing
    // value stays.
    if (find(*f, name) != nullptr)
        return PRO_TK_E_FOUND;
    f->parameters.push_back({std::u16string(name), v});
    // The handle is optional; the parameter is created either way.
    if (param != nullptr) {
        *param = ProParameter{};
        param->type = PRO_PARAMETER;
        std::u16string n(name);
        // No terminator is written because the record was just zeroed and a valid name is shorter
        // than the field.
        std::copy(n.begin(), n.end(), param->id);
        param->owner = *owner;
    }
    transcript().add("parameter", m->item_label(PRO_FEATURE, f->id) + ": " + to_utf8(name) + " created, " + describe(v));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParameterValueSet(ProParameter *param, ProParamvalue *value)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = nullptr;
    Parameter *p = nullptr;
    ParamValue v;
    // A null value skips the conversion and is refused by parameter_of. An unsound value gives
    // PRO_TK_BAD_INPUTS even when the parameter does not exist.
    if (value != nullptr && !from_record(*value, v))
        return PRO_TK_BAD_INPUTS;
    // Relies on PRO_TK_NO_ERROR being zero, so any other status returns at once and p is set
    // beyond this point.
    if (ProError st = parameter_of(param, value, m, f, p))
        return st;
    if (p->value.type != v.type)
        return PRO_TK_INVALID_TYPE;   // a parameter keeps its type
    p->value = v;
    transcript().add("parameter", m->item_label(PRO_FEATURE, f->id) + ": " + to_utf8(p->name) + " set, " + describe(v));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParameterValueGet(ProParameter *param, ProParamvalue *value)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = nullptr;
    Parameter *p = nullptr;
    if (ProError st = parameter_of(param, value, m, f, p))
        return st;
    to_record(p->value, *value);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProParameterDelete(ProParameter *param)
{
    VYXHOST_CALL();
    // parameter_of cannot serve here, since it demands a value record; the same checks are made in
    // the same order.
    if (param == nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = nullptr;
    Feature *f = owner_feature(&param->owner, m);
    if (f == nullptr || !valid_name(param->id))
        return PRO_TK_BAD_INPUTS;
    Parameter *p = find(*f, param->id);
    if (p == nullptr)
        return PRO_TK_E_NOT_FOUND;
    // The name is copied before the erase, after which p refers to the following element or the
    // end of the vector.
    std::string name = to_utf8(p->name);
    // The distance from data() is the element's index: the third parameter gives 2. Later
    // parameters move down and keep their order.
    f->parameters.erase(f->parameters.begin() + (p - f->parameters.data()));
    transcript().add("parameter", m->item_label(PRO_FEATURE, f->id) + ": " + name + " deleted");
    return PRO_TK_NO_ERROR;
}
