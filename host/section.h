#pragma once

// Sketch sections of the stand-in host: the 2-D frame, entities with stable ids, projections
// of reference planes, dimensions and the honest solver.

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
    std::vector<std::unique_ptr<SecEntity>> entities;   // in section order
    std::vector<SecDimension> dims;                     // in creation order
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
