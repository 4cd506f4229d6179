#pragma once

// Sketch sections of the stand-in host: the 2-D frame, entities with stable ids, projections
// of reference planes, dimensions and the honest solver; the lists of entities and dimensions
// with their indexes by id.

#include "model.h"

#include <cstdint>

namespace vyx::host {

// One entity of a section. The record is what ProSectionEntityGet hands out; for splines and
// polylines its point array points into pts.
struct SecEntity {
    int id = 0;
    int projection_of = 0;          // the surface id of a projected reference, 0 for drawn entities
    union Rec {
        Pro2dEntdef base;
        Pro2dPointdef point;
        Pro2dLinedef line;
        Pro2dArcdef arc;
        Pro2dSplinedef spline;
        Pro2dPolylinedef poly;
    } rec{};
    std::vector<double> pts;        // x0 y0 x1 y1 ... of a spline or polyline
    int type() const { return rec.base.type; }
    int n_points() const { return static_cast<int>(pts.size() / 2); }
    void fix_pointers();            // lets the record's point array point into pts
};

struct SecRef {
    int entity = 0;
    int point = 0;                  // SECPNT_WHOLE, _START, _END, _CENTER
};

struct SecDimension {
    int id = 0;
    int type = 0;
    std::vector<SecRef> refs;
    double place[2] = {0, 0};
    bool measured = false;          // value holds the value measured at the last solve
    double value = 0;
};

// A map from ids to places (whole numbers to whole numbers) in one flat table, without an
// allocation for each entry: sections index every entity and every dimension by id.
class IdIndex {
public:
    // The place of key, or -1 when there is none.
    int find(int key) const;
    // Sets the place of key (adds it when it is not there).
    void set(int key, int value);
    // Adds key with value unless it is there; true when it was added.
    bool add(int key, int value);
    void erase(int key);
    void clear();

private:
    struct Entry {
        int key;
        int value;
        signed char state;   // 0 free, 1 used, -1 erased
    };
    int probe(int key) const;   // the entry of key, or -1
    void grow();
    std::vector<Entry> table_;
    size_t used_ = 0;           // entries in use or erased
    size_t live_ = 0;
};

// The entities of a section, in section order, each found by its id through an index. A
// removed entity leaves an empty slot (or none, at the end), and the next walk over the list
// closes the gaps in one pass: removing many entities, as a rebuild does, costs one pass, not
// one for each. Walks see the live entities only.
class SecEntityList {
public:
    using Slot = std::unique_ptr<SecEntity>;
    using iterator = std::vector<Slot>::iterator;
    using const_iterator = std::vector<Slot>::const_iterator;

    SecEntityList() = default;
    SecEntityList(const SecEntityList &) = delete;
    SecEntityList &operator=(const SecEntityList &) = delete;

    iterator begin() { compact(); return slots_.begin(); }
    iterator end() { compact(); return slots_.end(); }
    const_iterator begin() const { compact(); return slots_.begin(); }
    const_iterator end() const { compact(); return slots_.end(); }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    Slot &operator[](size_t i) { compact(); return slots_[i]; }
    const Slot &operator[](size_t i) const { compact(); return slots_[i]; }
    // Appends an entity (its id set); a later entity of the same id hides the earlier one.
    void push_back(Slot e);
    SecEntity *find(int id) const;
    int slot_of(int id) const;      // -1 when there is none
    // The entity of old_id gives way to the one of new_id, which takes its place and its id.
    void replace(int old_id, int new_id);
    void erase(int id);
    // Position in section order, -1 when there is none.
    int position(int id) const;

private:
    void compact() const;
    void drop_trailing() const;
    mutable std::vector<Slot> slots_;
    mutable IdIndex slot_of_;   // id -> slot
    mutable size_t holes_ = 0;
    size_t live_ = 0;
};

// The dimensions of a section, in creation order, each found by its id, and those of each
// entity through an index of the entities they refer to; removals leave gaps that the next
// walk closes, as in SecEntityList.
class SecDimensionList {
public:
    using iterator = std::vector<SecDimension>::iterator;
    using const_iterator = std::vector<SecDimension>::const_iterator;

