// Sketch sections: the frame, entities and their stable ids, projections of reference planes,
// dimensions, and the solver. The solver does what a stand-in can do honestly: it refuses
// what cannot be solved (non-finite coordinates, degenerate entities, dimensions whose
// references are missing or do not fit) and measures every dimension from the geometry; it is
// no constraint solver.
//
// Every entity and dimension is found by its id through a flat index (IdIndex), and the
// dimensions of an entity through links from it (SecDimensionList), so that adding, getting,
// replacing and deleting cost the same in a section of any size, and a solve is one pass over
// the entities and one over the dimensions.

#include "section.h"

#include "selection.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace vyx::host {

namespace {

// Never destroyed: sections may outlive the statics of other files at exit.
std::map<std::uintptr_t, std::weak_ptr<Section>> &registry()
{
    static auto *sections = new std::map<std::uintptr_t, std::weak_ptr<Section>>;
    return *sections;
}

std::uintptr_t &next_handle()
{
    static std::uintptr_t next = 0x5ec0000;
    return next;
}

std::vector<std::string> &injected()
{
    static auto *messages = new std::vector<std::string>;
    return *messages;
}

struct Secerrors {
    std::vector<std::string> messages;
};

std::map<std::uintptr_t, Secerrors> &error_lists()
{
    static auto *lists = new std::map<std::uintptr_t, Secerrors>;
    return *lists;
}

std::uintptr_t &next_error_handle()
{
    static std::uintptr_t next = 0x5ee0000;
    return next;
}

const bool reset_registered = (on_reset([] {
                                   injected().clear();
                                   error_lists().clear();
                               }),
                               true);

const bool unload_registered = (on_unload([] {
                                    size_t n = error_lists().size();
                                    error_lists().clear();
                                    return n == 0 ? std::string() : std::to_string(n) + " solver error list(s)";
                                }),
                                true);

const int max_points = 1000000;   // of one spline or polyline

using V3 = std::array<double, 3>;

V3 cross(const V3 &a, const V3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot3(const V3 &a, const V3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

V3 scaled(const V3 &a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

V3 minus(const V3 &a, const V3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

V3 plus(const V3 &a, const V3 &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// The outward normal of a plane: its own normal, turned when the material lies on that side.
V3 outward(const Surface &s)
{
    return s.orient == PRO_SURF_ORIENT_IN ? scaled(s.e3, -1) : s.e3;
}

std::string num(double v)
{
    std::ostringstream os;
    os.precision(6);
    os << v;
    return os.str();
}

std::string section_label(const Section &s)
{
    return s.feature_id != 0 ? "section of feature " + std::to_string(s.feature_id) : "section";
}

// Sketch coordinates of a model point on the section's plane.
void to_sketch(const SecFrame &f, const V3 &p, double out[2])
{
    V3 d{p[0] - f.matrix[3][0], p[1] - f.matrix[3][1], p[2] - f.matrix[3][2]};
    out[0] = d[0] * f.matrix[0][0] + d[1] * f.matrix[0][1] + d[2] * f.matrix[0][2];
    out[1] = d[0] * f.matrix[1][0] + d[1] * f.matrix[1][1] + d[2] * f.matrix[1][2];
}

// Catmull-Rom segment k (from point k to point k + 1) of a curve through the points.
void spline_eval(const std::vector<double> &pts, double t, double p[2], double d1[2], double d2[2])
{
    const int n = static_cast<int>(pts.size() / 2);
    const int segs = n - 1;
    double u = t * segs;
    int k = static_cast<int>(std::floor(u));
    if (k >= segs)
        k = segs - 1;
    if (k < 0)
        k = 0;
    double s = u - k;
    auto P = [&](int i, int c) {
        if (i < 0)
            i = 0;
        if (i >= n)
            i = n - 1;
        return pts[2 * i + c];
    };
    for (int c = 0; c < 2; ++c) {
        double p0 = P(k - 1, c), p1 = P(k, c), p2 = P(k + 1, c), p3 = P(k + 2, c);
        double m1 = 0.5 * (p2 - p0), m2 = 0.5 * (p3 - p1);
        double s2 = s * s, s3 = s2 * s;
        double h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        p[c] = h00 * p1 + h10 * m1 + h01 * p2 + h11 * m2;
        double dh00 = 6 * s2 - 6 * s, dh10 = 3 * s2 - 4 * s + 1, dh01 = -6 * s2 + 6 * s, dh11 = 3 * s2 - 2 * s;
        d1[c] = (dh00 * p1 + dh10 * m1 + dh01 * p2 + dh11 * m2) * segs;
        double ddh00 = 12 * s - 6, ddh10 = 6 * s - 4, ddh01 = -12 * s + 6, ddh11 = 6 * s - 2;
        d2[c] = (ddh00 * p1 + ddh10 * m1 + ddh01 * p2 + ddh11 * m2) * segs * segs;
    }
}

double arc_sweep(const Pro2dArcdef &a)
{
    double sweep = a.end_angle - a.start_angle;
    const double turn = 2 * M_PI;
    if (sweep <= 0)
        sweep += turn * std::ceil((-sweep + 1e-12) / turn);
    return sweep;
}

// The points of a spline or polyline into the entity's own array.
ProError copy_points(int n, const Pro2dPnt *points, SecEntity &out)
{
    if (n < 0 || n > max_points || (n > 0 && points == nullptr))
        return PRO_TK_BAD_INPUTS;
    out.pts.assign(2 * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        out.pts[2 * static_cast<size_t>(i)] = points[i][0];
        out.pts[2 * static_cast<size_t>(i) + 1] = points[i][1];
    }
    out.fix_pointers();
    return PRO_TK_NO_ERROR;
}

ProError copy_entity(const Pro2dEntdef *in, SecEntity &out)
{
    switch (in->type) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        std::memcpy(&out.rec.point, in, sizeof(Pro2dPointdef));
        return PRO_TK_NO_ERROR;
    case PRO_2D_LINE:
        std::memcpy(&out.rec.line, in, sizeof(Pro2dLinedef));
        return PRO_TK_NO_ERROR;
    case PRO_2D_ARC:
        std::memcpy(&out.rec.arc, in, sizeof(Pro2dArcdef));
        return PRO_TK_NO_ERROR;
    case PRO_2D_SPLINE:
        out.rec.spline = *reinterpret_cast<const Pro2dSplinedef *>(in);
        return copy_points(out.rec.spline.n_points, out.rec.spline.point_arr, out);
    case PRO_2D_POLYLINE:
        out.rec.poly = *reinterpret_cast<const Pro2dPolylinedef *>(in);
        return copy_points(out.rec.poly.n_points, out.rec.poly.point_arr, out);
    default:
        return PRO_TK_INVALID_TYPE;
    }
}

// The faults of one entity.
void entity_faults(const Section &sec, const SecEntity &e, std::vector<std::string> &out)
{
    // The name of the entity, made only for a message (the solver looks at every entity).
    auto who = [&e] { return "entity " + std::to_string(e.id) + " (" + entity_kind(e.type()) + ")"; };
    auto all_finite = [](std::initializer_list<double> vs) {
        for (double v : vs)
            if (!std::isfinite(v))
                return false;
        return true;
    };
    switch (e.type()) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        if (!all_finite({e.rec.point.pnt[0], e.rec.point.pnt[1]}))
            out.push_back(who() + ": a coordinate is not finite");
        break;
    case PRO_2D_LINE: {
        const auto &l = e.rec.line;
        if (!all_finite({l.end1[0], l.end1[1], l.end2[0], l.end2[1]}))
            out.push_back(who() + ": a coordinate is not finite");
        else if (std::hypot(l.end2[0] - l.end1[0], l.end2[1] - l.end1[1]) < sec.epsilon)
            out.push_back(who() + ": a line of zero length");
        break;
    }
    case PRO_2D_ARC: {
        const auto &a = e.rec.arc;
        if (!all_finite({a.center[0], a.center[1], a.start_angle, a.end_angle, a.radius}))
            out.push_back(who() + ": a coordinate is not finite");
        else if (a.radius <= 0)
            out.push_back(who() + ": an arc of radius " + num(a.radius));
        break;
    }
    case PRO_2D_SPLINE:
    case PRO_2D_POLYLINE: {
        bool ok = true;
        for (double v : e.pts)
            ok = ok && std::isfinite(v);
        if (e.type() == PRO_2D_SPLINE)
            ok = ok && all_finite({e.rec.spline.start_tang_angle, e.rec.spline.end_tang_angle});
        if (!ok)
            out.push_back(who() + ": a coordinate is not finite");
        else if (e.n_points() < 2)
            out.push_back(who() + ": " + std::to_string(e.n_points()) + " point(s), fewer than two");
        break;
    }
    default:
        out.push_back(who() + ": an entity of type " + std::to_string(e.type()));
    }
}

bool is_line(const SecEntity *e)
{
    return e != nullptr && e->type() == PRO_2D_LINE;
}

// Distance of a point from the line through a line entity.
double line_point_distance(const Pro2dLinedef &l, const double p[2])
{
    double dx = l.end2[0] - l.end1[0], dy = l.end2[1] - l.end1[1];
    double len = std::hypot(dx, dy);
    return std::fabs((p[0] - l.end1[0]) * dy - (p[1] - l.end1[1]) * dx) / len;
}

}  // namespace

// ---- Entities and sections ----------------------------------------------------------------

const char *entity_kind(int type)
{
    switch (type) {
    case PRO_2D_POINT:
        return "point";
    case PRO_2D_LINE:
        return "line";
    case PRO_2D_CIRCLE:
        return "circle";
    case PRO_2D_ARC:
        return "arc";
    case PRO_2D_TEXT:
        return "text";
    case PRO_2D_COORD_POINT:
        return "coordinate point";
    case PRO_2D_POLYLINE:
        return "polyline";
    case PRO_2D_SPLINE:
        return "spline";
    default:
        return "unknown";
    }
}

void SecEntity::fix_pointers()
{
    if (type() == PRO_2D_SPLINE) {
        rec.spline.n_points = n_points();
        rec.spline.point_arr = pts.empty() ? nullptr : reinterpret_cast<Pro2dPnt *>(pts.data());
    } else if (type() == PRO_2D_POLYLINE) {
        rec.poly.n_points = n_points();
        rec.poly.point_arr = pts.empty() ? nullptr : reinterpret_cast<Pro2dPnt *>(pts.data());
    }
}

// ---- Indexes of entities and dimensions ------------------------------------------------------

namespace {

size_t id_hash(int key)
{
    uint64_t x = static_cast<uint32_t>(key) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(x ^ (x >> 29));
}

}  // namespace

int IdIndex::probe(int key) const
{
    if (table_.empty())
        return -1;
    const size_t mask = table_.size() - 1;
    for (size_t i = id_hash(key) & mask;; i = (i + 1) & mask) {
        const Entry &e = table_[i];
        if (e.state == 0)
            return -1;
        if (e.state == 1 && e.key == key)
            return static_cast<int>(i);
    }
}

int IdIndex::find(int key) const
{
    int at = probe(key);
    return at < 0 ? -1 : table_[static_cast<size_t>(at)].value;
}

void IdIndex::grow()
{
    // At most half the table is taken (erased entries count): lookups stay short.
    if (2 * (used_ + 1) <= table_.size())
        return;
    std::vector<Entry> old;
    old.swap(table_);
    size_t n = 16;
    while (n < 4 * (live_ + 1))
        n *= 2;
    table_.assign(n, Entry{0, 0, 0});
    used_ = live_ = 0;
    for (const Entry &e : old)
        if (e.state == 1)
            add(e.key, e.value);
}

bool IdIndex::add(int key, int value)
{
    if (probe(key) >= 0)
        return false;
    grow();
    const size_t mask = table_.size() - 1;
    size_t i = id_hash(key) & mask;
    while (table_[i].state == 1)
        i = (i + 1) & mask;
    if (table_[i].state == 0)
        ++used_;
    table_[i] = Entry{key, value, 1};
    ++live_;
    return true;
}

void IdIndex::set(int key, int value)
{
    int at = probe(key);
    if (at >= 0)
        table_[static_cast<size_t>(at)].value = value;
    else
        add(key, value);
}

void IdIndex::erase(int key)
{
    int at = probe(key);
    if (at < 0)
        return;
    table_[static_cast<size_t>(at)].state = -1;
    --live_;
}

void IdIndex::clear()
{
    table_.clear();
    used_ = live_ = 0;
}

void SecEntityList::push_back(Slot e)
{
    const int slot = static_cast<int>(slots_.size());
    slot_of_.add(e->id, slot);
    slots_.push_back(std::move(e));
    ++live_;
}

int SecEntityList::slot_of(int id) const
{
    return slot_of_.find(id);
}

SecEntity *SecEntityList::find(int id) const
{
    int slot = slot_of_.find(id);
    return slot < 0 ? nullptr : slots_[static_cast<size_t>(slot)].get();
}

int SecEntityList::position(int id) const
{
    compact();
    return slot_of_.find(id);
}

void SecEntityList::replace(int old_id, int new_id)
{
    const int at_old = slot_of_.find(old_id), at_new = slot_of_.find(new_id);
    if (at_old < 0 || at_new < 0 || at_old == at_new)
        return;
    Slot moved = std::move(slots_[static_cast<size_t>(at_new)]);
    moved->id = old_id;
    slots_[static_cast<size_t>(at_old)] = std::move(moved);
    slot_of_.erase(new_id);
    ++holes_;
    --live_;
    drop_trailing();
}

void SecEntityList::erase(int id)
{
    const int at = slot_of_.find(id);
    if (at < 0)
        return;
    slots_[static_cast<size_t>(at)].reset();
    slot_of_.erase(id);
    ++holes_;
    --live_;
    drop_trailing();
}

void SecEntityList::drop_trailing() const
{
    while (holes_ > 0 && !slots_.empty() && !slots_.back()) {
        slots_.pop_back();
        --holes_;
    }
}

void SecEntityList::compact() const
{
    if (holes_ == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i])
            continue;
        if (kept != i) {
            slots_[kept] = std::move(slots_[i]);
            slot_of_.set(slots_[kept]->id, static_cast<int>(kept));
        }
        ++kept;
    }
    slots_.resize(kept);
    holes_ = 0;
}

void SecDimensionList::link(int entity, int slot) const
{
    int head = first_link_.find(entity);
    if (head >= 0 && links_[static_cast<size_t>(head)].slot == slot)
        return;   // both references of one dimension to one entity: one link
    links_.push_back({slot, head});
    first_link_.set(entity, static_cast<int>(links_.size() - 1));
}

void SecDimensionList::index(int slot) const
{
    const SecDimension &d = dims_[static_cast<size_t>(slot)];
    slot_of_.add(d.id, slot);
    for (const SecRef &r : d.refs)
        link(r.entity, slot);
}

void SecDimensionList::push_back(const SecDimension &d)
{
    dims_.push_back(d);
    alive_.push_back(1);
    index(static_cast<int>(dims_.size() - 1));
    ++live_;
}

void SecDimensionList::kill(int slot)
{
    alive_[static_cast<size_t>(slot)] = 0;
    slot_of_.erase(dims_[static_cast<size_t>(slot)].id);
    ++holes_;
    --live_;
}

void SecDimensionList::drop_trailing()
{
    // A slot given up at the end may be taken by a later dimension: links to it are checked
    // against the dimension's references wherever they are followed.
    while (holes_ > 0 && !dims_.empty() && !alive_.back()) {
        dims_.pop_back();
        alive_.pop_back();
        --holes_;
    }
}

bool SecDimensionList::erase(int id)
{
    const int slot = slot_of_.find(id);
    if (slot < 0)
        return false;
    kill(slot);
    drop_trailing();
    return true;
}

namespace {

bool refers_to(const SecDimension &d, int entity)
{
    for (const SecRef &r : d.refs)
        if (r.entity == entity)
            return true;
    return false;
}

}  // namespace

void SecDimensionList::erase_of_entity(int id)
{
    for (int l = first_link_.find(id); l >= 0; l = links_[static_cast<size_t>(l)].next) {
        const size_t slot = static_cast<size_t>(links_[static_cast<size_t>(l)].slot);
        if (slot < dims_.size() && alive_[slot] && refers_to(dims_[slot], id))
            kill(static_cast<int>(slot));
    }
    first_link_.erase(id);
    drop_trailing();
}

void SecDimensionList::move_references(int from, int to)
{
    if (from == to)
        return;
    std::vector<int> moved;
    for (int l = first_link_.find(from); l >= 0; l = links_[static_cast<size_t>(l)].next) {
        const size_t slot = static_cast<size_t>(links_[static_cast<size_t>(l)].slot);
        if (slot >= dims_.size() || !alive_[slot])
            continue;
        bool any = false;
        for (SecRef &r : dims_[slot].refs)
            if (r.entity == from) {
                r.entity = to;
                any = true;
            }
        if (any)
            moved.push_back(static_cast<int>(slot));
    }
    first_link_.erase(from);
    for (int slot : moved)
        link(to, slot);
}

void SecDimensionList::compact() const
{
    if (holes_ == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < dims_.size(); ++i) {
        if (!alive_[i])
            continue;
        if (kept != i)
            dims_[kept] = std::move(dims_[i]);
        ++kept;
    }
    dims_.resize(kept);
    alive_.assign(kept, 1);
    slot_of_.clear();
    first_link_.clear();
    links_.clear();
    for (size_t i = 0; i < kept; ++i)
        index(static_cast<int>(i));
    holes_ = 0;
}

Section::Section() = default;

Section::~Section()
{
    if (handle != 0)
        registry().erase(handle);
}

SecEntity *Section::entity(int id)
{
    return entities.find(id);
}

const SecEntity *Section::entity(int id) const
{
    return entities.find(id);
}

int Section::position(int id) const
{
    return entities.position(id);
}

std::shared_ptr<Section> make_section()
{
    auto s = std::make_shared<Section>();
    s->handle = next_handle();
    next_handle() += 16;
    registry()[s->handle] = s;
    return s;
}

std::shared_ptr<Section> section_of(ProSection handle)
{
    return section_of(static_cast<const void *>(handle));
}

std::shared_ptr<Section> section_of(const void *pointer)
{
    auto it = registry().find(reinterpret_cast<std::uintptr_t>(pointer));
    return it == registry().end() ? nullptr : it->second.lock();
}

ProSection handle_of(const Section &section)
{
    return reinterpret_cast<ProSection>(section.handle);
}

std::shared_ptr<Section> copy_section(const Section &from)
{
    auto s = make_section();
    s->frame = from.frame;
    s->epsilon = from.epsilon;
    for (auto &e : from.entities) {
        auto c = std::make_unique<SecEntity>(*e);
        c->fix_pointers();
        s->entities.push_back(std::move(c));
    }
    s->dims = from.dims;
    s->next_entity = from.next_entity;
    s->next_dim = from.next_dim;
    s->solved = from.solved;
    return s;
}

bool set_frame(Section &section, Model &model, int plane, int view_dir, int orient, int reference, std::string &why)
{
    Surface *p = model.surface(plane);
    Surface *r = model.surface(reference);
    if (p == nullptr || p->type != PRO_SRF_PLANE) {
        why = "the sketch plane is no plane of the model";
        return false;
    }
    if (r == nullptr || r->type != PRO_SRF_PLANE) {
        why = "the orientation reference is no plane of the model";
        return false;
    }
    if (view_dir != 1 && view_dir != -1) {
        why = "the view direction is neither 1 nor -1";
        return false;
    }
    if (orient < PRO_SEC_ORIENT_DIR_UP || orient > PRO_SEC_ORIENT_DIR_RIGHT) {
        why = "the orientation is not 1 to 4";
        return false;
    }
    V3 z = scaled(outward(*p), view_dir);
    V3 n = outward(*r);
    if (std::fabs(dot3(z, n)) >= 1e-6) {
        why = "the orientation reference is not perpendicular to the sketch plane";
        return false;
    }
    V3 x, y;
    switch (orient) {
    case PRO_SEC_ORIENT_DIR_UP:
        y = n;
        x = cross(y, z);
        break;
    case PRO_SEC_ORIENT_DIR_DOWN:
        y = scaled(n, -1);
        x = cross(y, z);
        break;
    case PRO_SEC_ORIENT_DIR_RIGHT:
        x = n;
        y = cross(z, x);
        break;
    default:
        x = scaled(n, -1);
        y = cross(z, x);
        break;
    }
    SecFrame f;
    f.set = true;
    f.plane = plane;
    f.view_dir = view_dir;
    f.orient = orient;
    f.reference = reference;
    for (int k = 0; k < 3; ++k) {
        f.matrix[0][k] = x[k];
        f.matrix[1][k] = y[k];
        f.matrix[2][k] = z[k];
        f.matrix[3][k] = p->origin[k];
    }
    f.matrix[0][3] = f.matrix[1][3] = f.matrix[2][3] = 0;
    f.matrix[3][3] = 1;
    section.frame = f;
    return true;
}

bool entity_point(const SecEntity &e, int point_type, double out[2])
{
    switch (e.type()) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        if (point_type != SECPNT_CENTER && point_type != SECPNT_WHOLE)
            return false;
        out[0] = e.rec.point.pnt[0];
        out[1] = e.rec.point.pnt[1];
        return true;
    case PRO_2D_LINE:
        if (point_type == SECPNT_START) {
            out[0] = e.rec.line.end1[0];
            out[1] = e.rec.line.end1[1];
            return true;
        }
        if (point_type == SECPNT_END) {
            out[0] = e.rec.line.end2[0];
            out[1] = e.rec.line.end2[1];
            return true;
        }
        return false;
    case PRO_2D_ARC: {
        const auto &a = e.rec.arc;
        if (point_type == SECPNT_CENTER) {
            out[0] = a.center[0];
            out[1] = a.center[1];
            return true;
        }
        if (point_type == SECPNT_START || point_type == SECPNT_END) {
            double ang = point_type == SECPNT_START ? a.start_angle : a.end_angle;
            out[0] = a.center[0] + a.radius * std::cos(ang);
            out[1] = a.center[1] + a.radius * std::sin(ang);
            return true;
        }
        return false;
    }
    case PRO_2D_SPLINE:
    case PRO_2D_POLYLINE:
        if (e.n_points() < 1 || (point_type != SECPNT_START && point_type != SECPNT_END))
            return false;
        {
            size_t i = point_type == SECPNT_START ? 0 : e.pts.size() - 2;
            out[0] = e.pts[i];
            out[1] = e.pts[i + 1];
        }
        return true;
    default:
        return false;
    }
}

