#pragma once

// Element trees, element paths and values of the stand-in host, and the features made from
// them.

#include "section.h"
#include "selection.h"

namespace vyx::host {

struct Element;

struct Value {
    std::uintptr_t handle = 0;
    ProValueDataType type = PRO_VALUE_TYPE_NONE;
    int i = 0;
    double d = 0;
    void *p = nullptr;
    std::shared_ptr<Section> section;   // a pointer value that names a section keeps it
    std::string s;
    std::u16string w;
    ProModelitem item{};                // a selection value: the item and its point
    Vec3 point{};
    ProSelection sel_handle = nullptr;  // the selection handed out by ProValueDataGet
    char *s_out = nullptr;              // the strings handed out stay valid while the value lives
    char16_t *w_out = nullptr;
    Element *owner = nullptr;           // the element that holds it, or none
    bool host_kept = false;             // a value the host keeps (of a feature's tree)

    Value();
    ~Value();
    Value(const Value &) = delete;
    Value &operator=(const Value &) = delete;
    std::unique_ptr<Value> clone() const;
};

struct Element {
    std::uintptr_t handle = 0;
    int id = 0;
    std::unique_ptr<Value> value;
    std::vector<std::unique_ptr<Element>> children;
    Element *parent = nullptr;

    Element();
    ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;
    // A deep copy with new handles.
    std::unique_ptr<Element> clone() const;
    Element *child(int id) const;
};

// The definition a feature was made from; the host keeps it.
struct Elemtree {
    std::unique_ptr<Element> root;
};

Element *element_of(ProElement handle);
Value *value_of(ProValue handle);
ProElement handle_of(const Element &e);
ProValue handle_of(const Value &v);
// A new element owned by the caller (the add-in), known by its handle.
Element *new_caller_element(int id);
// Hands a tree the host made (a copy of a feature's) to the caller.
Element *adopt_caller_tree(std::unique_ptr<Element> root);
// The items of a path, or nullptr for a stale handle.
const std::vector<ProElempathItem> *path_items(ProElempath handle);
// The element is in a tree of the caller's (not one the host keeps).
bool caller_owned(Element *element);
// Finds the element at a path of (type, id or index) items below root.
Element *element_at(Element *root, const std::vector<ProElempathItem> &path);

// The element ids of a text feature's tree (a sketched datum curve).
enum : int {
    ELEM_FEATURE_TYPE = 387,
    ELEM_FORM = 511,
    ELEM_STD_SECTION = 447,
    ELEM_SETUP = 724,
    ELEM_SETUP_KIND = 725,
    ELEM_SKETCH_SETUP = 448,
    ELEM_SKETCH_PLANE = 451,
    ELEM_VIEW_DIR = 452,
    ELEM_ORIENT = 454,
    ELEM_ORIENT_REF = 455,
    ELEM_SECTION = 458
};

struct TreeCheck {
    std::vector<std::pair<int, std::string>> faults;   // element id, what is wrong
    int plane = 0, view_dir = 1, orient = 1, reference = 0;
    std::shared_ptr<Section> section;                   // element 458's section, if any
};
// Checks a tree against the element tree of a sketched datum curve.
TreeCheck check_curve_tree(const Element &root, Model &model, bool need_section);

std::string describe_value(const Value &v);   // "int 949", "selection surface 3", ...

}  // namespace vyx::host
