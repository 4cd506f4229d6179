#pragma once

// Shared set-up of the section, parameter, modify and redefine tests: the text fixture's fresh
// host and fonts directory, plus a text feature made as the create command makes it (the
// element tree, the incomplete feature, the two reference projections, the origin and text
// entities added and solved, the completing redefinition, the twelve parameters), the pick and
// Done of a modify or redefine, and a description of a feature that shows every change.

#include <cmath>
#include <sstream>

#include "addtosec.h"
#include "elemtree.h"
#include "feattree.h"
#include "model.h"
#include "parameter.h"
#include "section.h"
#include "text_test_util.h"
#include "vy_param.h"

namespace paramstest {

using namespace texttest;

class ParamsTest : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        edit_mode = EDIT_MODE_CREATE;
        section = nullptr;
        vyx_text_feature = ProFeature{};
        element_tree = nullptr;
        origin_in_sketch[0] = origin_in_sketch[1] = 0.0;
        sec_orient = PRO_SEC_ORIENT_DIR_UP;
        transform.size = 10.0;
        UseFont(TinyFont(), "tiny.ttf");
        SetText(u"MAV");
    }
    void TearDown() override
    {
        {
            Capture log;
            ElementTreeFree();
        }
        TextFixture::TearDown();
    }

    vyx::host::Model &model() { return *vyx::host::current_model(); }
    vyx::host::Feature *feature(int id) { return model().feature(id); }

    ProSelection SelectSurface(const std::string &name)
    {
        ProModelitem item{PRO_SURFACE, model().surface_by_name(name)->id, vyx::host::handle_of(&model())};
        ProSelection s = nullptr;
        EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &s), PRO_TK_NO_ERROR);
        return s;
    }

    // Adds one element of the text feature's tree with ZOK_ElemAdd; the element added.
    ProElement Add(ProElement parent, int id, int type = PRO_VALUE_TYPE_NONE, int i = 0, ProSelection r = nullptr,
                   void *p = nullptr)
    {
        ElemAddData e{};
        e.parent = parent;
        e.id = id;
        e.value_data.type = type;
        if (type == PRO_VALUE_TYPE_INT)
            e.value_data.v.i = i;
        else if (type == PRO_VALUE_TYPE_SELECTION)
            e.value_data.v.r = r;
        else if (type == PRO_VALUE_TYPE_POINTER)
            e.value_data.v.p = p;
        EXPECT_EQ(ZOK_ElemAdd(&e), PRO_TK_NO_ERROR);
        return e.parent;
    }

    // The incomplete feature on FRONT oriented by TOP, with the projections of TOP and RIGHT:
    // section, vyx_text_feature, ref1_id, ref2_id and origin_in_sketch set, the tree kept.
    void IncompleteFeature()
    {
        Capture log;
        ProElement root = nullptr;
        ASSERT_EQ(ProElementAlloc(PRO_E_FEATURE_TREE, &root), PRO_TK_NO_ERROR);
        tree_ = root;
        Add(root, ELEM_FEATURE_TYPE, PRO_VALUE_TYPE_INT, FEATURE_TYPE_DATUM_CURVE);
        Add(root, ELEM_FEATURE_FORM, PRO_VALUE_TYPE_INT, FEATURE_FORM_SKETCHED);
        std_section_ = Add(root, ELEM_STD_SECTION);
        ProElement setup = Add(std_section_, ELEM_SECTION_SETUP);
        Add(setup, ELEM_SETUP_KIND, PRO_VALUE_TYPE_INT, SETUP_KIND_SKETCH);
        ProElement sk = Add(setup, ELEM_SKETCH_SETUP);
        ProSelection plane = SelectSurface("FRONT"), top = SelectSurface("TOP"), right = SelectSurface("RIGHT");
        Add(sk, ELEM_SKETCH_PLANE, PRO_VALUE_TYPE_SELECTION, 0, plane);
        Add(sk, ELEM_VIEW_DIR, PRO_VALUE_TYPE_INT, 1);
        Add(sk, ELEM_ORIENT, PRO_VALUE_TYPE_INT, PRO_SEC_ORIENT_DIR_UP);
        Add(sk, ELEM_ORIENT_REF, PRO_VALUE_TYPE_SELECTION, 0, top);
        ProModelitem mi{};
        ASSERT_EQ(ProMdlToModelitem(vyx::host::handle_of(&model()), &mi), PRO_TK_NO_ERROR);
        ProSelection ms = nullptr;
        ASSERT_EQ(ProSelectionAlloc(nullptr, &mi, &ms), PRO_TK_NO_ERROR);
        ProFeatureCreateOptions incomplete[] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
        ProErrorlist errors{};
        ASSERT_EQ(ProFeatureCreate(ms, root, incomplete, 1, &vyx_text_feature, &errors), PRO_TK_NO_ERROR);
        ProSelectionFree(&ms);
        section = vyx::host::handle_of(*feature(vyx_text_feature.id)->section);
        ASSERT_EQ(ProSectionEntityFromProjection(section, top, &ref1_id), PRO_TK_NO_ERROR);
        ASSERT_EQ(ProSectionEntityFromProjection(section, right, &ref2_id), PRO_TK_NO_ERROR);
        for (ProSelection *s : {&plane, &top, &right})
            ProSelectionFree(s);
        ASSERT_EQ(VyxTextFeatureGetSectionOrigin(), PRO_TK_NO_ERROR);
    }

    // The section of a create: origin point, text entities, solve.
    ProError BuildSection()
    {
        SectionEntData ent2D{};
        ProError st = ZOK_SectionAddOrigin(section, origin_in_sketch, ref2_id, ref1_id, &ent2D.origin_id);
        if (st != PRO_TK_NO_ERROR)
            return st;
        Pnt2dCopy(ent2D.origin, origin_in_sketch);
        st = ZOK_AddSectionEntity(section, &Textdata, &ent2D);
        if (st != PRO_TK_NO_ERROR)
            return st;
        return ZOK_SectionSolve(section);
    }

    // The Done of a create, as the command does it; the feature's id.
    int CreateFeature()
    {
        {
            Capture log;
            EXPECT_EQ(ZOK_TextDataInit(&Textdata), PRO_TK_NO_ERROR);
        }
        IncompleteFeature();
        Capture log;
        Capture err(true);
        EXPECT_EQ(BuildSection(), PRO_TK_NO_ERROR);
        Add(std_section_, ELEM_SECTION, PRO_VALUE_TYPE_POINTER, 0, nullptr, section);
        ProFeatureCreateOptions redefine[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
        ProErrorlist errors{};
        EXPECT_EQ(ProFeatureRedefine(nullptr, &vyx_text_feature, tree_, redefine, 1, &errors), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProElementFree(&tree_), PRO_TK_NO_ERROR);
        edit_mode = EDIT_MODE_CREATE;
        EXPECT_EQ(ZOK_FeatureAddVyxTextParameter(&vyx_text_feature, &transform, &Textdata, &TTF_s_f),
                  PRO_TK_NO_ERROR);
        ZOK_TextDataDone(&Textdata);
        return vyx_text_feature.id;
    }

    // The start of a modify (test_data) or redefine of feature id; its result.
    int Select(int id, int mode)
    {
        edit_mode = mode;
        Session("pick " + std::to_string(id) + "\n");
        Capture log;
        Capture err(true);
        int st = VyxTextFeatureSelect(&vyx_text_feature, mode == EDIT_MODE_MODIFY);
        log_ = log.Text();
        err_ = err.Text();
        return st;
    }

    // The Done of a modify or redefine: the replacement (with the redefinition), then the end
    // of the command: the highlight removed, the text data released.
    ProError Replace()
    {
        Capture log;
        Capture err(true);
        ProError st = ZOK_SectionEntitiesReplace(section, &Textdata);
        log_ = log.Text();
        err_ = err.Text();
        return st;
    }
    void Finish()
    {
        Capture log;
        VyxTextFeatureUnhighlight();
        ZOK_TextDataDone(&Textdata);
    }
    ProError Done()
    {
        ProError st = Replace();
        Finish();
        return st;
    }

    int TextEntityCount()
    {
        Capture log;
        int n = 0;
        EXPECT_EQ(ZOK_TextDataNumEntitiesGet(&Textdata, &n), PRO_TK_NO_ERROR);
        return n;
    }

    std::vector<int> SectionIds(int id)
    {
        std::vector<int> out;
        for (auto &e : feature(id)->section->entities)
            out.push_back(e->id);
        return out;
    }

    std::string Param(int id, const std::string &name)
    {
        for (auto &p : feature(id)->parameters)
            if (vyx::host::to_utf8(p.name) == name)
                return vyx::host::describe(p.value);
        return "absent";
    }

    // Sets a parameter as a user would in the host, whatever its type was.
    void StoreParam(int id, const std::string &name, const vyx::host::ParamValue &v)
    {
        std::string why;
        ASSERT_TRUE(vyx::host::set_parameter(*feature(id), vyx::host::to_u16(name), v, why)) << why;
    }
    void RemoveParam(int id, const std::string &name)
    {
        auto &ps = feature(id)->parameters;
        std::erase_if(ps, [&](const vyx::host::Parameter &p) { return vyx::host::to_utf8(p.name) == name; });
    }

    // Everything a user could see of a feature: name, state, parameters, tree, section.
    std::string Describe(int id)
    {
        vyx::host::Feature *f = feature(id);
        if (f == nullptr)
            return "no feature";
        std::ostringstream os;
        os.precision(12);
        os << "name " << vyx::host::to_utf8(f->name) << " complete " << f->complete << "\n";
        for (auto &p : f->parameters)
            os << vyx::host::to_utf8(p.name) << " " << vyx::host::describe(p.value) << "\n";
        const vyx::host::Section &s = *f->section;
        os << "solved " << s.solved << "\n";
        for (auto &e : s.entities) {
            os << "entity " << e->id << " " << e->type() << " proj " << e->projection_of;
            double p[2];
            for (int pt : {SECPNT_START, SECPNT_END, SECPNT_CENTER})
                if (vyx::host::entity_point(*e, pt, p))
                    os << " (" << p[0] << "," << p[1] << ")";
            os << "\n";
        }
        for (auto &d : s.dims) {
            os << "dim " << d.id << " " << d.type;
            for (auto &r : d.refs)
                os << " " << r.entity << "/" << r.point;
            os << " at " << d.place[0] << "," << d.place[1] << "\n";
        }
        return os.str();
    }

    // What the add-in leaves allocated besides the text data and the fixture's own tree (both
    // released first); "" for nothing. The host's picks are its own.
    std::string Unreleased()
    {
        if (tree_ != nullptr)
            ProElementFree(&tree_);
        {
            Capture log;
            ZOK_TextDataDone(&Textdata);
        }
        return vyx::host::release_unreleased();
    }

    static Pro2dLinedef Line(double x1, double y1, double x2, double y2)
    {
        Pro2dLinedef l{};
        l.type = ENTTYPE_LINE;
        const double ends[2][2] = {{x1, y1}, {x2, y2}};
        std::memcpy(l.end1, ends[0], sizeof l.end1);
        std::memcpy(l.end2, ends[1], sizeof l.end2);
        return l;
    }

    // Whether an injected fault was taken since the transcript was last cleared.
    static bool FaultTaken() { return vyx::host::transcript().has("fault: "); }
    // Whether the fault taken was that of a release (...Free): what it should have released
    // stays with the host, whatever the add-in does.
    static bool FreeFailed()
    {
        for (auto &e : vyx::host::transcript().entries())
            if (e.kind == "fault" && e.text.find("Free fails with") != std::string::npos)
                return true;
        return false;
    }
    // After a fault: nothing left allocated unless a release was the call that failed.
    void ExpectReleased(const std::string &where)
    {
        bool free_failed = FreeFailed();
        std::string left = Unreleased();
        if (!free_failed) {
            EXPECT_EQ(left, "") << where;
        }
    }

    ProElement tree_ = nullptr;
    ProElement std_section_ = nullptr;
};

}  // namespace paramstest