bool entity_eval(const SecEntity &e, double t, double p[2], double d1[2], double d2[2])
{
    d1[0] = d1[1] = d2[0] = d2[1] = 0;
    switch (e.type()) {
    case PRO_2D_POINT:
    case PRO_2D_COORD_POINT:
        p[0] = e.rec.point.pnt[0];
        p[1] = e.rec.point.pnt[1];
        return true;
    case PRO_2D_LINE: {
        const auto &l = e.rec.line;
        for (int c = 0; c < 2; ++c) {
            d1[c] = l.end2[c] - l.end1[c];
            p[c] = l.end1[c] + t * d1[c];
        }
        return true;
    }
    case PRO_2D_ARC: {
        const auto &a = e.rec.arc;
        double sweep = arc_sweep(a);
        double ang = a.start_angle + t * sweep;
        p[0] = a.center[0] + a.radius * std::cos(ang);
        p[1] = a.center[1] + a.radius * std::sin(ang);
        d1[0] = -a.radius * sweep * std::sin(ang);
        d1[1] = a.radius * sweep * std::cos(ang);
        d2[0] = -a.radius * sweep * sweep * std::cos(ang);
        d2[1] = -a.radius * sweep * sweep * std::sin(ang);
        return true;
    }
    case PRO_2D_SPLINE:
    case PRO_2D_POLYLINE:
        if (e.n_points() < 1)
            return false;
        if (e.n_points() == 1) {
            p[0] = e.pts[0];
            p[1] = e.pts[1];
            return true;
        }
        if (e.type() == PRO_2D_SPLINE) {
            spline_eval(e.pts, t, p, d1, d2);
        } else {
            const int segs = e.n_points() - 1;
            double u = t * segs;
            int k = std::min(segs - 1, std::max(0, static_cast<int>(std::floor(u))));
            double s = u - k;
            for (int c = 0; c < 2; ++c) {
                d1[c] = (e.pts[2 * (k + 1) + c] - e.pts[2 * k + c]) * segs;
                p[c] = e.pts[2 * k + c] + s * (e.pts[2 * (k + 1) + c] - e.pts[2 * k + c]);
            }
        }
        return true;
    default:
        return false;
    }
}

