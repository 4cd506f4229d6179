#pragma once

// The part model of the stand-in host: datum planes, the solid's faces, features with their
// element trees, sections and parameters, and the highlight state of its items.

#include "host.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vyx::host {

using Vec3 = std::array<double, 3>;

// A surface of the model: a datum plane or a face of the solid.
struct Surface {
    int id = 0;                 // model item id (type PRO_SURFACE)
    std::string name;           // the name a session picks it by
    int feature_id = 0;         // the feature it belongs to
    bool datum = false;         // a datum plane ("datum" picks), else a face ("face" picks)
    ProSrftype type = PRO_SRF_PLANE;
    ProSurfaceOrient orient = PRO_SURF_ORIENT_OUT;
    Vec3 e1{}, e2{}, e3{}, origin{};   // plane: axes and normal; cylinder: e3 is the axis
    double radius = 0;          // cylinder
    Vec3 pick_point{};          // where a pick without "at" lands
    std::array<double, 4> uv{}; // extent in the surface's own coordinates: u min, v min, u max, v max
};

// A parameter value as the host keeps it.
struct ParamValue {
    ProParamvalueType type = PRO_PARAM_VOID;
    double d = 0;
    int i = 0;
    bool b = false;
    std::u16string s;
};

struct Parameter {
    std::u16string name;
    ParamValue value;
};

// Defined by the element-tree and section parts of the host.
struct Elemtree;
struct Section;

// Feature types.
enum FeatureType {
    FEAT_DATUM_PLANE = 923,
    FEAT_PROTRUSION = 917,
    FEAT_HOLE = 911,
    FEAT_DATUM_CURVE = 949
};

struct Feature {
    int id = 0;
    int type = 0;
    std::string type_name;              // "DATUM PLANE", "PROTRUSION", "DATUM CURVE", ...
    std::u16string name;
    bool complete = true;
    std::vector<int> surfaces;          // ids of its surfaces
    std::shared_ptr<Elemtree> tree;     // the definition the feature was made from
    std::shared_ptr<Section> section;   // its sketch section, for sketched features
    std::vector<Parameter> parameters;
};

// A model's serial number: never the same for two models of one run, so that a handle names
// the model it was made for and no later one at the same address.
std::uint64_t new_model_serial();

struct Model {
    std::uint64_t serial = new_model_serial();
    std::string name = "PRT0001";
    ProMdlType type = PRO_MDL_PART;
    int units = PRODB_UNIT_MM;
    std::vector<std::unique_ptr<Feature>> features;   // in regeneration order
    std::map<int, Surface> surfaces;                  // by id
    int next_id = 1;
    int insert_after = 0;                             // insert mode: the feature id, 0 when off
    int tree_refreshes = 0;
    std::map<std::pair<int, int>, int> highlights;    // (item type, id) -> colour

    int new_id() { return next_id++; }
    Feature *feature(int id);
    Feature *feature_by_name(const std::string &name);   // letter case ignored
    Surface *surface(int id);
    Surface *surface_by_name(const std::string &name);   // letter case ignored
    Feature &add_feature(int type, const std::string &type_name, const std::string &name);
    // Removes a feature and its surfaces; false when there is none of that id.
    bool remove_feature(int id);
    std::string item_label(ProType type, int id);        // "feature 7 (FRONT)", for the transcript
};

// The model the host has open. Handles (ProMdl) stand for the Model's serial number; a handle
// of a model that is no longer open is refused by every call, however often it was replaced.
Model *current_model();
Model *model_from_handle(ProMdl handle);
ProMdl handle_of(Model *model);
// Replaces the open model by a new part: FRONT, TOP and RIGHT datum planes through the
// origin and a block with named planar faces, a chamfer and a hole.
Model &new_part_model();
// Replaces the open model by one made elsewhere (a loaded model file).
Model &install_model(std::unique_ptr<Model> model);
// Called whenever the open model is replaced, after the new one is in place.
void on_model_replaced(std::function<void()> hook);

// Fills a parameter-free new part (the default datum planes and the block).
void build_default_part(Model &model);

// Highlight state of an item, for the transcript and expect lines.
void set_highlight(Model &model, ProType type, int id, int colour);   // colour < 0: off

}  // namespace vyx::host
