// The model file: a save and a load give the same model; a broken, truncated or foreign file
// is refused with a message naming the file and what is wrong, and the open model stays; the
// nesting and tree depth limits hold at their exact values; a solved section's dimension values
// are measured from its geometry. Each refused file runs as a test of its own, named after its
// row.

#include "fixture.h"

#include "case_names.h"
#include "modelfile.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

using namespace vyx::host;

class ModelFiles : public ModelTest {
protected:
    // A model with a complete text feature: section, dimensions, parameters, a name.
    int build()
    {
        ProSection s = nullptr;
        ProElement tree = nullptr, std_section = nullptr;
        ProFeature f = incomplete_feature(&s, &tree, &std_section);
        int t = 0, r = 0;
        projections(s, t, r);
        auto o = point(10, 5);
        int origin = add_entity(s, &o);
        dim(s, r, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, 5, 5);
        dim(s, t, SECPNT_WHOLE, origin, SECPNT_CENTER, PRO_TK_DIM_LINE_POINT, 10, 2.5);
        Pro2dPnt pts[3] = {{10, 5}, {12.25, 7.125}, {14.0 / 3, 1e-7}};
        Pro2dSplinedef sp{};
        sp.type = PRO_2D_SPLINE;
        sp.n_points = 3;
        sp.point_arr = pts;
        int spl = add_entity(s, &sp);
        dim(s, origin, SECPNT_CENTER, spl, SECPNT_END, PRO_TK_DIM_PNT_PNT_HORIZ, 7, 1);
        Pro2dArcdef arc{};
        arc.type = PRO_2D_ARC;
        arc.center[0] = 20;
        arc.radius = 2.5;
        arc.end_angle = 1.25;
        add_entity(s, &arc);
        EXPECT_TRUE(solve(s).empty());
        add(std_section, 458, PRO_VALUE_TYPE_POINTER, 0, s);
        ProFeatureCreateOptions opt[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
        EXPECT_EQ(ProFeatureRedefine(nullptr, &f, tree, opt, 1, nullptr), PRO_TK_NO_ERROR);
        ProElementFree(&tree);
        EXPECT_EQ(ProModelitemNameSet(&f, u"VyxTEXT_id_8"), PRO_TK_NO_ERROR);
        ProParamvalue v{};
        ProParameter p{};
        char16_t text[] = u"NORVEL \u017d\u00e9";   // beyond ASCII
        ProParamvalueSet(&v, text, PRO_PARAM_STRING);
        EXPECT_EQ(ProParameterCreate(&f, u"VYXT_LINE", &v, &p), PRO_TK_NO_ERROR);
        double size = 0.1;
        ProParamvalueSet(&v, &size, PRO_PARAM_DOUBLE);
        EXPECT_EQ(ProParameterCreate(&f, u"VYXT_SIZE", &v, &p), PRO_TK_NO_ERROR);
        int j = 2;
        ProParamvalueSet(&v, &j, PRO_PARAM_INTEGER);
        EXPECT_EQ(ProParameterCreate(&f, u"VYXT_JUSTIFY", &v, &p), PRO_TK_NO_ERROR);
        return f.id;
    }
    static std::string read_file(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write_file(const std::string &path, const std::string &text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
};

TEST_F(ModelFiles, SaveThenLoadGivesTheSameModel)
{
    int id = build();
    const std::string path = scratch("roundtrip.json");
    std::string error;
    ASSERT_TRUE(save_model(model(), path, error)) << error;
    std::string first = read_file(path);
    EXPECT_EQ(first, model_to_text(model()));
    Model *before = &model();
    ASSERT_TRUE(load_model(path, error)) << error;
    EXPECT_NE(&model(), before);
    EXPECT_EQ(model_to_text(model()), first);   // nothing lost or changed on the way

    // The loaded feature works as the saved one did.
    Feature *f = model().feature(id);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->complete);
    EXPECT_EQ(to_utf8(f->name), "VyxTEXT_id_8");
    ASSERT_EQ(f->parameters.size(), 3u);
    EXPECT_EQ(f->parameters[0].value.s, u"NORVEL \u017d\u00e9");
    EXPECT_EQ(f->parameters[1].value.d, 0.1);
    ProFeature handle{PRO_FEATURE, id, handle_of(&model())};
    ProSection s = section_of_feature(handle);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ids(s).size(), 5u);
    std::shared_ptr<Section> sec = section_of(s);
    EXPECT_EQ(sec->entities[3]->pts[5], 1e-7);
    EXPECT_EQ(sec->entities[3]->pts[4], 14.0 / 3);   // doubles round-trip exactly
    EXPECT_TRUE(solve(s).empty());
    // Its tree still holds the sketch plane and its section, and a copy of it can be made.
    ProElement copy = nullptr;
    ASSERT_EQ(ProFeatureElemtreeCreate(&handle, &copy), PRO_TK_NO_ERROR);
    ProElementFree(&copy);
    std::remove(path.c_str());
}

// A broken or foreign model file: its text, made from the text of the model of build(), and
// what the refusal says.
struct BrokenFile {
    const char *what;
    std::function<std::string(const std::string &good)> text;
    const char *says;
};

void PrintTo(const BrokenFile &c, std::ostream *os)
{
    *os << c.what;
}

// A text of its own, whatever the good one.
std::function<std::string(const std::string &)> text_of(std::string text)
{
    return [text](const std::string &) { return text; };
}

// The good text with its first "from" replaced by "to".
std::function<std::string(const std::string &)> replaced(std::string from, std::string to)
{
    return [from, to](const std::string &good) {
        std::string t = good;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
}

class BrokenFiles : public ModelFiles, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFiles, ABrokenOrForeignFileIsRefusedAndTheModelStays)
{
    const BrokenFile &c = GetParam();
    build();
    const std::string good = model_to_text(model());
    const std::string path = scratch("bad.json");
    write_file(path, c.text(good));
    Model *before = &model();
    std::string error;
    EXPECT_FALSE(load_model(path, error)) << c.what;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(&model(), before) << c.what;
    EXPECT_EQ(model_to_text(model()), good) << c.what;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    ModelFiles, BrokenFiles,
    ::testing::Values(
        BrokenFile{"an empty file", text_of(""), "empty"},
        BrokenFile{"a truncated file", [](const std::string &good) { return good.substr(0, good.size() / 2); },
                   "broken or cut short"},
        BrokenFile{"no JSON at all", text_of("PK\x03\x04 zip"), "not JSON text"},
        BrokenFile{"foreign JSON", text_of("{\"name\": \"something else\"}"), "not a vyxhost model file"},
        BrokenFile{"another format", replaced("\"vyxhost-model\"", "\"other\""), "its format is \"other\""},
        BrokenFile{"a later version", replaced("\"version\": 1", "\"version\": 2"), "version 2"},
        BrokenFile{"a missing field", replaced("\"next_id\"", "\"next_idx\""), "model: \"next_id\" is missing"},
        BrokenFile{"a wrong kind", replaced("\"units\": 11", "\"units\": \"mm\""), "model.units: not a whole number"},
        BrokenFile{"a bad unit code", replaced("\"units\": 11", "\"units\": 7"), "no unit code"},
        BrokenFile{"an entity of no kind", replaced("\"type\": 8", "\"type\": 99"), "entities[3].type: 99"},
        BrokenFile{"a string parameter too long",
                   replaced("\"NORVEL \xc5\xbd\xc3\xa9\"", "\"" + std::string(81, 'x') + "\""), "longer than 80"},
        BrokenFile{"a selection of nothing", replaced("\"item_id\": 2", "\"item_id\": 4000"),
                   "which the model does not have"},
        BrokenFile{"an entity id at next_entity", replaced("\"next_entity\": 6", "\"next_entity\": 5"),
                   "entities[4].id: 5 is used twice or not below next_entity"},
        BrokenFile{"a feature id that a surface has", replaced("\"id\": 16,", "\"id\": 15,"),
                   "features[4].id: 15 is used twice"},
        BrokenFile{"too deeply nested", text_of(std::string(100000, '[') + std::string(100000, ']')), "nested deeper"}),
    casenames::NamedBy<&BrokenFile::what>());

TEST_F(ModelFiles, AMissingFileIsNamed)
{
    build();
    std::string error;
    EXPECT_FALSE(load_model("hostmodel_no_such_file.json", error));
    EXPECT_NE(error.find("hostmodel_no_such_file.json: cannot be opened"), std::string::npos);
}

// A directory, a device that never ends, a file larger than a model can be: each named.
struct UnreadableFile {
    const char *what;
    std::string path;
    std::string says;
};

void PrintTo(const UnreadableFile &c, std::ostream *os)
{
    *os << c.what;
}

class UnreadableFiles : public ModelFiles, public ::testing::WithParamInterface<UnreadableFile> {};

TEST_P(UnreadableFiles, AFileThatCannotBeReadIsNamed)
{
    const UnreadableFile &c = GetParam();
    build();
    std::string error;
    EXPECT_FALSE(load_model(c.path, error)) << c.path;
    EXPECT_EQ(error, c.says);
}

INSTANTIATE_TEST_SUITE_P(ModelFiles, UnreadableFiles,
                         ::testing::Values(UnreadableFile{"a directory", ".", ".: is a directory, not a model file"},
                                           UnreadableFile{"a device that never ends", "/dev/zero",
                                                          "/dev/zero: larger than a model file may be (64 MiB)"}),
                         casenames::NamedBy<&UnreadableFile::what>());

TEST_F(ModelFiles, ATreeAtTheDepthLimitIsReadAndOneLevelMoreIsRefused)
{
    // The feature type element (level 2 of the text feature's tree) given a chain of elements
    // below it, down to level 64 and to level 65.
    build();
    const std::string good = model_to_text(model());
    const std::string type_element = "\"id\": 387,";
    ASSERT_NE(good.find(type_element), std::string::npos);
    auto with_levels = [&](int levels) {
        std::string chain = "{\"id\": 1}";
        for (int level = levels - 1; level > 2; --level)
            chain = "{\"id\": 1, \"children\": [" + chain + "]}";
        std::string t = good;
        return t.replace(t.find(type_element), type_element.size(), "\"children\": [" + chain + "], " + type_element);
    };
    std::string error;
    std::unique_ptr<Model> at_limit = model_from_text(with_levels(64), "deep.json", error);
    EXPECT_NE(at_limit, nullptr) << error;
    std::unique_ptr<Model> beyond = model_from_text(with_levels(65), "deeper.json", error);
    EXPECT_EQ(beyond, nullptr);
    EXPECT_NE(error.find("deeper.json: "), std::string::npos) << error;
    EXPECT_NE(error.find("the tree is deeper than 64 levels"), std::string::npos) << error;
}

// An inconsistent model is refused, naming the field: what the file says must agree with
// itself and with its geometry, every key is given once, and what is measured from the
// geometry is measured again.
struct Inconsistent {
    const char *name;
    std::function<void(nlohmann::json &)> change;        // on the parsed file, or
    std::function<std::string(const std::string &)> edit;   // on its text
    const char *says;   // after "FILE: "
};

void PrintTo(const Inconsistent &c, std::ostream *os)
{
    *os << c.name;
}

class ModelFileRefusal : public ModelFiles, public ::testing::WithParamInterface<Inconsistent> {};

TEST_P(ModelFileRefusal, NamesTheField)
{
    build();
    const std::string good = model_to_text(model());
    std::string text = good;
    if (GetParam().change) {
        nlohmann::json j = nlohmann::json::parse(good);
        GetParam().change(j);
        text = j.dump(1, '\t');
    } else {
        text = GetParam().edit(good);
    }
    ASSERT_FALSE(text == good) << "the case changes nothing";
    std::string error;
    EXPECT_EQ(model_from_text(text, "m.json", error), nullptr);
    EXPECT_EQ(error.substr(0, std::min(error.size(), 8 + std::string(GetParam().says).size())),
              std::string("m.json: ") + GetParam().says)
        << error;
}

// The text feature of build() is the fifth feature; its section's first entities are the
// projections of TOP and RIGHT, then the origin point.
nlohmann::json &text_section(nlohmann::json &j)
{
    return j["model"]["features"][4]["section"];
}

std::string twice(const std::string &text, const std::string &part)
{
    std::string t = text;
    size_t at = t.find(part);
    return at == std::string::npos ? t : t.insert(at, part + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelFileRefusal,
    ::testing::Values(
        Inconsistent{"DimensionToAMissingEntityWhileSolved",
                     [](nlohmann::json &j) { text_section(j)["dimensions"][0]["refs"][1][0] = 99; }, nullptr,
                     "model.features[4].section.solved: true, and the section does not solve: dimension 1:"},
        Inconsistent{"AMeasuredValueTheGeometryContradicts",
                     [](nlohmann::json &j) { text_section(j)["dimensions"][1]["value"] = 123.5; }, nullptr,
                     "model.features[4].section.dimensions[1].value: 123.5, and the geometry measures 5"},
        Inconsistent{"PlaneAxesParallel", [](nlohmann::json &j) { j["model"]["surfaces"][0]["e2"] = {1.0, 0.0, 0.0}; },
                     nullptr, "model.surfaces[0].e2: not perpendicular to e1"},
        Inconsistent{"PlaneAxesAtAnObtuseAngle",
                     [](nlohmann::json &j) { j["model"]["surfaces"][0]["e2"] = {-0.6, 0.8, 0.0}; }, nullptr,
                     "model.surfaces[0].e2: not perpendicular to e1"},
        Inconsistent{"PlaneAxisOfZeroLength", [](nlohmann::json &j) { j["model"]["surfaces"][1]["e1"] = {0.0, 0.0, 0.0}; },
                     nullptr, "model.surfaces[1].e1: not of unit length"},
        Inconsistent{"NormalNotTheCrossOfTheAxes",
                     [](nlohmann::json &j) { j["model"]["surfaces"][0]["e3"] = {0.0, 0.0, -1.0}; }, nullptr,
                     "model.surfaces[0].e3: not e1 x e2"},
        Inconsistent{"AnEmptyExtent", [](nlohmann::json &j) { j["model"]["surfaces"][2]["uv"] = {5.0, 0.0, 5.0, 10.0}; },
                     nullptr, "model.surfaces[2].uv: an empty extent"},
        Inconsistent{"AnExtentEmptyInV",
                     [](nlohmann::json &j) { j["model"]["surfaces"][2]["uv"] = {0.0, 5.0, 10.0, 5.0}; }, nullptr,
                     "model.surfaces[2].uv: an empty extent"},
        Inconsistent{"APickPointOffThePlane",
                     [](nlohmann::json &j) { j["model"]["surfaces"][0]["pick_point"] = {0.0, 0.0, 5.0}; }, nullptr,
                     "model.surfaces[0].pick_point: not on the surface"},
        Inconsistent{"APickPointOffTheCylinder",
                     [](nlohmann::json &j) { j["model"]["surfaces"][10]["pick_point"] = {70.0, 25.0, 15.0}; }, nullptr,
                     "model.surfaces[10].pick_point: not on the surface"},
        Inconsistent{"ACylinderOfNoRadius", [](nlohmann::json &j) { j["model"]["surfaces"][10]["radius"] = 0.0; }, nullptr,
                     "model.surfaces[10].radius: not above 0"},
        Inconsistent{"ASurfaceListedTwice", [](nlohmann::json &j) { j["model"]["features"][3]["surfaces"].push_back(8); },
                     nullptr, "model.features[3].surfaces[8]: surface 8 is listed twice"},
        Inconsistent{"AnEntityKindAgainstItsType",
                     [](nlohmann::json &j) { text_section(j)["entities"][2]["kind"] = "arc"; }, nullptr,
                     "model.features[4].section.entities[2].kind: \"arc\" is not the kind of type 1 (point)"},
        Inconsistent{"AnEntityWithoutItsKind", [](nlohmann::json &j) { text_section(j)["entities"][2].erase("kind"); },
                     nullptr, "model.features[4].section.entities[2]: \"kind\" is missing"},
        Inconsistent{"ATopKeyTwice", nullptr, [](const std::string &t) { return twice(t, "\"format\": \"vyxhost-model\","); },
                     "format: the key \"format\" is listed twice in one object"},
        Inconsistent{"ANestedKeyTwice", nullptr, [](const std::string &t) { return twice(t, "\"datum\": true,"); },
                     "model.surfaces[0].datum: the key \"datum\" is listed twice in one object"},
        Inconsistent{"NestedTooDeep", nullptr,
                     [](const std::string &t) {
                         std::string deep = std::string(300, '[') + std::string(300, ']');
                         std::string u = t;
                         return u.replace(u.find("\"PRT0001\""), 9, deep);
                     },
                     "model.name[0][0][0]"},
        Inconsistent{"AHugeId", nullptr,
                     [](const std::string &t) {
                         std::string u = t;
                         size_t at = u.find("\"next_id\": ") + 11;
                         return u.replace(at, u.find(',', at) - at, "123456789012345678901234567890");
                     },
                     "model.next_id: 1.2345678901234568e+29 is out of range (1 to 1073741824)"},
        Inconsistent{"ANumberOutOfRange", nullptr,
                     [](const std::string &t) {
                         std::string u = t;
                         return u.replace(u.find("\"radius\": 0.0"), 13, "\"radius\": 1e999");
                     },
                     "not a model file (broken or cut short) at model.surfaces[0].radius: number overflow"},
        Inconsistent{"ANumberOutOfRangeInTheSecondSurface", nullptr,
                     [](const std::string &t) {
                         std::string u = t;
                         size_t second = u.find("\"radius\": 0.0", u.find("\"radius\": 0.0") + 1);
                         return second == std::string::npos ? u : u.replace(second, 13, "\"radius\": 1e999");
                     },
                     "not a model file (broken or cut short) at model.surfaces[1].radius: number overflow"}),
    [](const ::testing::TestParamInfo<Inconsistent> &i) { return std::string(i.param.name); });

// A feature made from a tree is a datum curve whose section has the frame the tree sets.
INSTANTIATE_TEST_SUITE_P(
    Trees, ModelFileRefusal,
    ::testing::Values(
        Inconsistent{"ACurveTreeInAFeatureOfAnotherType", [](nlohmann::json &j) { j["model"]["features"][4]["type"] = 923; },
                     nullptr, "model.features[4].type: 923, and the tree makes a datum curve (949)"},
        Inconsistent{"AnOrientationOtherThanTheTrees", [](nlohmann::json &j) { text_section(j)["frame"]["orient"] = 3; },
                     nullptr, "model.features[4].section.frame.orient: 3, and the tree's element 454 says 1"},
        Inconsistent{"AViewDirectionOtherThanTheTrees",
                     [](nlohmann::json &j) { text_section(j)["frame"]["view_dir"] = -1; }, nullptr,
                     "model.features[4].section.frame.view_dir: -1, and the tree's element 452 says 1"},
        Inconsistent{"PlaneAndReferenceSwapped",
                     [](nlohmann::json &j) {
                         nlohmann::json &frame = text_section(j)["frame"];
                         std::swap(frame["plane"], frame["reference"]);
                     },
                     nullptr, "model.features[4].section.frame.plane: 4, and the tree's element 451 says 2"},
        Inconsistent{"NoFrameWhereTheTreeSetsOne", [](nlohmann::json &j) { text_section(j)["frame"] = nullptr; }, nullptr,
                     "model.features[4].section.frame: none, and the tree's element 448 sets one"}),
    [](const ::testing::TestParamInfo<Inconsistent> &i) { return std::string(i.param.name); });

// A file that is not JSON text at all (a zero byte, a control byte) is named as such, not as
// JSON cut short at its first byte.
struct NotJson {
    const char *what;
    std::string text;
    const char *says;
};

void PrintTo(const NotJson &c, std::ostream *os)
{
    *os << c.what;
}

class NotJsonText : public ModelFiles, public ::testing::WithParamInterface<NotJson> {};

TEST_P(NotJsonText, AFileThatIsNotJsonTextIsNamedSo)
{
    const NotJson &c = GetParam();
    std::string error;
    EXPECT_EQ(model_from_text(c.text, "m.json", error), nullptr);
    EXPECT_EQ(error, c.says);
}

INSTANTIATE_TEST_SUITE_P(
    ModelFiles, NotJsonText,
    ::testing::Values(NotJson{"a zero byte", std::string("\0\0\0\x01binary", 10),
                              "m.json: not a model file: not JSON text (a byte 0x00 at 1:1)"},
                      NotJson{"an escape byte", std::string("{\n \"format\": \"vyx\x1bhost-model\"}"),
                              "m.json: not a model file: not JSON text (a byte 0x1b at 2:16)"}),
    casenames::NamedBy<&NotJson::what>());

TEST_F(ModelFiles, EveryCutAndManyChangedBytesAreReadSafely)
{
    // Whatever a damaged file holds, it is read or refused whole; the open model stays when it
    // is refused, and nothing is read outside the text (the sanitizer build sees to that).
    build();
    const std::string good = model_to_text(model());
    Model *before = &model();
    size_t refused = 0, cases = 0;
    auto attempt = [&](const std::string &text) {
        std::string error;
        std::unique_ptr<Model> m = model_from_text(text, "damaged.json", error);
        ++cases;
        if (!m) {
            ++refused;
            EXPECT_EQ(error.rfind("damaged.json: ", 0), 0u) << error;
        }
    };
    for (size_t cut = 0; cut < good.size(); cut += 11)
        attempt(good.substr(0, cut));
    unsigned seed = 12345;
    for (int k = 0; k < 800; ++k) {
        seed = seed * 1103515245u + 12345u;
        std::string t = good;
        size_t at = (seed >> 8) % t.size();
        t[at] = static_cast<char>("0123456789-.e\"{}[],: aZ\x01\xff"[(seed >> 20) % 24]);
        attempt(t);
    }
    EXPECT_EQ(&model(), before);
    EXPECT_EQ(model_to_text(model()), good);
    EXPECT_GT(refused, cases / 2);
}

TEST_F(ModelFiles, ASaveThatFailsLeavesWhatWasThere)
{
    // The target is a directory: it is refused, and neither the directory nor a stray
    // temporary file is left changed behind (in a directory of the test's own).
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(::testing::TempDir()) / ("hostmodel-fail-" + std::to_string(getpid()));
    fs::remove_all(parent);
    fs::create_directories(parent);
    const std::string dir = (parent / "hostmodel_target_dir").string();
    mkdir(dir.c_str(), 0755);
    build();
    std::string error;
    EXPECT_FALSE(save_model(model(), dir, error));
    EXPECT_EQ(error.rfind(dir + ": cannot be written", 0), 0u) << error;
    struct stat st{};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    for (auto &entry : fs::directory_iterator(parent))
        EXPECT_EQ(entry.path(), fs::path(dir)) << "left behind";
    EXPECT_FALSE(save_model(model(), "hostmodel_no_such_dir/model.json", error));
    EXPECT_NE(error.find("hostmodel_no_such_dir/model.json: cannot be written"), std::string::npos) << error;
    fs::remove_all(parent);
}

// The host saves only what it reads back: a model of more items than a model file may hold is
// refused with a message that names the limit, and the file already there stays as it was.
TEST_F(ModelFiles, AModelThatLoadWouldRefuseIsNotSaved)
{
    namespace fs = std::filesystem;
    const fs::path parent = fs::path(::testing::TempDir()) / ("hostmodel-limit-" + std::to_string(getpid()));
    fs::remove_all(parent);
    fs::create_directories(parent);
    const std::string path = (parent / "model.json").string();
    write_file(path, "what was there");
    int id = build();
    ProFeature handle{PRO_FEATURE, id, handle_of(&model())};
    ProSection s = section_of_feature(handle);
    ASSERT_NE(s, nullptr);
    // One spline of a million points: each point is an item of the file.
    std::vector<Pro2dPnt> pts(1000000);
    for (size_t i = 0; i < pts.size(); ++i) {
        pts[i][0] = static_cast<double>(i % 1000);
        pts[i][1] = static_cast<double>(i / 1000);
    }
    Pro2dSplinedef sp{};
    sp.type = PRO_2D_SPLINE;
    sp.n_points = static_cast<int>(pts.size());
    sp.point_arr = pts.data();
    add_entity(s, &sp);
    std::string error;
    EXPECT_FALSE(save_model(model(), path, error));
    EXPECT_EQ(error.rfind(path + ": not written: `model load` would refuse the file: ", 0), 0u) << error;
    EXPECT_NE(error.find("more than 1000000 items"), std::string::npos) << error;
    EXPECT_EQ(read_file(path), "what was there");
    for (auto &entry : fs::directory_iterator(parent))
        EXPECT_EQ(entry.path(), fs::path(path)) << "left behind";
    fs::remove_all(parent);
}

TEST_F(ModelFiles, ASaveKeepsTheModeAndTheLinkOfWhatItReplaces)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("hostmodel-save-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;

    // A private file stays private.
    const std::string secret = (dir / "secret.json").string();
    write_file(secret, "old");
    chmod(secret.c_str(), 0600);
    ASSERT_TRUE(save_model(model(), secret, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(secret), model_to_text(model()));

    // A new file gets the mode any new file gets.
    const std::string fresh = (dir / "fresh.json").string();
    mode_t mask = umask(022);
    ASSERT_TRUE(save_model(model(), fresh, error)) << error;
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // Through a symbolic link: the link stays, its target is written.
    fs::create_symlink("secret.json", dir / "link.json");
    build();
    ASSERT_TRUE(save_model(model(), (dir / "link.json").string(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(read_file(secret), model_to_text(model()));
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A link to nothing is refused, and left as it was.
    fs::create_symlink("nowhere/x.json", dir / "dangling.json");
    EXPECT_FALSE(save_model(model(), (dir / "dangling.json").string(), error));
    EXPECT_NE(error.find("dangling.json: cannot be written: a symbolic link whose target cannot be reached"),
              std::string::npos)
        << error;
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));

    // The longest name the directory holds can be saved.
    const std::string longest = (dir / (std::string(250, 'm') + ".json")).string();
    ASSERT_TRUE(save_model(model(), longest, error)) << error;
    EXPECT_EQ(read_file(longest), model_to_text(model()));
    for (auto &entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".vyxhost-save"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

TEST_F(ModelFiles, ADocumentAtTheNestingLimitIsReadAndOneLevelMoreIsRefused)
{
    // A key the reader does not look at, holding lists inside lists: the innermost of 200 is
    // nested 200 levels below the document's object, the innermost of 201 one level more.
    build();
    const std::string good = model_to_text(model());
    ASSERT_EQ(good[0], '{');
    auto with_lists = [&](int lists) {
        return "{\"extra\": " + std::string(lists, '[') + std::string(lists, ']') + ", " + good.substr(1);
    };
    std::string error;
    std::unique_ptr<Model> at_limit = model_from_text(with_lists(200), "deep.json", error);
    ASSERT_NE(at_limit, nullptr) << error;
    EXPECT_EQ(model_to_text(*at_limit), good);
    EXPECT_EQ(model_from_text(with_lists(201), "deeper.json", error), nullptr);
    std::string place = "extra";
    for (int k = 0; k < 200; ++k)
        place += "[0]";
    EXPECT_EQ(error, "deeper.json: " + place + ": nested deeper than 200 levels");
}

TEST_F(ModelFiles, ASolvedSectionsDimensionWithoutAValueGetsItsMeasuredValue)
{
    // The values of a solved section are measured from its geometry: a file that leaves them
    // out reads as the one that gives them.
    build();
    const std::string good = model_to_text(model());
    nlohmann::json j = nlohmann::json::parse(good);
    ASSERT_TRUE(text_section(j)["solved"].get<bool>());
    ASSERT_FALSE(text_section(j)["dimensions"].empty());
    for (auto &d : text_section(j)["dimensions"])
        d["value"] = nullptr;
    std::string error;
    std::unique_ptr<Model> m = model_from_text(j.dump(1, '\t'), "unmeasured.json", error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(model_to_text(*m), good);
}


// The parser's own refusal names the item of a list it was reading: the count of a list's items
// goes on past numbers, lists and objects alike, however deep. Each case puts a number too large
// for a double at one place of build()'s file.
struct ParsePlace {
    const char *name;
    std::function<nlohmann::json &(nlohmann::json &)> at;
    const char *says;   // after "m.json: "
};

class ModelFileParsePlace : public ModelFiles, public ::testing::WithParamInterface<ParsePlace> {};

TEST_P(ModelFileParsePlace, NamesTheItem)
{
    build();
    nlohmann::json j = nlohmann::json::parse(model_to_text(model()));
    GetParam().at(j) = "overflow here";
    std::string text = j.dump(1, '\t');
    const std::string mark = "\"overflow here\"";
    text.replace(text.find(mark), mark.size(), "1e999");
    std::string error;
    EXPECT_EQ(model_from_text(text, "m.json", error), nullptr);
    EXPECT_EQ(error, std::string("m.json: ") + GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ModelFileParsePlace,
    ::testing::Values(
        ParsePlace{"AfterNumbers", [](nlohmann::json &j) -> nlohmann::json & { return j["model"]["surfaces"][0]["e1"][2]; },
                   "not a model file (broken or cut short) at model.surfaces[0].e1[2]: number overflow parsing '1e999'"},
        ParsePlace{"AfterLists",
                   [](nlohmann::json &j) -> nlohmann::json & { return text_section(j)["entities"][3]["points"][2][1]; },
                   "not a model file (broken or cut short) at model.features[4].section.entities[3].points[2][1]: "
                   "number overflow parsing '1e999'"},
        ParsePlace{"AfterObjectsInAnElementTree",
                   [](nlohmann::json &j) -> nlohmann::json & {
                       return j["model"]["features"][4]["tree"]["children"][2]["children"][0]["children"][1]["children"][3]
                               ["value"]["point"][2];
                   },
                   "not a model file (broken or cut short) at "
                   "model.features[4].tree.children[2].children[0].children[1].children[3].value.point[2]: "
                   "number overflow parsing '1e999'"}),
    [](const ::testing::TestParamInfo<ParsePlace> &i) { return std::string(i.param.name); });

}  // namespace