    iterator begin() { compact(); return dims_.begin(); }
    iterator end() { compact(); return dims_.end(); }
    const_iterator begin() const { compact(); return dims_.begin(); }
    const_iterator end() const { compact(); return dims_.end(); }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    SecDimension &operator[](size_t i) { compact(); return dims_[i]; }
    const SecDimension &operator[](size_t i) const { compact(); return dims_[i]; }
    void push_back(const SecDimension &d);
    // Removes the dimension of id; false when there is none.
    bool erase(int id);
    // Removes every dimension that refers to entity id.
    void erase_of_entity(int id);
    // Every reference to entity from now refers to entity to.
    void move_references(int from, int to);

private:
    struct Link {
        int slot;   // a dimension that referred to the entity when the link was made
        int next;   // the entity's next link, -1 at the end
    };
    void compact() const;
    void index(int slot) const;      // the dimension at slot into both indexes
    void link(int entity, int slot) const;
    void kill(int slot);
    void drop_trailing();
    mutable std::vector<SecDimension> dims_;
    mutable std::vector<char> alive_;
    mutable IdIndex slot_of_;        // dimension id -> slot
    mutable IdIndex first_link_;     // entity id -> its first link
    mutable std::vector<Link> links_;
    mutable size_t holes_ = 0;
    size_t live_ = 0;
};

// The frame of a section: from the sketch plane, the view direction, the orientation and the
// orientation reference. matrix maps sketch coordinates (row vector x, y, 0, 1) to the model.
struct SecFrame {
    bool set = false;
    int plane = 0;                  // surface ids
    int view_dir = 1;
    int orient = PRO_SEC_ORIENT_DIR_UP;
    int reference = 0;
    double matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct Section {
    std::uintptr_t handle = 0;
    int feature_id = 0;             // the feature whose section it is, 0 for a loose copy
    SecFrame frame;
    double epsilon = 1e-6;
    SecEntityList entities;         // in section order
    SecDimensionList dims;          // in creation order
    int next_entity = 1;
    int next_dim = 1;
    bool solved = false;            // solved since its last change

    Section();
    ~Section();
    Section(const Section &) = delete;
    Section &operator=(const Section &) = delete;

    SecEntity *entity(int id);
    const SecEntity *entity(int id) const;
    int position(int id) const;     // -1 when there is none
};

// A new section, known to the host by its handle.
std::shared_ptr<Section> make_section();
// The section a handle stands for, or nothing for a stale or foreign handle.
std::shared_ptr<Section> section_of(ProSection handle);
std::shared_ptr<Section> section_of(const void *pointer);
ProSection handle_of(const Section &section);
// A copy with its own handle (entities, ids, dimensions, frame), owned by no feature.
std::shared_ptr<Section> copy_section(const Section &from);

// Sets the frame from two planes of the model; false, with the reason, when they do not make
// one (not planes, or not perpendicular).
bool set_frame(Section &section, Model &model, int plane, int view_dir, int orient, int reference,
               std::string &why);

// The faults the solver finds in a section, one message each (empty: none).
std::vector<std::string> section_faults(const Section &section);
// The value of a dimension measured from the geometry; false with the reason when it cannot be.
bool measure(const Section &section, const SecDimension &dim, double &value, std::string &why);
// A point of an entity (start, end, centre) in sketch coordinates.
bool entity_point(const SecEntity &e, int point_type, double out[2]);
// Point and derivatives of an entity at t in [0, 1].
bool entity_eval(const SecEntity &e, double t, double p[2], double d1[2], double d2[2]);

// The next ProSectionSolve fails with these messages (besides the faults it finds).
void inject_solve_errors(const std::vector<std::string> &messages);

const char *entity_kind(int type);   // "line", "arc", ...

}  // namespace vyx::host
