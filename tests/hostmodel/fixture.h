#pragma once

// A fresh stand-in host for each test, and the pieces the add-in builds: selections of the
// model's planes, the element tree of a text feature, a section with a frame.

#include "../host/scratch.h"
#include "display.h"
#include "elemtree.h"
#include "model.h"
#include "parameter.h"
#include "section.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { vyx::host::reset(); }
    void TearDown() override { vyx::host::reset(); }

    vyx::host::Model &model() { return *vyx::host::current_model(); }
    // A scratch path of the test's own in the temporary directory, removed when the test ends.
    std::string scratch(const std::string &name) { return scratch_.path(name); }
    int surface_id(const std::string &name) { return model().surface_by_name(name)->id; }

    // A selection of a surface of the model, as the add-in would hold it.
    ProSelection select(const std::string &surface)
    {
        ProModelitem item{PRO_SURFACE, surface_id(surface), vyx::host::handle_of(&model())};
        ProSelection s = nullptr;
        EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &s), PRO_TK_NO_ERROR);
        return s;
    }

    // Adds an element with a value (type -1: none) under parent; the new element.
    ProElement add(ProElement parent, int id, int type = PRO_VALUE_TYPE_NONE, int i = 0, void *p = nullptr,
                   ProSelection r = nullptr)
    {
        ProElement e = nullptr;
        EXPECT_EQ(ProElementAlloc(id, &e), PRO_TK_NO_ERROR);
        if (type != PRO_VALUE_TYPE_NONE) {
            ProValue v = nullptr;
            EXPECT_EQ(ProValueAlloc(&v), PRO_TK_NO_ERROR);
            ProValueData d{};
            d.type = type;
            if (type == PRO_VALUE_TYPE_INT)
                d.v.i = i;
            else if (type == PRO_VALUE_TYPE_POINTER)
                d.v.p = p;
            else if (type == PRO_VALUE_TYPE_SELECTION)
                d.v.r = r;
            EXPECT_EQ(ProValueDataSet(v, &d), PRO_TK_NO_ERROR);
            EXPECT_EQ(ProElementValueSet(e, v), PRO_TK_NO_ERROR);
        }
        if (parent != nullptr) {
            EXPECT_EQ(ProElemtreeElementAdd(parent, nullptr, e), PRO_TK_NO_ERROR);
        }
        return e;
    }

    // The tree of a text feature as the add-in builds it; *std_section receives element 447.
    ProElement curve_tree(const std::string &plane, int view_dir, int orient, const std::string &ref,
                          ProElement *std_section = nullptr)
    {
        ProElement root = add(nullptr, PRO_E_FEATURE_TREE);
        add(root, 387, PRO_VALUE_TYPE_INT, 949);
        add(root, 511, PRO_VALUE_TYPE_INT, 0);
        ProElement sec = add(root, 447);
        ProElement setup = add(sec, 724);
        add(setup, 725, PRO_VALUE_TYPE_INT, 25);
        ProElement sk = add(setup, 448);
        ProSelection p = select(plane), r = select(ref);
        add(sk, 451, PRO_VALUE_TYPE_SELECTION, 0, nullptr, p);
        add(sk, 452, PRO_VALUE_TYPE_INT, view_dir);
        add(sk, 454, PRO_VALUE_TYPE_INT, orient);
        add(sk, 455, PRO_VALUE_TYPE_SELECTION, 0, nullptr, r);
        // The tree keeps its own copies of the selections.
        EXPECT_EQ(ProSelectionFree(&p), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProSelectionFree(&r), PRO_TK_NO_ERROR);
        if (std_section != nullptr)
            *std_section = sec;
        return root;
    }

    ProSelection model_selection()
    {
        ProModelitem item{};
        EXPECT_EQ(ProMdlToModelitem(vyx::host::handle_of(&model()), &item), PRO_TK_NO_ERROR);
        ProSelection s = nullptr;
        EXPECT_EQ(ProSelectionAlloc(nullptr, &item, &s), PRO_TK_NO_ERROR);
        return s;
    }

    // Creates an incomplete text feature on FRONT oriented by TOP; its section in *section.
    ProFeature incomplete_feature(ProSection *section, ProElement *tree = nullptr, ProElement *std_section = nullptr)
    {
        ProElement sec447 = nullptr;
        ProElement t = curve_tree("FRONT", 1, PRO_SEC_ORIENT_DIR_UP, "TOP", &sec447);
        ProSelection ms = model_selection();
        ProFeatureCreateOptions opt[] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
        ProFeature f{};
        ProErrorlist errors{};
        EXPECT_EQ(ProFeatureCreate(ms, t, opt, 1, &f, &errors), PRO_TK_NO_ERROR);
        ProSelectionFree(&ms);
        *section = section_of_feature(f);
        if (tree != nullptr)
            *tree = t;
        else
            ProElementFree(&t);
        if (std_section != nullptr)
            *std_section = sec447;
        return f;
    }

    // An element path of element ids, as the add-in makes them (items of type 1).
    ProElempath path(std::vector<int> ids)
    {
        ProElempath p = nullptr;
        EXPECT_EQ(ProElempathAlloc(&p), PRO_TK_NO_ERROR);
        std::vector<ProElempathItem> items;
        for (int id : ids) {
            ProElempathItem it{};
            it.type = PRO_ELEM_PATH_ITEM_TYPE_ID;
            it.path_item.elem_id = id;
            items.push_back(it);
        }
        EXPECT_EQ(ProElempathDataSet(p, items.data(), static_cast<int>(items.size())), PRO_TK_NO_ERROR);
        return p;
    }
    ProSection section_of_feature(ProFeature &f)
    {
        ProElempath path = this->path({447, 458});
        ProValue value = nullptr;
        ProSection s = nullptr;
        if (ProFeatureElemValueGet(&f, path, &value) == PRO_TK_NO_ERROR) {
            ProValueData d{};
            EXPECT_EQ(ProValueDataGet(value, &d), PRO_TK_NO_ERROR);
            s = static_cast<ProSection>(d.v.p);
        }
        ProElempathFree(&path);
        return s;
    }

    // The projections of TOP and RIGHT into a section of FRONT, as the add-in makes its two
    // reference lines.
    void projections(ProSection s, int &top_id, int &right_id)
    {
        ProSelection top = select("TOP"), right = select("RIGHT");
        EXPECT_EQ(ProSectionEntityFromProjection(s, top, &top_id), PRO_TK_NO_ERROR);
        EXPECT_EQ(ProSectionEntityFromProjection(s, right, &right_id), PRO_TK_NO_ERROR);
        ProSelectionFree(&top);
        ProSelectionFree(&right);
    }

    static Pro2dLinedef line(double x1, double y1, double x2, double y2)
    {
        Pro2dLinedef l{};
        l.type = PRO_2D_LINE;
        l.end1[0] = x1;
        l.end1[1] = y1;
        l.end2[0] = x2;
        l.end2[1] = y2;
        return l;
    }
    static Pro2dPointdef point(double x, double y)
    {
        Pro2dPointdef p{};
        p.type = PRO_2D_POINT;
        p.pnt[0] = x;
        p.pnt[1] = y;
        return p;
    }
    int add_entity(ProSection s, void *entity)
    {
        int id = -1;
        EXPECT_EQ(ProSectionEntityAdd(s, static_cast<Pro2dEntdef *>(entity), &id), PRO_TK_NO_ERROR);
        return id;
    }
    int dim(ProSection s, int e1, int p1, int e2, int p2, int type, double px = 0, double py = 0)
    {
        int ids[2] = {e1, e2}, pts[2] = {p1, p2};
        Pro2dPnt place = {px, py};
        int id = -1;
        EXPECT_EQ(ProSecdimCreate(s, ids, pts, 2, type, place, &id), PRO_TK_NO_ERROR);
        return id;
    }
    std::vector<int> ids(ProSection s)
    {
        ProIntlist list = nullptr;
        int n = 0;
        EXPECT_EQ(ProSectionEntityIdsGet(s, &list, &n), PRO_TK_NO_ERROR);
        std::vector<int> out(list, list + n);
        ProArray a = list;
        ProArrayFree(&a);
        return out;
    }
    // Solves; the solver's messages.
    std::vector<std::string> solve(ProSection s, ProError *status = nullptr)
    {
        ProWSecerror errors = nullptr;
        EXPECT_EQ(ProSecerrorAlloc(&errors), PRO_TK_NO_ERROR);
        ProError st = ProSectionSolve(s, &errors);
        if (status != nullptr)
            *status = st;
        int n = 0;
        EXPECT_EQ(ProSecerrorCount(&errors, &n), PRO_TK_NO_ERROR);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            ProMsg m{};
            EXPECT_EQ(ProSecerrorMsgGet(errors, i, m), PRO_TK_NO_ERROR);
            out.push_back(vyx::host::to_utf8(m));
        }
        EXPECT_EQ(ProSecerrorFree(&errors), PRO_TK_NO_ERROR);
        return out;
    }

    bool transcript_has(const std::string &text) const { return vyx::host::transcript().has(text); }

private:
    hosttest::Scratch scratch_;
};