bool measure(const Section &sec, const SecDimension &dim, double &value, std::string &why)
{
    // A dimension has one or two references (a longer list is measured all the same, and
    // refused by its type below); the solver measures every dimension, so no list is made for
    // the usual ones.
    const SecEntity *few[2] = {nullptr, nullptr};
    std::vector<const SecEntity *> many;
    if (dim.refs.size() > 2)
        many.resize(dim.refs.size());
    const SecEntity **ents = dim.refs.size() > 2 ? many.data() : few;
    for (size_t k = 0; k < dim.refs.size(); ++k) {
        const SecEntity *e = sec.entity(dim.refs[k].entity);
        if (e == nullptr) {
            why = "entity " + std::to_string(dim.refs[k].entity) + " does not exist";
            return false;
        }
        ents[k] = e;
    }
    auto point_of = [&](size_t k, double out[2]) {
        if (!entity_point(*ents[k], dim.refs[k].point, out)) {
            why = "entity " + std::to_string(ents[k]->id) + " (" + entity_kind(ents[k]->type()) + ") has no point of type " +
                  std::to_string(dim.refs[k].point);
            return false;
        }
        return true;
    };
    auto whole_line = [&](size_t k) {
        return dim.refs[k].point == SECPNT_WHOLE && is_line(ents[k]);
    };
    const size_t n = dim.refs.size();
    switch (dim.type) {
    case PRO_TK_DIM_LINE:
        if (n != 1 || !whole_line(0)) {
            why = "a length dimension needs one whole line";
            return false;
        }
        value = std::hypot(ents[0]->rec.line.end2[0] - ents[0]->rec.line.end1[0],
                           ents[0]->rec.line.end2[1] - ents[0]->rec.line.end1[1]);
        return true;
    case PRO_TK_DIM_LINE_POINT: {
        if (n != 2) {
            why = "a line-to-point dimension needs two references";
            return false;
        }
        size_t li = whole_line(0) ? 0 : whole_line(1) ? 1 : 2;
        if (li == 2) {
            why = "a line-to-point dimension needs a whole line";
            return false;
        }
        double p[2];
        if (!point_of(1 - li, p))
            return false;
        const auto &l = ents[li]->rec.line;
        if (std::hypot(l.end2[0] - l.end1[0], l.end2[1] - l.end1[1]) < sec.epsilon) {
            why = "its line has zero length";
            return false;
        }
        value = line_point_distance(l, p);
        return true;
    }
    case PRO_TK_DIM_LINE_LINE: {
        if (n != 2 || !whole_line(0) || !whole_line(1)) {
            why = "a line-to-line dimension needs two whole lines";
            return false;
        }
        const auto &a = ents[0]->rec.line, &b = ents[1]->rec.line;
        double ax = a.end2[0] - a.end1[0], ay = a.end2[1] - a.end1[1];
        double bx = b.end2[0] - b.end1[0], by = b.end2[1] - b.end1[1];
        double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
        if (la < sec.epsilon || lb < sec.epsilon) {
            why = "a line has zero length";
            return false;
        }
        if (std::fabs(ax * by - ay * bx) / (la * lb) > 1e-9) {
            why = "the two lines are not parallel";
            return false;
        }
        value = line_point_distance(a, b.end1);
        return true;
    }
    case PRO_TK_DIM_PNT_PNT:
    case PRO_TK_DIM_PNT_PNT_HORIZ:
    case PRO_TK_DIM_PNT_PNT_VERT: {
        if (n != 2) {
            why = "a point-to-point dimension needs two references";
            return false;
        }
        double p[2], q[2];
        if (!point_of(0, p) || !point_of(1, q))
            return false;
        value = dim.type == PRO_TK_DIM_PNT_PNT_HORIZ ? std::fabs(q[0] - p[0])
                : dim.type == PRO_TK_DIM_PNT_PNT_VERT ? std::fabs(q[1] - p[1])
                                                      : std::hypot(q[0] - p[0], q[1] - p[1]);
        return true;
    }
    case PRO_TK_DIM_RAD:
    case PRO_TK_DIM_DIA:
        if (n != 1 || ents[0]->type() != PRO_2D_ARC || dim.refs[0].point != SECPNT_WHOLE) {
            why = "a radius or diameter dimension needs one whole arc";
            return false;
        }
        value = ents[0]->rec.arc.radius * (dim.type == PRO_TK_DIM_DIA ? 2 : 1);
        return true;
    default:
        why = "a dimension of type " + std::to_string(dim.type);
        return false;
    }
}

