// External display objects and display data, the view and window matrices (settable from a
// session), repainting and the information window.

#include "display.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vyx::host {

namespace {

void identity(double m[4][4], double s)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? (r == 3 ? 1.0 : s) : 0.0;
}

struct Handles {
    std::map<std::uintptr_t, DispData> data;   // display data the add-in holds
    std::uintptr_t next = 0xd15d000;
};

Handles &handles()
{
    static auto *h = new Handles;
    return *h;
}

const bool hooks_registered = (on_reset([] {
                                   display() = Display();
                                   handles().data.clear();
                               }),
                               on_model_replaced([] { display().objects.clear(); }), true);

const bool unload_registered = (on_unload([] {
                                    size_t n = handles().data.size();
                                    handles().data.clear();
                                    return n == 0 ? std::string() : std::to_string(n) + " display data";
                                }),
                                true);

DispData *data_of(ProWExtobjdata handle)
{
    auto it = handles().data.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == handles().data.end() ? nullptr : &it->second;
}

ProWExtobjdata new_data(const DispData &d)
{
    std::uintptr_t h = handles().next;
    handles().next += 16;
    handles().data[h] = d;
    return reinterpret_cast<ProWExtobjdata>(h);
}

// The class's name, or "" when the record holds no sound name.
std::string class_name(const ProExtobjClass *c)
{
    if (c == nullptr)
        return "";
    size_t n = 0;
    while (n < PRO_NAME_SIZE && c->name[n] != 0)
        ++n;
    if (n == 0 || n == PRO_NAME_SIZE)
        return "";
    return to_utf8(std::u16string(c->name, n));
}

ExtObject *object_of(const ProExtobj *o)
{
    if (o == nullptr || o->type != PRO_EXTOBJ || model_from_handle(o->owner) == nullptr)
        return nullptr;
    for (auto &obj : display().objects)
        if (obj.id == o->id)
            return &obj;
    return nullptr;
}

// The object, when it is of the class named.
ExtObject *object_of(const ProExtobj *o, const ProExtobjClass *c)
{
    ExtObject *obj = object_of(o);
    std::string name = class_name(c);
    if (obj == nullptr || name.empty() || obj->cls != name)
        return nullptr;
    return obj;
}

bool finite_matrix(const double m[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m[r][c]))
                return false;
    return true;
}

bool sound_curve(const ProCurvedata &c)
{
    auto fin = [](const double *v, int n) {
        for (int k = 0; k < n; ++k)
            if (!std::isfinite(v[k]))
                return false;
        return true;
    };
    switch (c.type) {
    case PRO_ENT_LINE:
        return fin(c.line.end1, 3) && fin(c.line.end2, 3);
    case PRO_ENT_ARC:
        return fin(c.arc.vector1, 3) && fin(c.arc.vector2, 3) && fin(c.arc.origin, 3) && std::isfinite(c.arc.start_angle) &&
               std::isfinite(c.arc.end_angle) && std::isfinite(c.arc.radius) && c.arc.radius >= 0;
    case PRO_ENT_POINT:
        return fin(c.point.position, 3);
    default:
        return false;
    }
}

std::string matrix_text(const double m[4][4])
{
    std::ostringstream os;
    for (int r = 0; r < 4; ++r) {
        os << (r == 0 ? "[" : " [");
        for (int c = 0; c < 4; ++c)
            os << (c == 0 ? "" : " ") << m[r][c];
        os << "]";
    }
    return os.str();
}

}  // namespace

Display::Display()
{
    // The part fills the window at about four screen units per model unit.
    identity(view, 4.0);
    identity(window, 1.0);
}

Display &display()
{
    static auto *d = new Display;
    return *d;
}

void object_to_model(const DispData &d, const double in[3], double out[3])
{
    double p[3] = {in[0] * d.scale, in[1] * d.scale, in[2] * d.scale};
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * d.trf[0][c] + p[1] * d.trf[1][c] + p[2] * d.trf[2][c] + d.trf[3][c];
}

void set_matrix_from_session(const Line &line, double m[4][4], const std::string &what)
{
    const auto &w = line.words;
    double n[4][4];
    if (w.size() == 3 && w[1] == "scale") {
        double s = parse_double(w[2], what + " scale");
        if (s == 0)
            throw SessionError(what + ": the scale may not be 0");
        identity(n, s);
    } else if (w.size() == 17) {
        for (int k = 0; k < 16; ++k)
            n[k / 4][k % 4] = parse_double(w[1 + k], what);
    } else {
        throw SessionError("usage: " + what + " scale S, or " + what + " and its 16 numbers row by row");
    }
    if (Session::only_checking())
        return;
    std::memcpy(m, n, sizeof n);
    transcript().add("host", what + " " + matrix_text(m));
}

