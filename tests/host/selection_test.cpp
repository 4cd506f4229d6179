// Selection: picks valid until the next pick, copies, filters, kinds of pick, surfaces, picks of
// a replaced model. Tables of cases run each case as a test of its own, named after its row.

#include "fixture.h"

#include "case_names.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace vyx::host;

class Picks : public HostTest {
protected:
    // One pick of the given kinds; the status, with the pick in *out.
    ProError pick(const char *option, ProSelection *out, ProSelFunctions *filters = nullptr, int *count = nullptr)
    {
        ProSelection *sel = nullptr;
        int n = -1;
        ProError st = ProSelect(option, 1, nullptr, filters, nullptr, nullptr, &sel, &n);
        if (count != nullptr)
            *count = n;
        if (st == PRO_TK_NO_ERROR && n > 0)
            *out = sel[0];
        return st;
    }
    ProModelitem item_of(ProSelection s)
    {
        ProModelitem item{};
        EXPECT_EQ(ProSelectionModelitemGet(s, &item), PRO_TK_NO_ERROR);
        return item;
    }
};

TEST_F(Picks, APickIsValidUntilTheNextPickAndACopyLasts)
{
    user("pick FRONT\npick TOP\n");
    ProSelection first = nullptr, second = nullptr, copy = nullptr;
    ASSERT_EQ(pick("datum,face", &first), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSelectionCopy(first, &copy), PRO_TK_NO_ERROR);
    EXPECT_EQ(item_of(first).id, current_model()->surface_by_name("FRONT")->id);
    // The host's pick may not be freed by the add-in.
    ProSelection host_pick = first;
    EXPECT_EQ(ProSelectionFree(&host_pick), PRO_TK_BAD_INPUTS);

    ASSERT_EQ(pick("datum,face", &second), PRO_TK_NO_ERROR);
    ProModelitem item;
    EXPECT_EQ(ProSelectionModelitemGet(first, &item), PRO_TK_BAD_INPUTS);
    Pro3dPnt p;
    EXPECT_EQ(ProSelectionPoint3dGet(first, p), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(ProSelectionUnhighlight(first), PRO_TK_BAD_INPUTS);
    EXPECT_EQ(item_of(copy).id, current_model()->surface_by_name("FRONT")->id);
    EXPECT_EQ(item_of(second).id, current_model()->surface_by_name("TOP")->id);

    ASSERT_EQ(ProSelectionFree(&copy), PRO_TK_NO_ERROR);
    EXPECT_EQ(copy, nullptr);
    ProSelection stale = copy;
    EXPECT_EQ(ProSelectionFree(&stale), PRO_TK_BAD_INPUTS);
}

// A pick the host takes: the event, the kinds of pick asked for, and what it names.
struct TakenPick {
    const char *event;
    const char *option;
    ProType type;
    const char *name;   // the surface or feature picked
};

void PrintTo(const TakenPick &c, std::ostream *os)
{
    *os << c.event << " (" << c.option << ")";
}

class TakenPicks : public Picks, public ::testing::WithParamInterface<TakenPick> {};

TEST_P(TakenPicks, KindsOfPickAndWhatTheyName)
{
    const TakenPick &c = GetParam();
    Model &m = *current_model();
    user(std::string(c.event) + "\n");
    ProSelection s = nullptr;
    ASSERT_EQ(pick(c.option, &s), PRO_TK_NO_ERROR) << c.event << ": " << error();
    ProModelitem item = item_of(s);
    EXPECT_EQ(item.type, c.type) << c.event;
    EXPECT_EQ(item.owner, handle_of(&m));
    if (c.type == PRO_SURFACE)
        EXPECT_EQ(item.id, m.surface_by_name(c.name)->id) << c.event;
    else
        EXPECT_EQ(item.id, m.feature_by_name(c.name)->id) << c.event;
}

INSTANTIATE_TEST_SUITE_P(Picks, TakenPicks,
                         ::testing::Values(TakenPick{"pick FRONT", "datum,face", PRO_SURFACE, "FRONT"},
                                           TakenPick{"pick block_top", "datum,face", PRO_SURFACE, "BLOCK_TOP"},
                                           TakenPick{"pick HOLE", "face", PRO_SURFACE, "HOLE"},
                                           TakenPick{"pick RIGHT", "feature", PRO_FEATURE, "RIGHT"},
                                           // geometry picks its feature
                                           TakenPick{"pick BLOCK_CHAMFER", "feature", PRO_FEATURE, "BLOCK"},
                                           TakenPick{"pick 7", "feature", PRO_FEATURE, "BLOCK"}),
                         casenames::NamedBy<&TakenPick::event>());

// A pick the host refuses, stopping the session with what is wrong.
struct RefusedPick {
    const char *event;
    const char *option;
    const char *error;
};

void PrintTo(const RefusedPick &c, std::ostream *os)
{
    *os << c.event << " (" << c.option << ")";
}

class RefusedPicks : public Picks, public ::testing::WithParamInterface<RefusedPick> {};

TEST_P(RefusedPicks, KindsOfPickAndWhatTheyName)
{
    const RefusedPick &c = GetParam();
    user(std::string(c.event) + "\n");
    ProSelection s = nullptr;
    EXPECT_EQ(pick(c.option, &s), PRO_TK_USER_ABORT) << c.event;
    EXPECT_TRUE(stopped());
    EXPECT_EQ(error().substr(0, std::string(c.error).size()), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, RefusedPicks,
    ::testing::Values(
        RefusedPick{"pick BLOCK_TOP", "datum", "test.ses:1: BLOCK_TOP is a face; this pick takes a datum plane"},
        RefusedPick{"pick FRONT", "face", "test.ses:1: FRONT is a datum plane; this pick takes a face"},
        RefusedPick{"pick NOWHERE", "datum,face", "test.ses:1: nothing named \"NOWHERE\" to pick as a datum plane or a face"},
        RefusedPick{"pick 99", "feature", "test.ses:1: nothing named \"99\""},
        RefusedPick{"pick FRONT at 0 0 1", "datum", "test.ses:1: the point (0, 0, 1) is not on FRONT"},
        RefusedPick{"pick HOLE at 70 25 3", "face", "test.ses:1: the point (70, 25, 3) is not on HOLE"},
        RefusedPick{"button \"datum\" \"Plane\"", "datum",
                    "test.ses:1: a button press while the host waits for a pick (datum)"}),
    casenames::NamedBy<&RefusedPick::event>());

TEST_F(Picks, AKindOfPickTheHostDoesNotKnowIsABadInput)
{
    ProSelection s = nullptr;
    EXPECT_EQ(pick("edge", &s), PRO_TK_BAD_INPUTS);
}

TEST_F(Picks, NothingPickedAnAbortAndSeveralPicks)
{
    user("pick none\nabort\npick FRONT\npick TOP\npick RIGHT\npick FRONT\npick none\n");
    ProSelection s = nullptr;
    int n = -1;
    EXPECT_EQ(pick("datum", &s, nullptr, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pick("datum", &s), PRO_TK_USER_ABORT);
    ProSelection *sel = nullptr;
    ASSERT_EQ(ProSelect("datum", 3, nullptr, nullptr, nullptr, nullptr, &sel, &n), PRO_TK_NO_ERROR);
    ASSERT_EQ(n, 3);
    int size = 0;
    ASSERT_EQ(ProArraySizeGet(sel, &size), PRO_TK_NO_ERROR);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(item_of(sel[2]).id, current_model()->surface_by_name("RIGHT")->id);
    ProArray a = sel;
    EXPECT_EQ(ProArrayFree(&a), PRO_TK_BAD_INPUTS);   // the host's
    ASSERT_EQ(ProSelect("datum", -1, nullptr, nullptr, nullptr, nullptr, &sel, &n), PRO_TK_NO_ERROR);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(stopped()) << error();
}

struct FilterLog {
    std::vector<int> seen;
    int refuse_id = 0;
};

ProError post_filter(ProSelection candidate, ProAppData data)
{
    auto *log = static_cast<FilterLog *>(data);
    ProModelitem item;
    if (ProSelectionModelitemGet(candidate, &item) != PRO_TK_NO_ERROR)
        return PRO_TK_CONTINUE;
    log->seen.push_back(item.id);
    return item.id == log->refuse_id ? PRO_TK_CONTINUE : PRO_TK_NO_ERROR;
}

TEST_F(Picks, APostFilterRefusesACandidateAndThePickGoesOn)
{
    Model &m = *current_model();
    FilterLog log;
    log.refuse_id = m.feature_by_name("FRONT")->id;
    ProSelFunctions filters = {nullptr, post_filter, nullptr, &log};
    user("pick FRONT\npick BLOCK\n");
    ProSelection s = nullptr;
    ASSERT_EQ(pick("feature", &s, &filters), PRO_TK_NO_ERROR);
    EXPECT_EQ(item_of(s).id, m.feature_by_name("BLOCK")->id);
    EXPECT_EQ(log.seen, (std::vector<int>{1, 7}));
    EXPECT_TRUE(transcript_has("feature 1 (FRONT) refused by the filter"));
}

// A surface of the model: its type, normal and orientation.
struct SurfaceCase {
    const char *name;
    ProSrftype type;
    Vec3 e3;
    int orient;
};

void PrintTo(const SurfaceCase &c, std::ostream *os)
{
    *os << c.name;
}

class Surfaces : public Picks, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(Surfaces, SurfacesTheirTypeAndData)
{
    const SurfaceCase &c = GetParam();
    Model &m = *current_model();
    ProGeomitem item{PRO_SURFACE, m.surface_by_name(c.name)->id, handle_of(&m)};
    ProSurface surf = nullptr;
    ASSERT_EQ(ProGeomitemToSurface(&item, &surf), PRO_TK_NO_ERROR);
    ProSrftype type = 0;
    ASSERT_EQ(ProSurfaceTypeGet(surf, &type), PRO_TK_NO_ERROR);
    EXPECT_EQ(type, c.type) << c.name;
    ProGeomitemdata *data = nullptr;
    ASSERT_EQ(ProSurfaceDataGet(surf, &data), PRO_TK_NO_ERROR);
    const ProSurfacedata *sd = data->data.p_surface_data;
    EXPECT_EQ(sd->orient, c.orient) << c.name;
    const double *e1 = type == PRO_SRF_PLANE ? sd->srf_shape.plane.e1 : sd->srf_shape.cylinder.e1;
    const double *e2 = type == PRO_SRF_PLANE ? sd->srf_shape.plane.e2 : sd->srf_shape.cylinder.e2;
    const double *e3 = type == PRO_SRF_PLANE ? sd->srf_shape.plane.e3 : sd->srf_shape.cylinder.e3;
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(e3[k], c.e3[k]) << c.name;
    // A right-handed frame: e1 x e2 = e3.
    EXPECT_NEAR(e1[1] * e2[2] - e1[2] * e2[1], e3[0], 1e-12) << c.name;
    EXPECT_NEAR(e1[2] * e2[0] - e1[0] * e2[2], e3[1], 1e-12) << c.name;
    EXPECT_NEAR(e1[0] * e2[1] - e1[1] * e2[0], e3[2], 1e-12) << c.name;
    ASSERT_EQ(ProGeomitemdataFree(&data), PRO_TK_NO_ERROR);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(ProGeomitemdataFree(&data), PRO_TK_BAD_INPUTS);
}

INSTANTIATE_TEST_SUITE_P(Picks, Surfaces,
                         ::testing::Values(SurfaceCase{"FRONT", PRO_SRF_PLANE, {0, 0, 1}, 1},
                                           SurfaceCase{"TOP", PRO_SRF_PLANE, {0, 1, 0}, 1},
                                           SurfaceCase{"RIGHT", PRO_SRF_PLANE, {1, 0, 0}, 1},
                                           SurfaceCase{"BLOCK_BACK", PRO_SRF_PLANE, {0, 0, 1}, -1},
                                           SurfaceCase{"BLOCK_LEFT", PRO_SRF_PLANE, {-1, 0, 0}, 1},
                                           SurfaceCase{"HOLE", PRO_SRF_CYL, {0, 0, 1}, -1}),
                         casenames::NamedBy<&SurfaceCase::name>());

TEST_F(Picks, TheChamferLeansAndAFeatureOrAGoneIdGivesNoSurface)
{
    Model &m = *current_model();
    // The chamfer is neither perpendicular nor parallel to FRONT's neighbours.
    Surface *ch = m.surface_by_name("BLOCK_CHAMFER");
    EXPECT_NEAR(ch->e3[0], std::sqrt(0.5), 1e-12);
    ProGeomitem feature_item{PRO_FEATURE, 1, handle_of(&m)};
    ProSurface surf;
    EXPECT_EQ(ProGeomitemToSurface(&feature_item, &surf), PRO_TK_BAD_INPUTS);
    ProGeomitem gone{PRO_SURFACE, 999, handle_of(&m)};
    EXPECT_EQ(ProGeomitemToSurface(&gone, &surf), PRO_TK_E_NOT_FOUND);
}

TEST_F(Picks, PointsHighlightsAndOwnSelections)
{
    Model &m = *current_model();
    user("pick BLOCK_FRONT at 10 20 30\n");
    ProSelection s = nullptr;
    ASSERT_EQ(pick("face", &s), PRO_TK_NO_ERROR);
    Pro3dPnt p;
    ASSERT_EQ(ProSelectionPoint3dGet(s, p), PRO_TK_NO_ERROR);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 30);
    int face = m.surface_by_name("BLOCK_FRONT")->id;
    EXPECT_EQ(m.highlights.at({PRO_SURFACE, face}), PRO_COLOR_HIGHLITE);   // the host highlights a pick
    ASSERT_EQ(ProSelectionUnhighlight(s), PRO_TK_NO_ERROR);
    EXPECT_EQ(m.highlights.count({PRO_SURFACE, face}), 0u);

    ProFeature feature{PRO_FEATURE, m.feature_by_name("BLOCK")->id, handle_of(&m)};
    ProSelection own = nullptr;
    ASSERT_EQ(ProSelectionAlloc(nullptr, &feature, &own), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSelectionHighlight(own, PRO_COLOR_WARNING), PRO_TK_NO_ERROR);
    EXPECT_EQ(m.highlights.at({PRO_FEATURE, feature.id}), PRO_COLOR_WARNING);
    user("pick FRONT\n");
    ProSelection other = nullptr;
    ASSERT_EQ(pick("datum", &other), PRO_TK_NO_ERROR);
    EXPECT_EQ(item_of(own).id, feature.id);   // an own selection is not ended by a pick
    ASSERT_EQ(ProSelectionUnhighlight(own), PRO_TK_NO_ERROR);
    ASSERT_EQ(ProSelectionFree(&own), PRO_TK_NO_ERROR);

    ProFeature missing{PRO_FEATURE, 999, handle_of(&m)};
    EXPECT_EQ(ProSelectionAlloc(nullptr, &missing, &own), PRO_TK_E_NOT_FOUND);
}

// Handles of a replaced model name nothing, however often the model was replaced since (a new
// model may be made at the old one's address); picks end with their model, and the add-in's
// own selections of it are refused by every call but the one that frees them.
TEST_F(Picks, HandlesOfAReplacedModelAreRefused)
{
    std::vector<ProMdl> old;
    std::vector<ProSurface> old_surfaces;
    for (int k = 0; k < 12; ++k) {
        ProMdl m = nullptr;
        ASSERT_EQ(ProMdlCurrentGet(&m), PRO_TK_NO_ERROR);
        ProGeomitem item{PRO_SURFACE, current_model()->surface_by_name("FRONT")->id, m};
        ProSurface surface = nullptr;
        ASSERT_EQ(ProGeomitemToSurface(&item, &surface), PRO_TK_NO_ERROR);
        old.push_back(m);
        old_surfaces.push_back(surface);
        new_part_model();
        for (size_t i = 0; i < old.size(); ++i) {
            ProMdlType type;
            EXPECT_EQ(ProMdlTypeGet(old[i], &type), PRO_TK_BAD_INPUTS) << "handle " << i << " after " << k + 1;
            ProSrftype st;
            EXPECT_EQ(ProSurfaceTypeGet(old_surfaces[i], &st), PRO_TK_BAD_INPUTS) << "surface " << i << " after " << k + 1;
        }
    }
    ProMdl now = nullptr;
    ASSERT_EQ(ProMdlCurrentGet(&now), PRO_TK_NO_ERROR);
    ProMdlType type;
    EXPECT_EQ(ProMdlTypeGet(now, &type), PRO_TK_NO_ERROR);
}

// The case: the session line that replaces the model.
class Replacements : public Picks, public ::testing::WithParamInterface<const char *> {};

TEST_P(Replacements, SelectionsDoNotSurviveANewOrLoadedModel)
{
    const char *replace = GetParam();
    const std::string saved = scratch("picks.json");
    user("save " + saved + "\npick FRONT\n" + replace + (std::string(replace) == "model load" ? " " + saved : "") +
         "\ntype x\n");
    ProSelection picked = nullptr, copy = nullptr;
    ASSERT_EQ(pick("datum", &picked), PRO_TK_NO_ERROR) << error();
    ASSERT_EQ(ProSelectionCopy(picked, &copy), PRO_TK_NO_ERROR);
    char16_t buf[4];
    ASSERT_EQ(ProMessageStringRead(4, buf), PRO_TK_NO_ERROR) << error();   // the model is replaced first
    ProModelitem item{};
    EXPECT_EQ(ProSelectionModelitemGet(picked, &item), PRO_TK_BAD_INPUTS) << replace;
    EXPECT_EQ(ProSelectionModelitemGet(copy, &item), PRO_TK_BAD_INPUTS) << replace;
    Pro3dPnt p;
    EXPECT_EQ(ProSelectionPoint3dGet(copy, p), PRO_TK_BAD_INPUTS) << replace;
    ProSelection again = nullptr;
    EXPECT_EQ(ProSelectionCopy(copy, &again), PRO_TK_BAD_INPUTS) << replace;
    EXPECT_EQ(ProSelectionFree(&copy), PRO_TK_NO_ERROR) << replace;
    EXPECT_EQ(release_unreleased(), "") << replace;
    std::remove(saved.c_str());
}

}  // namespace

namespace {

// A model replaced while the host waits for a pick (a host line between the events) ends the
// pick as an abort: the candidates named the old model, which is gone.
TEST_P(Replacements, AModelReplacedWhileAPickWaitsEndsThePick)
{
    const char *replace = GetParam();
    const std::string saved = scratch("picks-wait.json");
    user("save " + saved + "\n" + replace + (std::string(replace) == "model load" ? " " + saved : "") +
         "\npick FRONT\n");
    ProSelection *sel = nullptr;
    int n = -1;
    EXPECT_EQ(ProSelect("datum", 2, nullptr, nullptr, nullptr, nullptr, &sel, &n), PRO_TK_USER_ABORT) << replace;
    EXPECT_TRUE(transcript_has("the model was replaced")) << replace;
    EXPECT_EQ(release_unreleased(), "") << replace;
    std::remove(saved.c_str());
}

INSTANTIATE_TEST_SUITE_P(Picks, Replacements, ::testing::Values("model new", "model load"), casenames::NamedByValue());

}  // namespace