std::vector<std::string> section_faults(const Section &sec)
{
    std::vector<std::string> out;
    for (const auto &e : sec.entities)
        entity_faults(sec, *e, out);
    for (const auto &d : sec.dims) {
        double v = 0;
        std::string why;
        if (!measure(sec, d, v, why))
            out.push_back("dimension " + std::to_string(d.id) + ": " + why);
        else if (!std::isfinite(v))
            out.push_back("dimension " + std::to_string(d.id) + ": its value is not finite");
    }
    return out;
}

void inject_solve_errors(const std::vector<std::string> &messages)
{
    injected() = messages;
}

}  // namespace vyx::host

using namespace vyx::host;

namespace {

// The section of a handle, or nullptr; a section whose feature was deleted is still a section.
Section *sec_of(ProSection handle)
{
    std::shared_ptr<Section> s = section_of(handle);
    return s.get();   // kept alive by its owner for the length of the call
}

void changed(Section &s)
{
    s.solved = false;
}

// The ids of a section's entities or dimensions (id_of picks the id of one), in their order,
// as an array the caller frees.
template <typename Items, typename IdOf>
ProError ids_array(ProSection section, Items Section::*items, IdOf id_of, ProIntlist *out, int *n)
{
    Section *s = sec_of(section);
    if (s == nullptr || out == nullptr || n == nullptr)
        return PRO_TK_BAD_INPUTS;
    ProArray a = host_array_new(sizeof(int), false);
    if (a == nullptr)
        return PRO_TK_OUT_OF_MEMORY;
    for (auto &item : s->*items) {
        int id = id_of(item);
        host_array_push(&a, &id);
    }
    *out = static_cast<int *>(a);
    *n = static_cast<int>((s->*items).size());
    return PRO_TK_NO_ERROR;
}

Secerrors *errors_of(ProWSecerror handle)
{
    auto it = error_lists().find(reinterpret_cast<std::uintptr_t>(handle));
    return it == error_lists().end() ? nullptr : &it->second;
}

}  // namespace

