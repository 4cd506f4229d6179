// Features made from element trees: create (complete or incomplete), redefine, delete, the
// values and copies of their trees, insert mode. The host makes sketched datum curves only,
// from a tree built as the text feature builds it; any other tree is refused with a status
// and the list of what is wrong, and the model stays as it was.

#include "elemtree.h"

#include <algorithm>
#include <set>

namespace vyx::host {
namespace {

void clear_errors(ProErrorlist *errors)
{
    if (errors != nullptr)
        errors->error_number = 0;
}

void add_error(ProErrorlist *errors, int item, ProError status, const std::string &text)
{
    if (errors == nullptr || errors->error_number < 0 || errors->error_number >= PRO_MAX_FEAT_ERRORS)
        return;
    ProItemerror &e = errors->error_list[errors->error_number++];
    e.err_item_id = item;
    e.error = status;
    std::u16string w = to_u16(text);
    size_t n = std::min(w.size(), static_cast<size_t>(PRO_MSG_SIZE - 1));
    std::copy(w.begin(), w.begin() + static_cast<long>(n), e.error_msg);
    e.error_msg[n] = 0;
}

struct Options {
    bool incomplete = false;
    bool ok = true;
};

Options parse_options(const ProFeatureCreateOptions *options, int n)
{
    Options o;
    if (n < 0 || n > 16 || (n > 0 && options == nullptr)) {
        o.ok = false;
        return o;
    }
    for (int k = 0; k < n; ++k) {
        if (options[k] < PRO_FEAT_CR_NO_OPTS || options[k] > PRO_FEAT_CR_FIX_MODEL_ON_FAIL)
            o.ok = false;
        if (options[k] == PRO_FEAT_CR_INCOMPLETE_FEAT)
            o.incomplete = true;
    }
    return o;
}

// Refuses a tree: its faults into the error list and the transcript.
ProError refuse(const std::string &what, const std::vector<std::pair<int, std::string>> &faults, ProErrorlist *errors,
                ProError status)
{
    transcript().add("feature", what + " refused:");
    for (auto &f : faults) {
        add_error(errors, f.first, status, f.second);
        transcript().add("feature", "  " + f.second);
    }
    return status;
}

Element *section_holder(Element &root)
{
    Element *sec = root.child(ELEM_STD_SECTION);
    return sec;
}

// Hangs element 458 with the section into a tree the host keeps.
void hang_section(Element &root, const std::shared_ptr<Section> &section)
{
    Element *holder = section_holder(root);
    if (holder == nullptr || holder->child(ELEM_SECTION) != nullptr)
        return;
    auto e = std::make_unique<Element>();
    e->id = ELEM_SECTION;
    e->parent = holder;
    e->value = std::make_unique<Value>();
    e->value->owner = e.get();
    e->value->type = PRO_VALUE_TYPE_POINTER;
    e->value->section = section;
    e->value->p = handle_of(*section);
    holder->children.push_back(std::move(e));
}

Feature *feature_of(ProFeature *feature, Model *&model)
{
    if (feature == nullptr)
        return nullptr;
    model = model_from_handle(feature->owner);
    if (model == nullptr || feature->type != PRO_FEATURE)
        return nullptr;
    return model->feature(feature->id);
}

}  // namespace
}  // namespace vyx::host

using namespace vyx::host;

