// The part model: the default part, model handles, model items, names, the model tree.

#include "model.h"

#include <cmath>
#include <set>

namespace vyx::host {

namespace {

// Holds the single open model, which the rest of the code reaches through current_model(), with
// the default part built on first use. install_model() is where the slot is refilled: the old
// model is destroyed, then the registered hooks run. The C entry points turn a ProMdl back into
// this model by comparing handles, look up features or surfaces by id, and write what changed to
// the transcript. Model pointers, and pointers to its items, therefore last only until the next
// replacement.
std::unique_ptr<Model> &open_model()
{
    static std::unique_ptr<Model> model;
    return model;
}

// A function-local static, so a hook can be registered from another file's static initialiser
// whatever order the files are initialised in.
std::vector<std::function<void()>> &replaced_hooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// The comma expression registers the reset handler during static initialisation; the bool exists
// only to make that happen. Every reset then starts from a fresh default part with a new serial.
const bool reset_registered = (on_reset([] { new_part_model(); }), true);

// Leaves id and feature_id at 0; add_surface() fills them in. A point of the plane is origin +
// u*e1 + v*e2, and uv bounds u and v.
Surface plane(const std::string &name, Vec3 e1, Vec3 e2, Vec3 e3, Vec3 origin, Vec3 pick,
              std::array<double, 4> uv, bool datum, ProSurfaceOrient orient = PRO_SURF_ORIENT_OUT)
{
    Surface s;
    s.name = name;
    s.datum = datum;
    s.type = PRO_SRF_PLANE;
    s.orient = orient;
    s.e1 = e1;
    s.e2 = e2;
    s.e3 = e3;
    s.origin = origin;
    s.pick_point = pick;
    s.uv = uv;
    return s;
}

// Surfaces draw ids from the same counter as features, so an id is unique across both kinds within
// a model. The id goes into the feature's list as well as the map, since remove_feature() finds
// the surfaces through that list.
void add_surface(Model &model, Feature &feature, Surface s)
{
    s.id = model.new_id();
    s.feature_id = feature.id;
    feature.surfaces.push_back(s.id);
    model.surfaces[s.id] = s;
}

// Accepts 1 to 31 characters, ASCII letters, digits, underscore and hyphen only. Spaces and
// accented letters are refused.
bool valid_name(const std::u16string &name)
{
    if (name.empty() || name.size() > 31)
        return false;
    for (char16_t c : name) {
        bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                  c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

Feature *Model::feature(int id)
{
    for (auto &f : features)
        if (f->id == id)
            return f.get();
    return nullptr;
}

// Unnamed features are skipped, so an empty name finds nothing. The first match in list order
// wins.
Feature *Model::feature_by_name(const std::string &name)
{
    for (auto &f : features)
        if (!f->name.empty() && iequal(to_utf8(f->name), name))
            return f.get();
    return nullptr;
}

// The map keeps its nodes in place, so the pointer stays valid while other surfaces are added or
// removed, until this one is erased.
Surface *Model::surface(int id)
{
    auto it = surfaces.find(id);
    return it == surfaces.end() ? nullptr : &it->second;
}

Surface *Model::surface_by_name(const std::string &name)
{
    for (auto &kv : surfaces)
        if (iequal(kv.second.name, name))
            return &kv.second;
    return nullptr;
}

Feature &Model::add_feature(int type, const std::string &type_name, const std::string &name)
{
    auto f = std::make_unique<Feature>();
    f->id = new_id();
    f->type = type;
    f->type_name = type_name;
    f->name = to_u16(name);
    // Taken before the move below, which leaves f empty. The Feature lives on the heap, so the
    // reference survives later growth of the vector.
    Feature &ref = *f;
    // In insert mode a new feature goes in right after the insert point.
    auto at = features.end();
    // With features 1, 3, 5, 7 and insert_after 3, the new one lands between 3 and 5. If no
    // feature has that id, it is appended.
    if (insert_after != 0) {
        for (auto it = features.begin(); it != features.end(); ++it)
            if ((*it)->id == insert_after) {
                at = it + 1;
                break;
            }
    }
    features.insert(at, std::move(f));
    return ref;
}

bool Model::remove_feature(int id)
{
    for (auto it = features.begin(); it != features.end(); ++it) {
        if ((*it)->id != id)
            continue;
        // Highlights are keyed by type and id apart from the items, so they have to be dropped
        // here, for the feature and for each surface. This must come before the feature is erased,
        // because its surface list goes with it.
        highlights.erase({PRO_FEATURE, id});
        for (int sid : (*it)->surfaces) {
            highlights.erase({PRO_SURFACE, sid});
            surfaces.erase(sid);
        }
        // The insert point no longer exists, so insert mode ends.
        if (insert_after == id)
            insert_after = 0;
        features.erase(it);
        return true;
    }
    return false;
}

// An id that is not in the model still gets a label, just without the name in brackets.
std::string Model::item_label(ProType type, int id)
{
    if (type == PRO_FEATURE) {
        Feature *f = feature(id);
        return "feature " + std::to_string(id) + (f != nullptr && !f->name.empty() ? " (" + to_utf8(f->name) + ")" : "");
    }
    if (type == PRO_SURFACE) {
        Surface *s = surface(id);
        return "surface " + std::to_string(id) + (s != nullptr ? " (" + s->name + ")" : "");
    }
    if (type == PRO_PART || type == PRO_ASSEMBLY)
        return "model " + name;
    return "item " + std::to_string(type) + "/" + std::to_string(id);
}

// On a fresh model the ids are fixed by the order of the calls: FRONT is feature 1 with surface 2,
// TOP 3 and 4, RIGHT 5 and 6, BLOCK 7 with surfaces 8 to 15. Reordering the calls renumbers them.
void build_default_part(Model &model)
{
    // Makes the chamfer's axes unit length, so its v is a true distance.
    const double r = 1.0 / std::sqrt(2.0);
    const std::array<double, 4> datum_uv{-20, -20, 120, 70};

    Feature &front = model.add_feature(FEAT_DATUM_PLANE, "DATUM PLANE", "FRONT");
    add_surface(model, front, plane("FRONT", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, datum_uv, true));
    Feature &top = model.add_feature(FEAT_DATUM_PLANE, "DATUM PLANE", "TOP");
    add_surface(model, top, plane("TOP", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, datum_uv, true));
    Feature &right = model.add_feature(FEAT_DATUM_PLANE, "DATUM PLANE", "RIGHT");
    add_surface(model, right, plane("RIGHT", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, datum_uv, true));

    // A block 100 x 50 x 30 on the corner of the datum planes, its top-right edge chamfered,
    // with a hole through it from front to back.
    Feature &block = model.add_feature(FEAT_PROTRUSION, "PROTRUSION", "BLOCK");
    add_surface(model, block, plane("BLOCK_FRONT", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 30}, {50, 25, 30},
                                    {0, 0, 100, 50}, false));
    // Shares the front face's axes, so e3 points into the block here; orientation IN marks that.
    add_surface(model, block, plane("BLOCK_BACK", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {50, 25, 0},
                                    {0, 0, 100, 50}, false, PRO_SURF_ORIENT_IN));
    // e2 is -z, so v from -30 to 0 covers z from 30 to 0. u stops at 90 because the chamfer takes
    // the last 10.
    add_surface(model, block, plane("BLOCK_TOP", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 50, 0}, {45, 50, 15},
                                    {0, -30, 90, 0}, false));
    add_surface(model, block, plane("BLOCK_BOTTOM", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}, {50, 0, 15},
                                    {0, 0, 100, 30}, false));
    add_surface(model, block, plane("BLOCK_RIGHT", {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {100, 0, 0}, {100, 20, 15},
                                    {-30, 0, 0, 40}, false));
    add_surface(model, block, plane("BLOCK_LEFT", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 25, 15},
                                    {0, 0, 30, 50}, false));
    // Starts at (100, 40). At v = 10*sqrt(2) it has moved 10 along -x and 10 along +y, to (90,
    // 50), where the top face ends.
    add_surface(model, block, plane("BLOCK_CHAMFER", {0, 0, -1}, {-r, r, 0}, {r, r, 0}, {100, 40, 0}, {95, 45, 15},
                                    {-30, 0, 0, 10 * std::sqrt(2.0)}, false));
    Surface hole;
    hole.name = "HOLE";
    hole.type = PRO_SRF_CYL;
    hole.orient = PRO_SURF_ORIENT_IN;
    hole.e1 = {1, 0, 0};
    hole.e2 = {0, 1, 0};
    hole.e3 = {0, 0, 1};
    hole.origin = {70, 25, 0};
    hole.radius = 8;
    // On the wall at angle 0: 70 + radius 8 = 78, halfway through the depth of 30.
    hole.pick_point = {78, 25, 15};
    hole.uv = {0, 0, 6.28318530718, 30};
    add_surface(model, block, hole);
}

// Hooks run during this first build may call back here, since install_model() fills the slot
// before it runs them.
Model *current_model()
{
    if (!open_model())
        new_part_model();
    return open_model().get();
}

std::uint64_t new_model_serial()
{
    static std::uint64_t next = 0;
    return ++next;
}

// Only the open model's handle matches, so one kept from a replaced model gives null.
Model *model_from_handle(ProMdl handle)
{
    Model *m = current_model();
    return handle != nullptr && handle == handle_of(m) ? m : nullptr;
}

ProMdl handle_of(Model *model)
{
    // Not an address: the plug-in only hands it back, and it never names another model.
    return reinterpret_cast<ProMdl>((static_cast<std::uintptr_t>(model->serial) << 4) | 0x4);
}

// The model must not be null, as it is dereferenced on return. A hook must not register another
// hook, because that would grow the vector being walked.
Model &install_model(std::unique_ptr<Model> model)
{
    open_model() = std::move(model);
    for (auto &hook : replaced_hooks())
        hook();
    return *open_model();
}

// The part is complete before it is installed, so hooks never see a half-built model.
Model &new_part_model()
{
    auto model = std::make_unique<Model>();
    build_default_part(*model);
    return install_model(std::move(model));
}

// Hooks run in registration order and stay registered, so whatever one captures has to outlive
// later replacements.
void on_model_replaced(std::function<void()> hook)
{
    replaced_hooks().push_back(std::move(hook));
}

void set_highlight(Model &model, ProType type, int id, int colour)
{
    // Switching off an item that was not highlighted writes nothing to the transcript. Colour 0
    // counts as a colour, not as off.
    if (colour < 0) {
        if (model.highlights.erase({type, id}) != 0)
            transcript().add("highlight", model.item_label(type, id) + " off");
    } else {
        model.highlights[{type, id}] = colour;
        transcript().add("highlight", model.item_label(type, id) + " in colour " + std::to_string(colour));
    }
}

}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProMdlCurrentGet(ProMdl *model)
{
    VYXHOST_CALL();
    if (model == nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = current_model();
    if (m == nullptr)
        return PRO_TK_BAD_CONTEXT;
    *model = handle_of(m);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMdlTypeGet(ProMdl model, ProMdlType *type)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(model);
    if (m == nullptr || type == nullptr)
        return PRO_TK_BAD_INPUTS;
    *type = m->type;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProMdlToModelitem(ProMdl model, ProModelitem *item)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(model);
    if (m == nullptr || item == nullptr)
        return PRO_TK_BAD_INPUTS;
    item->type = m->type;
    // The model itself has no item id; item_label() ignores the id for parts and assemblies.
    item->id = -1;
    item->owner = model;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProModelitemInit(ProMdl model, int id, ProType type, ProModelitem *item)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(model);
    if (m == nullptr || item == nullptr)
        return PRO_TK_BAD_INPUTS;
    // Existence is checked for features and surfaces only; an item of another type is filled in
    // unchecked. On an error the caller's item is left untouched.
    if (type == PRO_FEATURE && m->feature(id) == nullptr)
        return PRO_TK_E_NOT_FOUND;
    if (type == PRO_SURFACE && m->surface(id) == nullptr)
        return PRO_TK_E_NOT_FOUND;
    item->type = type;
    item->id = id;
    item->owner = model;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProModelitemNameSet(ProModelitem *item, const char16_t *name)
{
    VYXHOST_CALL();
    if (item == nullptr || name == nullptr)
        return PRO_TK_BAD_INPUTS;
    // The item carries its model's handle, so an item made before a replacement is refused here
    // instead of naming whatever has its id now.
    Model *m = model_from_handle(item->owner);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::u16string n(name);
    if (!valid_name(n))
        return PRO_TK_BAD_INPUTS;
    std::string narrow = to_utf8(n);
    if (item->type == PRO_FEATURE) {
        Feature *f = m->feature(item->id);
        if (f == nullptr)
            return PRO_TK_E_NOT_FOUND;
        // Finding the feature itself is allowed, so BLOCK can be renamed to Block. Features and
        // surfaces are compared separately: the default part has both a feature and a surface
        // called FRONT.
        Feature *other = m->feature_by_name(narrow);
        if (other != nullptr && other != f)
            return PRO_TK_E_FOUND;
        f->name = n;
    } else if (item->type == PRO_SURFACE) {
        Surface *s = m->surface(item->id);
        if (s == nullptr)
            return PRO_TK_E_NOT_FOUND;
        Surface *other = m->surface_by_name(narrow);
        if (other != nullptr && other != s)
            return PRO_TK_E_FOUND;
        s->name = narrow;
    } else {
        return PRO_TK_INVALID_TYPE;
    }
    // The label is built after the change, so it already shows the new name: "feature 7 (BODY)
    // named BODY".
    transcript().add("model", m->item_label(item->type, item->id) + " named " + narrow);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProTreetoolRefresh(ProMdl model)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(model);
    if (m == nullptr)
        return PRO_TK_BAD_INPUTS;
    // Counted per model; the session's tree-refreshes expectation reads it.
    ++m->tree_refreshes;
    std::string tree;
    // The default part gives "1 FRONT, 3 TOP, 5 RIGHT, 7 BLOCK". The gaps are the ids its surfaces
    // took.
    for (auto &f : m->features)
        tree += (tree.empty() ? "" : ", ") + std::to_string(f->id) + " " +
                (f->name.empty() ? f->type_name : to_utf8(f->name)) + (f->complete ? "" : " (incomplete)");
    transcript().add("model tree", tree);
    return PRO_TK_NO_ERROR;
}