extern "C" ProError ProSectionEntityAdd(ProSection section, Pro2dEntdef *entity, int *ent_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || entity == nullptr || ent_id == nullptr)
        return PRO_TK_BAD_INPUTS;
    auto e = std::make_unique<SecEntity>();
    ProError st = copy_entity(entity, *e);
    if (st != PRO_TK_NO_ERROR)
        return st;
    e->id = s->next_entity++;
    if (e->type() != PRO_2D_SPLINE && e->type() != PRO_2D_POLYLINE)
        e->rec.base.id = e->id;
    *ent_id = e->id;
    s->entities.push_back(std::move(e));
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityGet(ProSection section, int ent_id, Pro2dEntdef **entity)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || entity == nullptr)
        return PRO_TK_BAD_INPUTS;
    SecEntity *e = s->entity(ent_id);
    if (e == nullptr)
        return PRO_TK_E_NOT_FOUND;
    e->fix_pointers();
    *entity = &e->rec.base;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityIdsGet(ProSection section, ProIntlist *ids, int *n_ids)
{
    VYXHOST_CALL();
    return ids_array(section, &Section::entities, [](const std::unique_ptr<SecEntity> &e) { return e->id; }, ids, n_ids);
}

extern "C" ProError ProSectionEntityReplace(ProSection section, int old_id, int new_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || old_id == new_id)
        return PRO_TK_BAD_INPUTS;
    if (s->entities.slot_of(old_id) < 0 || s->entities.slot_of(new_id) < 0)
        return PRO_TK_E_NOT_FOUND;
    // The old entity goes with the dimensions made on it; the new one takes its place and id,
    // and the dimensions made on the new one follow it.
    s->dims.erase_of_entity(old_id);
    s->dims.move_references(new_id, old_id);
    s->entities.replace(old_id, new_id);
    SecEntity *moved = s->entities.find(old_id);
    if (moved->type() != PRO_2D_SPLINE && moved->type() != PRO_2D_POLYLINE)
        moved->rec.base.id = old_id;
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityDelete(ProSection section, int ent_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (s->entities.slot_of(ent_id) < 0)
        return PRO_TK_E_NOT_FOUND;
    s->dims.erase_of_entity(ent_id);
    s->entities.erase(ent_id);
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityEval(ProSection section, int ent_id, double t, Pro3dPnt point, Pro3dPnt der1,
                                         Pro3dPnt der2)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || !std::isfinite(t) || t < 0 || t > 1)
        return PRO_TK_BAD_INPUTS;
    const SecEntity *e = s->entity(ent_id);
    if (e == nullptr)
        return PRO_TK_E_NOT_FOUND;
    double p[2], d1[2], d2[2];
    if (!entity_eval(*e, t, p, d1, d2))
        return PRO_TK_BAD_CONTEXT;
    if (point != nullptr) {
        point[0] = p[0];
        point[1] = p[1];
        point[2] = 0;
    }
    if (der1 != nullptr) {
        der1[0] = d1[0];
        der1[1] = d1[1];
        der1[2] = 0;
    }
    if (der2 != nullptr) {
        der2[0] = d2[0];
        der2[1] = d2[1];
        der2[2] = 0;
    }
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityFromProjection(ProSection section, ProSelection reference, int *ent_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    Selection *sel = selection_of(reference);
    if (s == nullptr || sel == nullptr || ent_id == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!s->frame.set)
        return PRO_TK_BAD_CONTEXT;
    Model *m = model_from_handle(sel->item.owner);
    if (m == nullptr || sel->item.type != PRO_SURFACE)
        return PRO_TK_BAD_INPUTS;
    Surface *r = m->surface(sel->item.id);
    if (r == nullptr)
        return PRO_TK_E_NOT_FOUND;
    if (r->type != PRO_SRF_PLANE)
        return PRO_TK_INVALID_TYPE;
    // A reference projected before gives its projection again.
    for (auto &e : s->entities)
        if (e->projection_of == r->id) {
            *ent_id = e->id;
            return PRO_TK_NO_ERROR;
        }
    const SecFrame &f = s->frame;
    V3 z{f.matrix[2][0], f.matrix[2][1], f.matrix[2][2]};
    V3 o{f.matrix[3][0], f.matrix[3][1], f.matrix[3][2]};
    if (std::fabs(dot3(z, r->e3)) >= 1e-6) {
        transcript().add("section", r->name + " is not perpendicular to the sketch plane: no projection");
        return PRO_TK_BAD_INPUTS;
    }
    // The line where the reference meets the sketch plane, over the reference's extent.
    V3 d = cross(z, r->e3);
    double len = std::sqrt(dot3(d, d));
    d = scaled(d, 1 / len);
    V3 q{r->origin[0], r->origin[1], r->origin[2]};
    V3 p = minus(q, scaled(z, dot3(minus(q, o), z)));
    double lo = std::numeric_limits<double>::max(), hi = -lo;
    for (int cu = 0; cu < 2; ++cu)
        for (int cv = 0; cv < 2; ++cv) {
            double u = r->uv[cu == 0 ? 0 : 2], v = r->uv[cv == 0 ? 1 : 3];
            V3 corner = plus(q, plus(scaled(r->e1, u), scaled(r->e2, v)));
            double t = dot3(minus(corner, p), d);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    if (!(hi - lo > 1e-9)) {
        lo = -50;
        hi = 50;
    }
    auto e = std::make_unique<SecEntity>();
    e->rec.line.type = PRO_2D_LINE;
    to_sketch(f, plus(p, scaled(d, lo)), e->rec.line.end1);
    to_sketch(f, plus(p, scaled(d, hi)), e->rec.line.end2);
    e->projection_of = r->id;
    e->id = s->next_entity++;
    e->rec.line.id = e->id;
    *ent_id = e->id;
    transcript().add("section", "projection of " + r->name + " is entity " + std::to_string(e->id));
    s->entities.push_back(std::move(e));
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionEntityIsProjection(ProSection section, int ent_id, ProBoolean *is_projection)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || is_projection == nullptr)
        return PRO_TK_BAD_INPUTS;
    const SecEntity *e = s->entity(ent_id);
    if (e == nullptr)
        return PRO_TK_E_NOT_FOUND;
    *is_projection = e->projection_of != 0 ? PRO_B_TRUE : PRO_B_FALSE;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionLocationGet(ProSection section, ProMatrix matrix)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || matrix == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!s->frame.set)
        return PRO_TK_BAD_CONTEXT;
    std::memcpy(matrix, s->frame.matrix, sizeof(double) * 16);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecdimCreate(ProSection section, int ent_ids[], int pnt_types[], int n_ents,
                                    ProSecdimType type, Pro2dPnt place, int *dim_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || ent_ids == nullptr || pnt_types == nullptr || place == nullptr || dim_id == nullptr ||
        n_ents < 1 || n_ents > 2 || type < PRO_TK_DIM_LINE || type > PRO_TK_DIM_PNT_PNT_VERT ||
        !std::isfinite(place[0]) || !std::isfinite(place[1]))
        return PRO_TK_BAD_INPUTS;
    SecDimension d;
    for (int k = 0; k < n_ents; ++k) {
        if (pnt_types[k] < SECPNT_WHOLE || pnt_types[k] > SECPNT_CENTER)
            return PRO_TK_BAD_INPUTS;
        d.refs.push_back({ent_ids[k], pnt_types[k]});
    }
    // References are checked by the solver, which reports every one that is missing or unfit.
    d.id = s->next_dim++;
    d.type = type;
    d.place[0] = place[0];
    d.place[1] = place[1];
    *dim_id = d.id;
    s->dims.push_back(d);
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecdimDelete(ProSection section, int dim_id)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!s->dims.erase(dim_id))
        return PRO_TK_E_NOT_FOUND;
    changed(*s);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecdimIdsGet(ProSection section, ProIntlist *ids, int *n_ids)
{
    VYXHOST_CALL();
    return ids_array(section, &Section::dims, [](const SecDimension &d) { return d.id; }, ids, n_ids);
}