namespace {
const bool commands_registered =
    (Session::add_command("view-matrix", [](const Line &l) { set_matrix_from_session(l, display().view, "view-matrix"); }),
     Session::add_command("window-matrix",
                          [](const Line &l) { set_matrix_from_session(l, display().window, "window-matrix"); }),
     Session::add_expect("repaints",
                         [](const Line &l) {
                             if (l.words.size() != 3)
                                 throw SessionError("usage: expect repaints N");
                             long n = parse_long(l.words[2], "expect repaints");
                             if (Session::only_checking())
                                 return;
                             if (n != display().repaints)
                                 throw SessionError("the window was repainted " + std::to_string(display().repaints) +
                                                    " times, not " + std::to_string(n));
                         }),
     Session::add_expect("extobjs",
                         [](const Line &l) {
                             if (l.words.size() != 3 && l.words.size() != 4)
                                 throw SessionError("usage: expect extobjs [CLASS] N");
                             long n = parse_long(l.words.back(), "expect extobjs");
                             if (Session::only_checking())
                                 return;
                             long have = 0;
                             for (auto &o : display().objects)
                                 if (l.words.size() == 3 || o.cls == l.words[2])
                                     ++have;
                             if (n != have)
                                 throw SessionError("there are " + std::to_string(have) + " display objects" +
                                                    (l.words.size() == 4 ? " of class " + l.words[2] : "") + ", not " +
                                                    std::to_string(n));
                         }),
     true);
}  // namespace

}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProExtobjClassCreate(ProExtobjClass *ext_class)
{
    VYXHOST_CALL();
    std::string name = class_name(ext_class);
    if (name.empty())
        return PRO_TK_BAD_INPUTS;
    if (display().classes.count(name) != 0)
        return PRO_TK_E_FOUND;
    display().classes[name] = ext_class->type;
    transcript().add("display", "class " + name + " created (" + std::to_string(ext_class->type) + ")");
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjClassDelete(ProExtobjClass *ext_class)
{
    VYXHOST_CALL();
    std::string name = class_name(ext_class);
    if (name.empty())
        return PRO_TK_BAD_INPUTS;
    if (display().classes.erase(name) == 0)
        return PRO_TK_E_NOT_FOUND;
    // Its objects go with it.
    size_t n = std::erase_if(display().objects, [&](const ExtObject &o) { return o.cls == name; });
    transcript().add("display", "class " + name + " deleted" + (n > 0 ? " with " + std::to_string(n) + " object(s)" : ""));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjCreate(ProExtobjClass *ext_class, ProModelitem *owner, ProExtobj *object)
{
    VYXHOST_CALL();
    std::string name = class_name(ext_class);
    if (name.empty() || owner == nullptr || object == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (display().classes.count(name) == 0)
        return PRO_TK_E_NOT_FOUND;
    Model *m = model_from_handle(owner->owner);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    ExtObject o;
    o.id = display().next_id++;
    o.cls = name;
    display().objects.push_back(o);
    object->type = PRO_EXTOBJ;
    object->id = o.id;
    object->owner = handle_of(m);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjDelete(ProExtobj *object, ProExtobjClass *ext_class)
{
    VYXHOST_CALL();
    ExtObject *o = object_of(object, ext_class);
    if (o == nullptr)
        return object_of(object) == nullptr ? PRO_TK_E_NOT_FOUND : PRO_TK_BAD_INPUTS;
    int id = o->id;
    std::erase_if(display().objects, [&](const ExtObject &x) { return x.id == id; });
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjReusableSet(ProExtobj *object)
{
    VYXHOST_CALL();
    ExtObject *o = object_of(object);
    if (o == nullptr)
        return PRO_TK_E_NOT_FOUND;
    o->reusable = true;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjdataAdd(ProExtobj *object, ProExtobjClass *ext_class, ProWExtobjdata data)
{
    VYXHOST_CALL();
    ExtObject *o = object_of(object, ext_class);
    DispData *d = data_of(data);
    if (o == nullptr || d == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (o->has_data)
        return PRO_TK_E_FOUND;
    o->data = *d;
    o->has_data = true;
    transcript().add("display", o->cls + " object " + std::to_string(o->id) + " shown: " +
                                    std::to_string(o->data.curves.size()) + " curve(s)");
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjdataGet(ProExtobj *object, ProExtobjClass *ext_class, ProExtobjdatatype type,
                                     ProWExtobjdata *data)
{
    VYXHOST_CALL();
    ExtObject *o = object_of(object, ext_class);
    if (o == nullptr || data == nullptr || (type != PRO_EXTOBJDAT_DISPLAY && type != PRO_EXTOBJDAT_SELBOX))
        return PRO_TK_BAD_INPUTS;
    if (type != PRO_EXTOBJDAT_DISPLAY || !o->has_data)
        return PRO_TK_E_NOT_FOUND;
    *data = new_data(o->data);   // a copy the caller frees
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjdataSet(ProExtobj *object, ProExtobjClass *ext_class, ProWExtobjdata data)
{
    VYXHOST_CALL();
    ExtObject *o = object_of(object, ext_class);
    DispData *d = data_of(data);
    if (o == nullptr || d == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!o->has_data)
        return PRO_TK_E_NOT_FOUND;
    o->data = *d;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProExtobjdataFree(ProWExtobjdata *data)
{
    VYXHOST_CALL();
    if (data == nullptr || handles().data.erase(reinterpret_cast<std::uintptr_t>(*data)) == 0)
        return PRO_TK_BAD_INPUTS;
    *data = nullptr;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatAlloc(ProWExtobjdata *data)
{
    VYXHOST_CALL();
    if (data == nullptr)
        return PRO_TK_BAD_INPUTS;
    *data = new_data(DispData{});
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatScaleSet(ProWExtobjdata data, double scale)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || !std::isfinite(scale) || scale <= 0)
        return PRO_TK_BAD_INPUTS;
    d->scale = scale;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatColorSet(ProWExtobjdata data, ProColortype color)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || color < PRO_COLOR_LETTER || color > PRO_COLOR_WARNING)
        return PRO_TK_BAD_INPUTS;
    d->colour = color;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatLinestyleSet(ProWExtobjdata data, ProLinestyle style)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || style < PRO_LINESTYLE_SOLID || style > PRO_LINESTYLE_PHANTOM)
        return PRO_TK_BAD_INPUTS;
    d->linestyle = style;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatPropsSet(ProWExtobjdata data, int *props, int flags)
{
    VYXHOST_CALL();
    (void)flags;
    DispData *d = data_of(data);
    if (d == nullptr || props == nullptr)
        return PRO_TK_BAD_INPUTS;
    d->props = *props;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatTrfSet(ProWExtobjdata data, ProMatrix transform)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || transform == nullptr || !finite_matrix(transform))
        return PRO_TK_BAD_INPUTS;
    std::memcpy(d->trf, transform, sizeof d->trf);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatTrfGet(ProWExtobjdata data, ProMatrix transform)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || transform == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::memcpy(transform, d->trf, sizeof d->trf);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProDispdatEntsSet(ProWExtobjdata data, ProCurvedata *curves, int n_curves)
{
    VYXHOST_CALL();
    DispData *d = data_of(data);
    if (d == nullptr || n_curves < 0 || n_curves > 1000000 || (n_curves > 0 && curves == nullptr))
        return PRO_TK_BAD_INPUTS;
    for (int k = 0; k < n_curves; ++k)
        if (!sound_curve(curves[k]))
            return PRO_TK_BAD_INPUTS;
    d->curves.assign(curves, curves + n_curves);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProViewMatrixGet(ProMdl model, ProView view, ProMatrix matrix)
{
    VYXHOST_CALL();
    (void)view;
    if (matrix == nullptr || (model != nullptr && model_from_handle(model) == nullptr))
        return PRO_TK_BAD_INPUTS;
    std::memcpy(matrix, display().view, sizeof display().view);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProWindowCurrentMatrixGet(ProMatrix matrix)
{
    VYXHOST_CALL();
    if (matrix == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::memcpy(matrix, display().window, sizeof display().window);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMatrixInit(ProVector x, ProVector y, ProVector z, Pro3dPnt origin, ProMatrix matrix)
{
    VYXHOST_CALL();
    if (x == nullptr || y == nullptr || z == nullptr || origin == nullptr || matrix == nullptr)
        return PRO_TK_BAD_INPUTS;
    double m[4][4];
    const double *rows[4] = {x, y, z, origin};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            m[r][c] = rows[r][c];
        m[r][3] = r == 3 ? 1.0 : 0.0;
    }
    if (!finite_matrix(m))
        return PRO_TK_BAD_INPUTS;
    std::memcpy(matrix, m, sizeof m);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProWindowRepaint(int window_id)
{
    VYXHOST_CALL();
    if (window_id != PRO_VALUE_UNUSED && window_id != 0)
        return PRO_TK_BAD_INPUTS;
    ++display().repaints;
    transcript().add("window", "repaint: " + std::to_string(display().objects.size()) + " display object(s)");
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProInfoWindowDisplay(const char16_t *filename, ProInfoWindowLocation *location,
                                        ProInfoWindowSize *size)
{
    VYXHOST_CALL();
    (void)location;
    if (filename == nullptr || filename[0] == 0)
        return PRO_TK_BAD_INPUTS;
    if (size != nullptr && (size->rows <= 0 || size->columns <= 0 || size->rows > 1000 || size->columns > 1000))
        return PRO_TK_BAD_INPUTS;
    size_t n = 0;
    while (n < PRO_PATH_SIZE && filename[n] != 0)
        ++n;
    if (n == PRO_PATH_SIZE)
        return PRO_TK_LINE_TOO_LONG;
    std::string name = to_utf8(std::u16string(filename, n));
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return PRO_TK_CANT_OPEN;
    const size_t limit = 1 << 20;   // the window shows at most a megabyte
    std::string text(limit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad())
        return PRO_TK_CANT_ACCESS;
    bool cut = text.size() > limit;
    if (cut)
        text.resize(limit);
    transcript().add("info window", name + (size != nullptr ? " (" + std::to_string(size->rows) + " x " +
                                                                  std::to_string(size->columns) + ")"
                                                            : ""));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        transcript().add("info", line);
    }
    if (cut)
        transcript().add("info", "(the rest of the file is not shown)");
    return PRO_TK_NO_ERROR;
}
