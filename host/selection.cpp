// Interactive selection, selections and surfaces.

#include "selection.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>

namespace vyx::host {

namespace {

// Holds every selection and surface record this code hands out. A ProSelection is a key into live,
// not an address, so a stale handle simply finds nothing. Those made with host_owned set are also
// listed in picks, which lets drop_picks end them together.
struct Selections {
    std::map<std::uintptr_t, Selection> live;
    std::uintptr_t next = 0x5e1000;          // handles are never used twice
    std::vector<std::uintptr_t> picks;        // the host's picks of the last ProSelect
    ProArray pick_array = nullptr;
    // Membership here is how ProGeomitemdataFree recognises a pointer without dereferencing it, so
    // each record must enter the set when it is handed out and leave it when it is deleted.
    std::set<ProGeomitemdata *> geomdata;     // surface data handed out
};

// The static is local so that it is constructed on first use, even when another file's static
// initialiser gets here first.
Selections &sels()
{
    static Selections instance;
    return instance;
}

// Ends all the host's picks and frees the array that ProSelect returned for them. A handle in
// picks may already be gone from live, for instance after a filter refused it; erasing an absent
// key does nothing.
void drop_picks()
{
    Selections &s = sels();
    for (auto h : s.picks)
        s.live.erase(h);
    s.picks.clear();
    host_array_free(&s.pick_array);
}

// The comma expression registers the callback during static initialisation and then yields true;
// the constant exists only to carry that side effect.
const bool reset_registered = (on_reset([] {
                                   drop_picks();
                                   sels().live.clear();
                                   for (auto *g : sels().geomdata) {
                                       // The inner surface data is reached through g, so it has to
                                       // be deleted before g itself.
                                       delete g->data.p_surface_data;
                                       delete g;
                                   }
                                   sels().geomdata.clear();
                               }),
                               true);

// Drops what the add-in still holds and returns a summary of it, such as "2 selection(s), 1
// surface data", or an empty string when nothing was left. Host-owned picks are skipped: they are
// neither counted nor erased here.
std::string release_selections()
{
    Selections &s = sels();
    size_t own = 0;
    for (auto it = s.live.begin(); it != s.live.end();) {
        if (!it->second.host_owned) {
            ++own;
            // erase returns the next element, so the iterator advances here without being
            // incremented; incrementing the erased one would be undefined.
            it = s.live.erase(it);
        } else {
            ++it;
        }
    }
    // Counted before the set is cleared, because the summary below still needs the number.
    size_t data = s.geomdata.size();
    for (auto *g : s.geomdata) {
        delete g->data.p_surface_data;
        delete g;
    }
    s.geomdata.clear();
    std::string out;
    if (own != 0)
        out = std::to_string(own) + " selection(s)";
    if (data != 0)
        out += (out.empty() ? "" : ", ") + std::to_string(data) + " surface data";
    return out;
}

const bool unload_registered = (on_unload(release_selections), true);

double dot(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Tests whether p lies on the unbounded plane or cylinder of s; the surface's edges play no part.
// Surfaces of other types accept any point. The distances come out true only if e3 has unit
// length.
bool on_surface(const Surface &s, const Vec3 &p)
{
    Vec3 d{p[0] - s.origin[0], p[1] - s.origin[1], p[2] - s.origin[2]};
    double scale = 1.0;
    for (double v : p)
        scale = std::max(scale, std::fabs(v));
    // The tolerance grows with the largest coordinate of the point but does not fall below 1e-6:
    // for (200, 5, 0) it is 2e-4.
    const double tol = 1e-6 * scale;
    if (s.type == PRO_SRF_PLANE)
        return std::fabs(dot(d, s.e3)) <= tol;
    if (s.type == PRO_SRF_CYL) {
        // Taking away the part of d along the axis leaves the radial part, whose length must match
        // the radius. With the origin at zero, the axis along z and radius 5, the point (3, 4, 10)
        // gives along = 10, radial = (3, 4, 0) and length 5, so it is on the surface.
        double along = dot(d, s.e3);
        Vec3 radial{d[0] - along * s.e3[0], d[1] - along * s.e3[1], d[2] - along * s.e3[2]};
        return std::fabs(std::sqrt(dot(radial, radial)) - s.radius) <= tol;
    }
    return true;
}

std::string point_text(const Vec3 &p)
{
    std::ostringstream os;
    os << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return os.str();
}

// What a pick event names, by the kinds the pick takes. Throws SessionError.
Selection resolve(Model &model, const Event &ev, bool datum, bool face, bool feature)
{
    // The event must carry at least one argument, the name.
    const std::string &name = ev.args[0];
    Selection s;
    // Makes new_selection list the handle among the picks, and makes ProSelectionFree refuse it.
    s.host_owned = true;
    s.item.owner = handle_of(&model);
    Surface *surf = model.surface_by_name(name);
    // A surface of an accepted kind wins over a feature of the same name. One of the wrong kind
    // falls through, so it can still stand for its feature below.
    if (surf != nullptr && ((surf->datum && datum) || (!surf->datum && face))) {
        s.item.type = PRO_SURFACE;
        s.item.id = surf->id;
        s.point = surf->pick_point;
        if (ev.has_point) {
            Vec3 p{ev.point[0], ev.point[1], ev.point[2]};
            if (!on_surface(*surf, p))
                throw SessionError("the point " + point_text(p) + " is not on " + surf->name);
            // The event's own point replaces the default pick point only once it has passed the
            // surface test.
            s.point = p;
        }
        return s;
    }
    if (feature) {
        Feature *f = model.feature_by_name(name);
        // A name of digits only is tried as a feature id, after the lookup by name has failed. The
        // clamp to 1 << 30 keeps the cast to int in range: "99999999999" becomes 1073741824
        // instead of overflowing.
        if (f == nullptr && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            f = model.feature(static_cast<int>(std::min(std::strtol(name.c_str(), nullptr, 10), 1L << 30)));
        if (f == nullptr && surf != nullptr)
            f = model.feature(surf->feature_id);   // a pick on geometry picks the feature it belongs to
        if (f != nullptr) {
            s.item.type = PRO_FEATURE;
            s.item.id = f->id;
            // A point given with a feature is taken as it stands, with no test against the
            // geometry. Without one, the pick point of the feature's first surface serves, if
            // there is such a surface.
            if (ev.has_point)
                s.point = {ev.point[0], ev.point[1], ev.point[2]};
            else if (!f->surfaces.empty() && model.surface(f->surfaces[0]) != nullptr)
                s.point = model.surface(f->surfaces[0])->pick_point;
            return s;
        }
    }
    std::string kinds;
    if (datum)
        kinds += "a datum plane";
    if (face)
        kinds += std::string(kinds.empty() ? "" : " or ") + "a face";
    if (feature)
        kinds += std::string(kinds.empty() ? "" : " or ") + "a feature";
    // The name exists but is of a kind this pick does not take, which deserves a clearer message
    // than the list of known names below.
    if (surf != nullptr)
        throw SessionError(name + " is " + (surf->datum ? "a datum plane" : "a face") + "; this pick takes " + kinds);
    std::string known;
    // Faces are listed for feature picks too, because the name of a face resolves to the feature
    // that owns it.
    for (auto &kv : model.surfaces)
        if ((kv.second.datum && datum) || (!kv.second.datum && (face || feature)))
            known += (known.empty() ? "" : ", ") + kv.second.name;
    if (feature)
        for (auto &f : model.features)
            if (!f->name.empty())
                known += (known.empty() ? "" : ", ") + to_utf8(f->name);
    throw SessionError("nothing named " + quoted(name) + " to pick as " + kinds + " (there are: " + known + ")");
}

}  // namespace

namespace {

// A live selection, of the open model or of one replaced since.
Selection *any_selection_of(ProSelection handle)
{
    // The owner model is not checked here, which is what lets ProSelectionFree release a selection
    // whose model has been replaced. Using find rather than operator[] keeps unknown handles from
    // creating entries.
    auto it = sels().live.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == sels().live.end() ? nullptr : &it->second;
}

// The picks of ProSelect are of the model that was open: they end with it. The add-in's own
// selections of it stay until it frees them, but nothing else accepts them.
const bool replaced_registered = (on_model_replaced(drop_picks), true);

}  // namespace

// The lookup for everything except freeing: it gives null for an unknown handle and for one whose
// owner no longer resolves to a model. The pointer leads into the map, so it holds only until that
// selection is erased.
Selection *selection_of(ProSelection handle)
{
    Selection *s = any_selection_of(handle);
    return s != nullptr && model_from_handle(s->item.owner) != nullptr ? s : nullptr;
}

// Stores its own copy of s under a fresh handle. Handles step by 16 (0x5e1000, then 0x5e1010), so
// their low four bits are zero and surface_of rejects them.
ProSelection new_selection(const Selection &s)
{
    std::uintptr_t h = sels().next;
    sels().next += 16;
    sels().live[h] = s;
    if (s.host_owned)
        sels().picks.push_back(h);
    return reinterpret_cast<ProSelection>(h);
}

// Erases the selection whoever owns it; the ownership rule is enforced in ProSelectionFree, not
// here. An unknown handle is ignored.
void drop_selection(ProSelection handle)
{
    sels().live.erase(reinterpret_cast<std::uintptr_t>(handle));
}

// A surface handle holds the surface's id and the low bits of its model's serial number, so
// that a handle of a replaced model names nothing in the next one.
const int surface_id_bits = 31;
// With the 4 tag bits and 31 id bits below them, these 20 bits make a handle of 55 bits, so the
// layout needs 64-bit pointers.
const std::uintptr_t model_bits_mask = 0xFFFFF;

// Undoes surface_handle: first the tag 0x8 in the low four bits, which null fails, then the model
// bits, then the id. Changing the layout in one of the two functions requires the same change in
// the other.
Surface *surface_of(ProSurface handle)
{
    std::uintptr_t v = reinterpret_cast<std::uintptr_t>(handle);
    if ((v & 0xF) != 0x8)
        return nullptr;
    Model *m = current_model();
    if (((v >> (4 + surface_id_bits)) & model_bits_mask) != (m->serial & model_bits_mask))
        return nullptr;
    return m->surface(static_cast<int>((v >> 4) & ((std::uintptr_t(1) << surface_id_bits) - 1)));
}

// The id must not be negative, or its sign bits would spread over the model bits. Model serial 1
// and surface 5 give (1 << 35) | (5 << 4) | 8 = 0x800000058.
ProSurface surface_handle(int surface_id)
{
    std::uintptr_t model = current_model()->serial & model_bits_mask;
    return reinterpret_cast<ProSurface>((model << (4 + surface_id_bits)) | (static_cast<std::uintptr_t>(surface_id) << 4) | 0x8);
}

}  // namespace vyx::host

using namespace vyx::host;

// Runs one interactive pick: it draws events from the session until max_count picks are accepted
// (-1 for no limit) or a pick of "none" ends the loop. The outputs are written only on success,
// and the array stays the host's: the next ProSelect with valid inputs, a reset or a replaced
// model frees it. Callers who need a pick for longer take a ProSelectionCopy.
extern "C" ProError ProSelect(const char *option, int max_count, ProSelection *p_in_sel, ProSelFunctions *sel_func,
                              ProSelectionEnv sel_env, ProSelAppAction appl_act_data, ProSelection **p_sel_array,
                              int *p_n_sels)
{
    VYXHOST_CALL();
    (void)p_in_sel;
    (void)sel_env;
    (void)appl_act_data;
    if (option == nullptr || p_sel_array == nullptr || p_n_sels == nullptr || max_count == 0 || max_count < -1)
        return PRO_TK_BAD_INPUTS;
    bool datum = false, face = false, feature = false;
    std::string opt = option;
    size_t start = 0;
    // Splits the option at commas: "datum,face" gives "datum" with start moving to 6, then "face".
    // The test is <= so that a trailing comma just yields an empty last kind. Unknown kinds are
    // skipped, and spaces are not trimmed.
    while (start <= opt.size()) {
        size_t comma = opt.find(',', start);
        std::string kind = opt.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        datum |= kind == "datum";
        face |= kind == "face";
        feature |= kind == "feature";
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (!datum && !face && !feature)
        return PRO_TK_BAD_INPUTS;
    // The picks of the last selection end here.
    drop_picks();
    Model &model = *current_model();
    // Kept by value, since the model reference may no longer be usable when the comparison is
    // made.
    const std::uint64_t serial = model.serial;
    transcript().add("select", std::string(option) + (max_count > 0 ? ", at most " + std::to_string(max_count) : ""));
    std::vector<ProSelection> accepted;
    const std::string what = std::string("a pick (") + option + ")";
    // The sign is tested first, so -1 does not reach the cast to size_t.
    while (max_count < 0 || accepted.size() < static_cast<size_t>(max_count)) {
        std::optional<Event> ev = session().next_event(what);
        // A host line before the event may have replaced the model: the pick ends as an abort,
        // since its candidates and the model it would look them up in are gone.
        if (current_model() == nullptr || current_model()->serial != serial) {
            transcript().add("select", "ended: the model was replaced");
            return PRO_TK_USER_ABORT;
        }
        // No event means either that the session was stopped or that its events ran out; only the
        // second is reported through ran_out.
        if (!ev) {
            if (!session().stopped())
                session().ran_out(what);
            return PRO_TK_USER_ABORT;
        }
        if (ev->kind == Event::Abort) {
            transcript().add("select", "aborted");
            return PRO_TK_USER_ABORT;
        }
        if (ev->kind != Event::Pick) {
            session().refuse(*ev, std::string(ev->kind == Event::Button ? "a button press" : ev->kind == Event::Type ? "typed input" : "a choice") +
                                      " while the host waits for " + what);
            return PRO_TK_USER_ABORT;
        }
        // This ends the selection successfully with what was accepted so far, which may be
        // nothing: the caller then gets PRO_TK_NO_ERROR and a count of 0.
        if (ev->args[0] == "none")
            break;
        Selection candidate;
        // The error from resolve becomes a refusal and a return code here, so it does not leave
        // this extern "C" function as an exception.
        try {
            candidate = resolve(model, *ev, datum, face, feature);
        } catch (const SessionError &e) {
            session().refuse(*ev, e.what());
            return PRO_TK_USER_ABORT;
        }
        // The handle has to be live before the filters run, because they receive it and may query
        // it, for example with ProSelectionModelitemGet.
        ProSelection h = new_selection(candidate);
        const std::string label = model.item_label(candidate.item.type, candidate.item.id);
        bool refused = false;
        // A nonzero result from either filter refuses the pick, and post_filter is not asked once
        // pre_filter has refused.
        if (sel_func != nullptr && sel_func->pre_filter != nullptr && sel_func->pre_filter(h, sel_func->app_data) != 0)
            refused = true;
        if (!refused && sel_func != nullptr && sel_func->post_filter != nullptr &&
            sel_func->post_filter(h, sel_func->app_data) != 0)
            refused = true;
        if (refused) {
            transcript().add("select", label + " refused by the filter");
            // A refused pick ends at once and does not count towards max_count; the loop goes on
            // to the next event. Its handle stays in picks, where drop_picks passes over it.
            sels().live.erase(reinterpret_cast<std::uintptr_t>(h));
            continue;
        }
        transcript().add("select", label + " at " + point_text(candidate.point));
        set_highlight(model, candidate.item.type, candidate.item.id, PRO_COLOR_HIGHLITE);
        accepted.push_back(h);
        // Called after the pick is accepted and highlighted, so the action sees its final state.
        if (sel_func != nullptr && sel_func->post_selact != nullptr)
            sel_func->post_selact(PRO_TK_NO_ERROR, h, sel_func->app_data);
    }
    Selections &s = sels();
    // Built only after the loop, from the accepted handles alone, and also when there are none.
    // Keeping the pointer in the shared state is what lets drop_picks free it later.
    s.pick_array = host_array_new(sizeof(ProSelection), true);
    for (ProSelection h : accepted)
        host_array_push(&s.pick_array, &h);
    *p_sel_array = static_cast<ProSelection *>(s.pick_array);
    *p_n_sels = static_cast<int>(accepted.size());
    return PRO_TK_NO_ERROR;
}

// Makes a selection for an item the caller names, without interaction; the component path is not
// used. Features and surfaces must exist in the model, and they supply the default point; items of
// other types are not looked up and keep the initial point of a Selection.
extern "C" ProError ProSelectionAlloc(ProAsmcomppath *path, ProModelitem *item, ProSelection *selection)
{
    VYXHOST_CALL();
    (void)path;
    if (item == nullptr || selection == nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = model_from_handle(item->owner);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    Selection s;
    s.item = *item;
    if (item->type == PRO_FEATURE) {
        Feature *f = m->feature(item->id);
        if (f == nullptr)
            return PRO_TK_E_NOT_FOUND;
        // A feature has no pick point of its own, so it borrows that of its first surface; without
        // one the point keeps its initial value.
        if (!f->surfaces.empty() && m->surface(f->surfaces[0]) != nullptr)
            s.point = m->surface(f->surfaces[0])->pick_point;
    } else if (item->type == PRO_SURFACE) {
        Surface *surf = m->surface(item->id);
        if (surf == nullptr)
            return PRO_TK_E_NOT_FOUND;
        s.point = surf->pick_point;
    }
    *selection = new_selection(s);
    return PRO_TK_NO_ERROR;
}

// Gives the caller a selection of its own, with the same item and point but a separate lifetime.
extern "C" ProError ProSelectionCopy(ProSelection from, ProSelection *to)
{
    VYXHOST_CALL();
    Selection *s = selection_of(from);
    if (s == nullptr || to == nullptr)
        return PRO_TK_BAD_INPUTS;
    Selection copy = *s;
    // Clearing the flag keeps the copy out of picks, so it outlives the next ProSelect, and lets
    // ProSelectionFree accept it.
    copy.host_owned = false;
    *to = new_selection(copy);
    return PRO_TK_NO_ERROR;
}

// Frees a selection that belongs to the caller and sets the caller's handle to null, so freeing
// through the same variable again returns PRO_TK_BAD_INPUTS.
extern "C" ProError ProSelectionFree(ProSelection *selection)
{
    VYXHOST_CALL();
    if (selection == nullptr)
        return PRO_TK_BAD_INPUTS;
    Selection *s = any_selection_of(*selection);
    if (s == nullptr)
        return PRO_TK_BAD_INPUTS;
    // A pick of ProSelect is also held in the returned array and ends with it in drop_picks, so a
    // caller may not free it singly.
    if (s->host_owned) {
        transcript().add("select", "refused to free a pick of ProSelect (the host's)");
        return PRO_TK_BAD_INPUTS;
    }
    sels().live.erase(reinterpret_cast<std::uintptr_t>(*selection));
    *selection = nullptr;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSelectionModelitemGet(ProSelection selection, ProModelitem *item)
{
    VYXHOST_CALL();
    Selection *s = selection_of(selection);
    if (s == nullptr || item == nullptr)
        return PRO_TK_BAD_INPUTS;
    *item = s->item;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSelectionPoint3dGet(ProSelection selection, Pro3dPnt point)
{
    VYXHOST_CALL();
    Selection *s = selection_of(selection);
    if (s == nullptr || point == nullptr)
        return PRO_TK_BAD_INPUTS;
    for (int k = 0; k < 3; ++k)
        point[k] = s->point[k];
    return PRO_TK_NO_ERROR;
}

// Colours from 0 to 100 are accepted. Negative ones are refused because -1 is the value
// ProSelectionUnhighlight passes to set_highlight.
extern "C" ProError ProSelectionHighlight(ProSelection selection, ProColortype color)
{
    VYXHOST_CALL();
    Selection *s = selection_of(selection);
    if (s == nullptr || color < 0 || color > 100)
        return PRO_TK_BAD_INPUTS;
    Model *m = model_from_handle(s->item.owner);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    set_highlight(*m, s->item.type, s->item.id, color);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSelectionUnhighlight(ProSelection selection)
{
    VYXHOST_CALL();
    Selection *s = selection_of(selection);
    if (s == nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = model_from_handle(s->item.owner);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    set_highlight(*m, s->item.type, s->item.id, -1);
    return PRO_TK_NO_ERROR;
}

// Turns a surface item into a handle that carries the current model's serial bits, so the handle
// stops resolving once that model is replaced.
extern "C" ProError ProGeomitemToSurface(ProGeomitem *item, ProSurface *surface)
{
    VYXHOST_CALL();
    if (item == nullptr || surface == nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = model_from_handle(item->owner);
    if (m == nullptr || item->type != PRO_SURFACE)
        return PRO_TK_BAD_INPUTS;
    if (m->surface(item->id) == nullptr)
        return PRO_TK_E_NOT_FOUND;
    *surface = surface_handle(item->id);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSurfaceTypeGet(ProSurface surface, ProSrftype *type)
{
    VYXHOST_CALL();
    Surface *s = surface_of(surface);
    if (s == nullptr || type == nullptr)
        return PRO_TK_BAD_INPUTS;
    *type = s->type;
    return PRO_TK_NO_ERROR;
}

// Hands out a newly allocated snapshot of the surface, which later changes to the model do not
// reach. The caller returns it with ProGeomitemdataFree; records still out at unload or reset are
// deleted there.
extern "C" ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata **data)
{
    VYXHOST_CALL();
    Surface *s = surface_of(surface);
    if (s == nullptr || data == nullptr)
        return PRO_TK_BAD_INPUTS;
    auto *sd = new ProSurfacedata{};
    sd->type = s->type;
    // uv holds both minima first and then both maxima: u min, v min, u max, v max.
    sd->uv_min[0] = s->uv[0];
    sd->uv_min[1] = s->uv[1];
    sd->uv_max[0] = s->uv[2];
    sd->uv_max[1] = s->uv[3];
    sd->orient = s->orient;
    sd->id = s->id;
    for (int k = 0; k < 3; ++k) {
        // The shape member filled must match sd->type, since readers choose by it; surfaces that
        // are not cylinders get the plane's frame.
        if (s->type == PRO_SRF_CYL) {
            sd->srf_shape.cylinder.e1[k] = s->e1[k];
            sd->srf_shape.cylinder.e2[k] = s->e2[k];
            sd->srf_shape.cylinder.e3[k] = s->e3[k];
            sd->srf_shape.cylinder.origin[k] = s->origin[k];
        } else {
            sd->srf_shape.plane.e1[k] = s->e1[k];
            sd->srf_shape.plane.e2[k] = s->e2[k];
            sd->srf_shape.plane.e3[k] = s->e3[k];
            sd->srf_shape.plane.origin[k] = s->origin[k];
        }
    }
    if (s->type == PRO_SRF_CYL)
        sd->srf_shape.cylinder.radius = s->radius;
    auto *g = new ProGeomitemdata{};
    g->obj_type = PRO_SURFACE;
    g->data.p_surface_data = sd;
    // Without this entry ProGeomitemdataFree would refuse the record, and neither unload nor reset
    // would delete it.
    sels().geomdata.insert(g);
    *data = g;
    return PRO_TK_NO_ERROR;
}

// Accepts only pointers that are in the set of records handed out. Null, foreign and already freed
// pointers fail that test before anything is read through them.
extern "C" ProError ProGeomitemdataFree(ProGeomitemdata **data)
{
    VYXHOST_CALL();
    if (data == nullptr || sels().geomdata.count(*data) == 0)
        return PRO_TK_BAD_INPUTS;
    ProGeomitemdata *g = *data;
    sels().geomdata.erase(g);
    if (g->obj_type == PRO_SURFACE)
        delete g->data.p_surface_data;
    delete g;
    *data = nullptr;
    return PRO_TK_NO_ERROR;
}