extern "C" ProError ProSectionEpsilonSet(ProSection section, double epsilon)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    if (s == nullptr || !std::isfinite(epsilon) || epsilon <= 0 || epsilon > 1)
        return PRO_TK_BAD_INPUTS;
    s->epsilon = epsilon;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSectionSolve(ProSection section, ProWSecerror *errors)
{
    VYXHOST_CALL();
    Section *s = sec_of(section);
    Secerrors *list = errors != nullptr ? errors_of(*errors) : nullptr;
    if (s == nullptr || list == nullptr)
        return PRO_TK_BAD_INPUTS;
    list->messages = injected();
    injected().clear();
    for (auto &m : section_faults(*s))
        list->messages.push_back(m);
    for (auto &d : s->dims) {
        std::string why;
        d.measured = measure(*s, d, d.value, why);
    }
    const std::string who = section_label(*s);
    if (!list->messages.empty()) {
        s->solved = false;
        transcript().add("section", who + " not solved: " + std::to_string(list->messages.size()) + " error(s)");
        for (auto &m : list->messages)
            transcript().add("section", "  " + m);
        return PRO_TK_GENERAL_ERROR;
    }
    s->solved = true;
    transcript().add("section", who + " solved: " + std::to_string(s->entities.size()) + " entities, " +
                                    std::to_string(s->dims.size()) + " dimensions");
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecerrorAlloc(ProWSecerror *errors)
{
    VYXHOST_CALL();
    if (errors == nullptr)
        return PRO_TK_BAD_INPUTS;
    std::uintptr_t h = next_error_handle();
    next_error_handle() += 16;
    error_lists()[h] = Secerrors{};
    *errors = reinterpret_cast<ProWSecerror>(h);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecerrorCount(ProWSecerror *errors, int *count)
{
    VYXHOST_CALL();
    Secerrors *list = errors != nullptr ? errors_of(*errors) : nullptr;
    if (list == nullptr || count == nullptr)
        return PRO_TK_BAD_INPUTS;
    *count = static_cast<int>(list->messages.size());
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecerrorMsgGet(ProWSecerror errors, int index, ProMsg message)
{
    VYXHOST_CALL();
    Secerrors *list = errors_of(errors);
    if (list == nullptr || message == nullptr || index < 0 || index >= static_cast<int>(list->messages.size()))
        return PRO_TK_BAD_INPUTS;
    // The message fits the host's message line; a longer one is shortened at a whole character.
    std::u16string w = to_u16(list->messages[static_cast<size_t>(index)]);
    size_t n = std::min(w.size(), static_cast<size_t>(PRO_MSG_SIZE - 1));
    if (n > 0 && n < w.size() && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF)
        --n;
    std::copy(w.begin(), w.begin() + static_cast<long>(n), message);
    message[n] = 0;
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProSecerrorFree(ProWSecerror *errors)
{
    VYXHOST_CALL();
    if (errors == nullptr || errors_of(*errors) == nullptr)
        return PRO_TK_BAD_INPUTS;
    error_lists().erase(reinterpret_cast<std::uintptr_t>(*errors));
    *errors = nullptr;
    return PRO_TK_NO_ERROR;
}