extern "C" ProError ProFeatureCreate(ProSelection model_sel, ProElement tree, ProFeatureCreateOptions options[],
                                     int n_options, ProFeature *feature, ProErrorlist *errors)
{
    VYXHOST_CALL();
    clear_errors(errors);
    Selection *ms = selection_of(model_sel);
    Element *root = element_of(tree);
    Options opt = parse_options(options, n_options);
    if (ms == nullptr || root == nullptr || feature == nullptr || !opt.ok || root->parent != nullptr)
        return PRO_TK_BAD_INPUTS;
    Model *m = model_from_handle(ms->item.owner);
    if (m == nullptr || ms->item.type != m->type)
        return PRO_TK_BAD_INPUTS;   // the feature goes into a model: a selection of the model itself
    TreeCheck check = check_curve_tree(*root, *m, !opt.incomplete);
    if (check.section && check.section->feature_id != 0)
        check.faults.push_back({ELEM_SECTION, "the section of element 458 is feature " +
                                                  std::to_string(check.section->feature_id) + "'s"});
    if (check.section && check.faults.empty())
        for (auto &f : section_faults(*check.section))
            check.faults.push_back({ELEM_SECTION, f});
    if (!check.faults.empty())
        return refuse("feature creation", check.faults, errors, PRO_TK_BAD_INPUTS);

    std::shared_ptr<Section> section = check.section ? check.section : make_section();
    std::string why;
    set_frame(*section, *m, check.plane, check.view_dir, check.orient, check.reference, why);
    auto stored = std::make_shared<Elemtree>();
    stored->root = root->clone();
    hang_section(*stored->root, section);

    Feature &f = m->add_feature(FEAT_DATUM_CURVE, "DATUM CURVE", "");
    f.complete = !opt.incomplete;
    f.tree = stored;
    f.section = section;
    section->feature_id = f.id;
    feature->type = PRO_FEATURE;
    feature->id = f.id;
    feature->owner = handle_of(m);
    transcript().add("feature", "feature " + std::to_string(f.id) + " (DATUM CURVE) created" +
                                    (f.complete ? "" : " incomplete") + " on " + m->surface(check.plane)->name +
                                    ", orientation reference " + m->surface(check.reference)->name);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureRedefine(ProAsmcomppath *path, ProFeature *feature, ProElement tree,
                                       ProFeatureCreateOptions options[], int n_options, ProErrorlist *errors)
{
    VYXHOST_CALL();
    (void)path;
    clear_errors(errors);
    Model *m = nullptr;
    Feature *f = feature_of(feature, m);
    Element *root = element_of(tree);
    Options opt = parse_options(options, n_options);
    if (f == nullptr || root == nullptr || !opt.ok || root->parent != nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!f->tree)
        return PRO_TK_INVALID_TYPE;   // a feature this host did not make from a tree
    TreeCheck check = check_curve_tree(*root, *m, !opt.incomplete);
    if (check.section && check.section->feature_id != 0 && check.section->feature_id != f->id)
        check.faults.push_back({ELEM_SECTION, "the section of element 458 is feature " +
                                                  std::to_string(check.section->feature_id) + "'s"});
    if (check.section && check.faults.empty())
        for (auto &msg : section_faults(*check.section))
            check.faults.push_back({ELEM_SECTION, msg});
    if (!check.faults.empty())
        return refuse("redefinition of feature " + std::to_string(f->id), check.faults, errors, PRO_TK_GENERAL_ERROR);

    std::shared_ptr<Section> section = check.section ? check.section : f->section;
    if (!section)
        section = make_section();
    std::string why;
    if (section->frame.plane != check.plane || section->frame.view_dir != check.view_dir ||
        section->frame.orient != check.orient || section->frame.reference != check.reference)
        set_frame(*section, *m, check.plane, check.view_dir, check.orient, check.reference, why);
    auto stored = std::make_shared<Elemtree>();
    stored->root = root->clone();
    hang_section(*stored->root, section);
    if (f->section && f->section != section)
        f->section->feature_id = 0;
    f->tree = stored;
    f->section = section;
    section->feature_id = f->id;
    bool was_complete = f->complete;
    f->complete = !opt.incomplete;
    transcript().add("feature", "feature " + std::to_string(f->id) + " redefined" +
                                    (f->complete ? (was_complete ? "" : ": complete") : ": incomplete") +
                                    (m->insert_after != 0 ? " (in insert mode)" : ""));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureDelete(ProSolid solid, int feat_ids[], int n_ids, ProFeatureDeleteOptions options[],
                                     int n_options)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(solid);
    if (m == nullptr || feat_ids == nullptr || n_ids < 1 || n_options < 0 || (n_options > 0 && options == nullptr))
        return PRO_TK_BAD_INPUTS;
    for (int k = 0; k < n_options; ++k)
        if (options[k] != PRO_FEAT_DELETE_NO_OPTS && options[k] != PRO_FEAT_DELETE_CLIP)
            return PRO_TK_BAD_INPUTS;
    std::set<int> ids(feat_ids, feat_ids + n_ids);
    for (int id : ids)
        if (m->feature(id) == nullptr)
            return PRO_TK_E_NOT_FOUND;   // nothing is deleted
    for (int id : ids) {
        Feature *f = m->feature(id);
        if (f->section)
            f->section->feature_id = 0;
        std::string label = m->item_label(PRO_FEATURE, id);
        bool complete = f->complete;
        m->remove_feature(id);
        transcript().add("feature", label + (complete ? "" : " (incomplete)") + " deleted");
    }
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureElemValueGet(ProFeature *feature, ProElempath path, ProValue *value)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = feature_of(feature, m);
    const auto *items = path_items(path);
    if (f == nullptr || items == nullptr || value == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!f->tree || !f->tree->root)
        return PRO_TK_E_NOT_FOUND;
    Element *e = element_at(f->tree->root.get(), *items);
    if (e == nullptr || !e->value || e->value->type == PRO_VALUE_TYPE_NONE)
        return PRO_TK_E_NOT_FOUND;
    *value = handle_of(*e->value);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureElemtreeCreate(ProFeature *feature, ProElement *tree)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = feature_of(feature, m);
    if (f == nullptr || tree == nullptr)
        return PRO_TK_BAD_INPUTS;
    if (!f->tree || !f->tree->root)
        return PRO_TK_E_NOT_FOUND;
    // The copy holds a copy of the section too: what the caller does to it changes the feature
    // only when the feature is redefined with it.
    std::unique_ptr<Element> copy = f->tree->root->clone();
    if (Element *holder = copy->child(ELEM_STD_SECTION))
        if (Element *s = holder->child(ELEM_SECTION))
            if (s->value && s->value->section) {
                s->value->section = copy_section(*s->value->section);
                s->value->p = handle_of(*s->value->section);
            }
    *tree = handle_of(*adopt_caller_tree(std::move(copy)));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureSolidGet(ProFeature *feature, ProSolid *solid)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = feature_of(feature, m);
    if (f == nullptr || solid == nullptr)
        return PRO_TK_BAD_INPUTS;
    *solid = handle_of(m);
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProFeatureInsertModeActivate(ProFeature *feature)
{
    VYXHOST_CALL();
    Model *m = nullptr;
    Feature *f = feature_of(feature, m);
    if (f == nullptr)
        return PRO_TK_BAD_INPUTS;
    m->insert_after = f->id;
    transcript().add("model", "insert mode on: new features go after " + m->item_label(PRO_FEATURE, f->id));
    return PRO_TK_NO_ERROR;
}

extern "C" ProError ProInsertModeCancel(ProSolid solid, ProBoolean resume)
{
    VYXHOST_CALL();
    Model *m = model_from_handle(solid);
    if (m == nullptr || (resume != PRO_B_TRUE && resume != PRO_B_FALSE))
        return PRO_TK_BAD_INPUTS;
    if (m->insert_after == 0)
        return PRO_TK_BAD_CONTEXT;
    m->insert_after = 0;
    transcript().add("model", std::string("insert mode off") +
                                  (resume == PRO_B_TRUE ? ", the features after it resumed" : ", the features after it left suppressed"));
    return PRO_TK_NO_ERROR;
}
