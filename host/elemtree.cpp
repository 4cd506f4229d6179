// Element trees, element paths and values. Every element and value is known by its handle, so
// that a stale or foreign one is refused instead of being used. Elements and values the add-in
// allocates are its own until it hands them to a tree or an element; the trees the host keeps
// for its features are the host's and cannot be changed or freed through the toolkit.

#include "elemtree.h"

#include <cmath>
#include <cstring>

namespace vyx::host {

namespace {

// Never destroyed: elements and values may outlive the statics of other files at exit.
struct Registry {
    std::map<std::uintptr_t, Element *> elements;
    std::map<std::uintptr_t, Value *> values;
    std::map<Element *, std::unique_ptr<Element>> caller_roots;   // the add-in's trees
    std::map<Value *, std::unique_ptr<Value>> loose_values;        // the add-in's values
    std::map<std::uintptr_t, std::vector<ProElempathItem>> paths;
    std::uintptr_t next = 0xe1e0000;
};

Registry &reg()
{
    static auto *r = new Registry;
    return *r;
}

// Selections of values that are gone, dropped when the host next tidies up (never from a
// destructor, which may run at exit after the selections themselves are gone).
std::vector<ProSelection> &dropped_selections()
{
    static auto *v = new std::vector<ProSelection>;
    return *v;
}

void drop_pending_selections()
{
    for (ProSelection s : dropped_selections())
        drop_selection(s);
    dropped_selections().clear();
}

std::uintptr_t new_handle()
{
    std::uintptr_t h = reg().next;
    reg().next += 16;
    return h;
}

const bool reset_registered = (on_reset([] {
                                   reg().caller_roots.clear();
                                   reg().loose_values.clear();
                                   reg().paths.clear();
                                   drop_pending_selections();
                               }),
                               true);

// What the plug-in left allocated when it was stopped.
std::string release_trees()
{
    std::string out;
    auto say = [&](size_t n, const char *what) {
        if (n != 0)
            out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    say(reg().caller_roots.size(), "element(s)");
    say(reg().loose_values.size(), "value(s)");
    say(reg().paths.size(), "element path(s)");
    reg().caller_roots.clear();
    reg().loose_values.clear();
    reg().paths.clear();
    drop_pending_selections();
    return out;
}

const bool unload_registered = (on_unload(release_trees), true);

const int max_depth = 64;
const size_t max_path_items = 64;
const size_t max_string = 1 << 20;

Element *top_of(Element *e)
{
    while (e->parent != nullptr)
        e = e->parent;
    return e;
}

// The element belongs to a tree of the add-in's (not to one the host keeps).
bool caller_owns(Element *e)
{
    return reg().caller_roots.count(top_of(e)) != 0;
}

bool value_is_callers(Value *v)
{
    if (v->owner == nullptr)
        return reg().loose_values.count(v) != 0;
    return caller_owns(v->owner);
}

int depth_of(const Element *e)
{
    int d = 1;
    for (; e->parent != nullptr; e = e->parent)
        ++d;
    return d;
}

int height_of(const Element *e)
{
    int h = 0;
    for (auto &c : e->children)
        h = std::max(h, height_of(c.get()));
    return h + 1;
}

const std::vector<ProElempathItem> *path_of(ProElempath handle)
{
    auto it = reg().paths.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == reg().paths.end() ? nullptr : &it->second;
}

}  // namespace

// ---- Values -------------------------------------------------------------------------------

Value::Value()
{
    handle = new_handle();
    reg().values[handle] = this;
}

Value::~Value()
{
    reg().values.erase(handle);
    if (sel_handle != nullptr)
        dropped_selections().push_back(sel_handle);
    delete[] s_out;
    delete[] w_out;
}

std::unique_ptr<Value> Value::clone() const
{
    auto v = std::make_unique<Value>();
    v->type = type;
    v->i = i;
    v->d = d;
    v->p = p;
    v->section = section;
    v->s = s;
    v->w = w;
    v->item = item;
    v->point = point;
    return v;
}

std::string describe_value(const Value &v)
{
    switch (v.type) {
    case PRO_VALUE_TYPE_INT:
        return "int " + std::to_string(v.i);
    case PRO_VALUE_TYPE_DOUBLE:
        return "double " + std::to_string(v.d);
    case PRO_VALUE_TYPE_POINTER:
        return v.section ? "section" : "pointer";
    case PRO_VALUE_TYPE_STRING:
        return "string " + quoted(v.s);
    case PRO_VALUE_TYPE_WSTRING:
        return "wstring " + quoted(to_utf8(v.w));
    case PRO_VALUE_TYPE_SELECTION:
        return "selection " + (v.item.type == PRO_SURFACE ? std::string("surface ") : "item ") + std::to_string(v.item.id);
    case PRO_VALUE_TYPE_BOOLEAN:
        return std::string("boolean ") + (v.i != 0 ? "true" : "false");
    default:
        return "none";
    }
}

// ---- Elements -----------------------------------------------------------------------------

Element::Element()
{
    handle = new_handle();
    reg().elements[handle] = this;
}

Element::~Element()
{
    reg().elements.erase(handle);
}

std::unique_ptr<Element> Element::clone() const
{
    auto e = std::make_unique<Element>();
    e->id = id;
    if (value) {
        e->value = value->clone();
        e->value->owner = e.get();
    }
    for (auto &c : children) {
        auto cc = c->clone();
        cc->parent = e.get();
        e->children.push_back(std::move(cc));
    }
    return e;
}

Element *Element::child(int child_id) const
{
    for (auto &c : children)
        if (c->id == child_id)
            return c.get();
    return nullptr;
}

Element *element_of(ProElement handle)
{
    auto it = reg().elements.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == reg().elements.end() ? nullptr : it->second;
}

Value *value_of(ProValue handle)
{
    auto it = reg().values.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == reg().values.end() ? nullptr : it->second;
}

ProElement handle_of(const Element &e)
{
    return reinterpret_cast<ProElement>(e.handle);
}

ProValue handle_of(const Value &v)
{
    return reinterpret_cast<ProValue>(v.handle);
}

Element *new_caller_element(int id)
{
    auto e = std::make_unique<Element>();
    e->id = id;
    Element *raw = e.get();
    reg().caller_roots[raw] = std::move(e);
    return raw;
}

const std::vector<ProElempathItem> *path_items(ProElempath handle)
{
    return path_of(handle);
}

bool caller_owned(Element *element)
{
    return caller_owns(element);
}

Element *adopt_caller_tree(std::unique_ptr<Element> root)
{
    Element *raw = root.get();
    raw->parent = nullptr;
    reg().caller_roots[raw] = std::move(root);
    return raw;
}

Element *element_at(Element *root, const std::vector<ProElempathItem> &path)
{
    Element *at = root;
    for (const auto &item : path) {
        Element *next = nullptr;
        if (item.type == PRO_ELEM_PATH_ITEM_TYPE_ID) {
            next = at->child(item.path_item.elem_id);
        } else if (item.type == PRO_ELEM_PATH_ITEM_TYPE_INDEX) {
            int k = item.path_item.elem_index;
            if (k >= 0 && static_cast<size_t>(k) < at->children.size())
                next = at->children[static_cast<size_t>(k)].get();
        }
        if (next == nullptr)
            return nullptr;
        at = next;
    }
    return at;
}

// ---- The tree of a sketched datum curve -----------------------------------------------------

TreeCheck check_curve_tree(const Element &root, Model &model, bool need_section)
{
    TreeCheck out;
    auto fault = [&](int id, const std::string &what) { out.faults.push_back({id, what}); };
    auto no_value = [&](const Element &e) {
        if (e.value && e.value->type != PRO_VALUE_TYPE_NONE)
            fault(e.id, "element " + std::to_string(e.id) + " holds a value; it only holds other elements");
    };
    auto int_value = [&](const Element &e, int &v) {
        if (!e.value || e.value->type != PRO_VALUE_TYPE_INT) {
            fault(e.id, "element " + std::to_string(e.id) + " needs an integer value");
            return false;
        }
        v = e.value->i;
        return true;
    };
    auto plane_value = [&](const Element &e, int &surface) {
        if (!e.value || e.value->type != PRO_VALUE_TYPE_SELECTION) {
            fault(e.id, "element " + std::to_string(e.id) + " needs a selection");
            return false;
        }
        Surface *s = e.value->item.type == PRO_SURFACE ? model.surface(e.value->item.id) : nullptr;
        if (s == nullptr || s->type != PRO_SRF_PLANE) {
            fault(e.id, "element " + std::to_string(e.id) + " needs a plane of the model");
            return false;
        }
        surface = s->id;
        return true;
    };
    // The children of e must be exactly these ids, in this order (optional ones may be absent).
    auto children = [&](const Element &e, std::vector<int> ids, std::vector<int> optional) {
        std::vector<int> have;
        for (auto &c : e.children)
            have.push_back(c->id);
        std::vector<int> want;
        for (int id : ids) {
            bool opt = std::find(optional.begin(), optional.end(), id) != optional.end();
            if (!opt || e.child(id) != nullptr)
                want.push_back(id);
        }
        if (have != want) {
            std::string h, w;
            for (int id : have)
                h += (h.empty() ? "" : " ") + std::to_string(id);
            for (int id : want)
                w += (w.empty() ? "" : " ") + std::to_string(id);
            fault(e.id, "element " + std::to_string(e.id) + " holds [" + h + "], not [" + w + "]");
            return false;
        }
        return true;
    };

    if (root.id != PRO_E_FEATURE_TREE) {
        fault(root.id, "the root is element " + std::to_string(root.id) + ", not 386");
        return out;
    }
    no_value(root);
    if (!children(root, {ELEM_FEATURE_TYPE, ELEM_FORM, ELEM_STD_SECTION}, {}))
        return out;
    int v = 0;
    if (int_value(*root.child(ELEM_FEATURE_TYPE), v) && v != FEAT_DATUM_CURVE)
        fault(ELEM_FEATURE_TYPE, "feature type " + std::to_string(v) + ": this host makes datum curves (949) only");
    if (int_value(*root.child(ELEM_FORM), v) && v != 0)
        fault(ELEM_FORM, "element 511 is " + std::to_string(v) + ", not 0 (a sketched curve)");
    const Element &sec = *root.child(ELEM_STD_SECTION);
    no_value(sec);
    if (!children(sec, {ELEM_SETUP, ELEM_SECTION}, need_section ? std::vector<int>{} : std::vector<int>{ELEM_SECTION}))
        return out;
    const Element &setup = *sec.child(ELEM_SETUP);
    no_value(setup);
    if (children(setup, {ELEM_SETUP_KIND, ELEM_SKETCH_SETUP}, {})) {
        if (int_value(*setup.child(ELEM_SETUP_KIND), v) && v != 25)
            fault(ELEM_SETUP_KIND, "element 725 is " + std::to_string(v) + ", not 25");
        const Element &sk = *setup.child(ELEM_SKETCH_SETUP);
        no_value(sk);
        if (children(sk, {ELEM_SKETCH_PLANE, ELEM_VIEW_DIR, ELEM_ORIENT, ELEM_ORIENT_REF}, {})) {
            bool plane_ok = plane_value(*sk.child(ELEM_SKETCH_PLANE), out.plane);
            if (int_value(*sk.child(ELEM_VIEW_DIR), out.view_dir) && out.view_dir != 1 && out.view_dir != -1)
                fault(ELEM_VIEW_DIR, "the view direction " + std::to_string(out.view_dir) + " is neither 1 nor -1");
            if (int_value(*sk.child(ELEM_ORIENT), out.orient) && (out.orient < 1 || out.orient > 4))
                fault(ELEM_ORIENT, "the orientation " + std::to_string(out.orient) + " is not 1 to 4");
            bool ref_ok = plane_value(*sk.child(ELEM_ORIENT_REF), out.reference);
            if (plane_ok && ref_ok && out.faults.empty()) {
                Section scratch;
                std::string why;
                if (!set_frame(scratch, model, out.plane, out.view_dir, out.orient, out.reference, why))
                    fault(ELEM_ORIENT_REF, why);
            }
        }
    }
    if (const Element *s = sec.child(ELEM_SECTION)) {
        if (!s->value || s->value->type != PRO_VALUE_TYPE_POINTER || !s->value->section)
            fault(ELEM_SECTION, "element 458 needs a pointer to a section of this host");
        else
            out.section = s->value->section;
    }
    return out;
}

}  // namespace vyx::host

using namespace vyx::host;

// ---- Values (toolkit calls) ----------------------------------------------------------------

extern "C" ProError ProValueAlloc(ProValue *value)
{
    VYXHOST_CALL();
    if (value == nullptr)
        return PRO_TK_BAD_INPUTS;
    auto v = std::make_unique<Value>();
    *value = handle_of(*v);
    Value *raw = v.get();
    reg().loose_values[raw] = std::move(v);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProValueDataSet(ProValue value, ProValueData *data)
{
    VYXHOST_CALL();
    Value *v = value_of(value);
    if (v == nullptr || data == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!value_is_callers(v))
        return PRO_TK_BAD_CONTEXT;   // a value the host keeps for a feature
    Value next;
    next.type = data->type;
    switch (data->type) {
    case PRO_VALUE_TYPE_INT:
        next.i = data->v.i;
        break;
    case PRO_VALUE_TYPE_BOOLEAN:
        next.i = data->v.b != 0 ? 1 : 0;
        break;
    case PRO_VALUE_TYPE_DOUBLE:
        next.d = data->v.d;
        break;
    case PRO_VALUE_TYPE_POINTER:
        next.p = data->v.p;
        next.section = section_of(static_cast<const void *>(data->v.p));
        break;
    case PRO_VALUE_TYPE_STRING: {
        if (data->v.s == nullptr)
            return PRO_TK_BAD_INPUTS;
        size_t n = strnlen(data->v.s, max_string + 1);
        if (n > max_string)
            return PRO_TK_LINE_TOO_LONG;
        next.s.assign(data->v.s, n);
        break;
    }
    case PRO_VALUE_TYPE_WSTRING: {
        if (data->v.w == nullptr)
            return PRO_TK_BAD_INPUTS;
        size_t n = 0;
        while (n <= max_string && data->v.w[n] != 0)
            ++n;
        if (n > max_string)
            return PRO_TK_LINE_TOO_LONG;
        next.w.assign(data->v.w, n);
        break;
    }
    case PRO_VALUE_TYPE_SELECTION: {
        // The value keeps its own copy of the selection.
        Selection *s = selection_of(data->v.r);
        if (s == nullptr)
            return PRO_TK_BAD_INPUTS;
        next.item = s->item;
        next.point = s->point;
        break;
    }
    default:
        return PRO_TK_BAD_INPUTS;
    }
    if (v->sel_handle != nullptr) {
        drop_selection(v->sel_handle);
        v->sel_handle = nullptr;
    }
    v->type = next.type;
    v->i = next.i;
    v->d = next.d;
    v->p = next.p;
    v->section = std::move(next.section);
    v->s = std::move(next.s);
    v->w = std::move(next.w);
    v->item = next.item;
    v->point = next.point;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProValueDataGet(ProValue value, ProValueData *data)
{
    VYXHOST_CALL();
    Value *v = value_of(value);
    if (v == nullptr || data == nullptr)
        return PRO_TK_BAD_INPUTS;
    ProValueData out{};
    out.type = v->type;
    switch (v->type) {
    case PRO_VALUE_TYPE_INT:
        out.v.i = v->i;
        break;
    case PRO_VALUE_TYPE_BOOLEAN:
        out.v.b = v->i;
        break;
    case PRO_VALUE_TYPE_DOUBLE:
        out.v.d = v->d;
        break;
    case PRO_VALUE_TYPE_POINTER:
        // A section is named by its current handle (a loaded model's sections have new ones).
        out.v.p = v->section ? static_cast<void *>(handle_of(*v->section)) : v->p;
        break;
    case PRO_VALUE_TYPE_STRING:
        delete[] v->s_out;
        v->s_out = new char[v->s.size() + 1];
        std::memcpy(v->s_out, v->s.c_str(), v->s.size() + 1);
        out.v.s = v->s_out;
        break;
    case PRO_VALUE_TYPE_WSTRING:
        delete[] v->w_out;
        v->w_out = new char16_t[v->w.size() + 1];
        std::copy(v->w.begin(), v->w.end(), v->w_out);
        v->w_out[v->w.size()] = 0;
        out.v.w = v->w_out;
        break;
    case PRO_VALUE_TYPE_SELECTION:
        drop_pending_selections();
        if (v->sel_handle == nullptr || selection_of(v->sel_handle) == nullptr) {
            drop_selection(v->sel_handle);   // one of a replaced model
            Selection s;
            s.item = v->item;
            s.item.owner = handle_of(current_model());
            s.point = v->point;
            v->sel_handle = new_selection(s);
        }
        out.v.r = v->sel_handle;
        break;
    default:
        return PRO_TK_EMPTY;
    }
    *data = out;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProValueFree(ProValue value)
{
    VYXHOST_CALL();
    Value *v = value_of(value);
    if (v == nullptr || reg().loose_values.count(v) == 0)
        return PRO_TK_BAD_INPUTS;   // unknown, or held by an element
    reg().loose_values.erase(v);
    return PRO_TK_NO_ERROR;
}

// ---- Elements -----------------------------------------------------------------------------

extern "C" ProError ProElementAlloc(ProElemId id, ProElement *element)
{
    VYXHOST_CALL();
    if (element == nullptr)
        return PRO_TK_BAD_INPUTS;
    *element = handle_of(*new_caller_element(id));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElementFree(ProElement *element)
{
    VYXHOST_CALL();
    if (element == nullptr)
        return PRO_TK_BAD_INPUTS;
    Element *e = element_of(*element);
    if (e == nullptr || !caller_owns(e))
        return PRO_TK_BAD_INPUTS;
    if (e->parent == nullptr) {
        reg().caller_roots.erase(e);
    } else {
        auto &siblings = e->parent->children;
        std::erase_if(siblings, [&](const std::unique_ptr<Element> &c) { return c.get() == e; });
    }
    *element = nullptr;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElementValueSet(ProElement element, ProValue value)
{
    VYXHOST_CALL();
    Element *e = element_of(element);
    Value *v = value_of(value);
    if (e == nullptr || v == nullptr || !caller_owns(e))
        return PRO_TK_BAD_INPUTS;
    if (v->owner == e)
        return PRO_TK_NO_ERROR;
    auto it = reg().loose_values.find(v);
    if (it == reg().loose_values.end())
        return PRO_TK_BAD_INPUTS;   // the value belongs to another element
    std::unique_ptr<Value> taken = std::move(it->second);
    reg().loose_values.erase(it);
    taken->owner = e;
    e->value = std::move(taken);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElementValueGet(ProElement element, ProValue *value)
{
    VYXHOST_CALL();
    Element *e = element_of(element);
    if (e == nullptr || value == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!e->value)
        return PRO_TK_E_NOT_FOUND;
    *value = handle_of(*e->value);
    return PRO_TK_NO_ERROR;
}

// ---- Paths --------------------------------------------------------------------------------

extern "C" ProError ProElempathAlloc(ProElempath *path)
{
    VYXHOST_CALL();
    if (path == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::uintptr_t h = new_handle();
    reg().paths[h] = {};
    *path = reinterpret_cast<ProElempath>(h);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElempathDataSet(ProElempath path, ProElempathItem items[], int n_items)
{
    VYXHOST_CALL();
    auto it = reg().paths.find(reinterpret_cast<std::uintptr_t>(path));
    if (it == reg().paths.end() || n_items < 0 || static_cast<size_t>(n_items) > max_path_items ||
        (n_items > 0 && items == nullptr))
        return PRO_TK_BAD_INPUTS;
    std::vector<ProElempathItem> copy;
    for (int k = 0; k < n_items; ++k) {
        if (items[k].type != PRO_ELEM_PATH_ITEM_TYPE_ID && items[k].type != PRO_ELEM_PATH_ITEM_TYPE_INDEX)
            return PRO_TK_BAD_INPUTS;
        copy.push_back(items[k]);
    }
    it->second = std::move(copy);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElempathFree(ProElempath *path)
{
    VYXHOST_CALL();
    if (path == nullptr || reg().paths.erase(reinterpret_cast<std::uintptr_t>(*path)) == 0)
        return PRO_TK_BAD_INPUTS;
    *path = nullptr;
    return PRO_TK_NO_ERROR;
}

// ---- Trees --------------------------------------------------------------------------------

extern "C" ProError ProElemtreeElementAdd(ProElement parent, ProElempath path, ProElement element)
{
    VYXHOST_CALL();
    Element *p = element_of(parent);
    Element *e = element_of(element);
    if (p == nullptr || e == nullptr || !caller_owns(p))
        return PRO_TK_BAD_INPUTS;
    auto root = reg().caller_roots.find(e);
    if (root == reg().caller_roots.end())
        return PRO_TK_BAD_INPUTS;   // already in a tree, or not the caller's
    if (top_of(p) == e)
        return PRO_TK_BAD_INPUTS;   // would hang a tree below itself
    Element *target = p;
    long insert_at = -1;
    if (path != nullptr) {
        const auto *items = path_of(path);
        if (items == nullptr || items->empty())
            return PRO_TK_BAD_INPUTS;
        std::vector<ProElempathItem> lead(items->begin(), items->end() - 1);
        target = element_at(p, lead);
        if (target == nullptr)
            return PRO_TK_E_NOT_FOUND;
        const ProElempathItem &last = items->back();
        if (last.type == PRO_ELEM_PATH_ITEM_TYPE_ID && last.path_item.elem_id != e->id)
            return PRO_TK_BAD_INPUTS;
        if (last.type == PRO_ELEM_PATH_ITEM_TYPE_INDEX) {
            insert_at = last.path_item.elem_index;
            if (insert_at < 0 || static_cast<size_t>(insert_at) > target->children.size())
                return PRO_TK_BAD_INPUTS;
        }
    }
    if (depth_of(target) + height_of(e) > max_depth)
        return PRO_TK_BAD_INPUTS;
    std::unique_ptr<Element> moved = std::move(root->second);
    reg().caller_roots.erase(root);
    moved->parent = target;
    if (insert_at < 0)
        target->children.push_back(std::move(moved));
    else
        target->children.insert(target->children.begin() + insert_at, std::move(moved));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElemtreeElementGet(ProElement tree, ProElempath path, ProElement *element)
{
    VYXHOST_CALL();
    Element *t = element_of(tree);
    const auto *items = path_of(path);
    if (t == nullptr || items == nullptr || element == nullptr)
        return PRO_TK_BAD_INPUTS;
    Element *e = element_at(t, *items);
    if (e == nullptr)
        return PRO_TK_E_NOT_FOUND;
    *element = handle_of(*e);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProElemtreeElementRemove(ProElement tree, ProElempath path, ProElement *element)
{
    VYXHOST_CALL();
    Element *t = element_of(tree);
    const auto *items = path_of(path);
    if (t == nullptr || items == nullptr || items->empty() || !caller_owns(t))
        return PRO_TK_BAD_INPUTS;
    Element *e = element_at(t, *items);
    if (e == nullptr)
        return PRO_TK_E_NOT_FOUND;
    auto &siblings = e->parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == e) {
            std::unique_ptr<Element> taken = std::move(*it);
            siblings.erase(it);
            taken->parent = nullptr;
            reg().caller_roots[e] = std::move(taken);
            break;
        }
    if (element != nullptr)
        *element = handle_of(*e);
    return PRO_TK_NO_ERROR;
}
