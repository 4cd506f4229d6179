// The model file: a save and a load give the same model; a broken, truncated or foreign file
// is refused with a message naming the file and what is wrong, and the open model stays.

#include "fixture.h"

#include "modelfile.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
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
    const std::string path = "hostmodel_roundtrip.json";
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

TEST_F(ModelFiles, ABrokenOrForeignFileIsRefusedAndTheModelStays)
{
    build();
    const std::string good = model_to_text(model());
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    struct Case {
        const char *what;
        std::string text;
        const char *says;
    } cases[] = {
        {"an empty file", "", "empty"},
        {"a truncated file", good.substr(0, good.size() / 2), "broken or cut short"},
        {"no JSON at all", "PK\x03\x04 zip", "broken or cut short"},
        {"foreign JSON", "{\"name\": \"something else\"}", "not a vyxhost model file"},
        {"another format", replaced("\"vyxhost-model\"", "\"other\""), "its format is \"other\""},
        {"a later version", replaced("\"version\": 1", "\"version\": 2"), "version 2"},
        {"a missing field", replaced("\"next_id\"", "\"next_idx\""), "model: \"next_id\" is missing"},
        {"a wrong kind", replaced("\"units\": 11", "\"units\": \"mm\""), "model.units: not a whole number"},
        {"a bad unit code", replaced("\"units\": 11", "\"units\": 7"), "no unit code"},
        {"an entity of no kind", replaced("\"type\": 8", "\"type\": 99"), "entities[3].type: 99"},
        {"a string parameter too long",
         replaced("\"NORVEL \xc5\xbd\xc3\xa9\"", "\"" + std::string(81, 'x') + "\""), "longer than 80"},
        {"a selection of nothing", replaced("\"item_id\": 2", "\"item_id\": 4000"), "which the model does not have"},
        {"an entity id at next_entity", replaced("\"next_entity\": 6", "\"next_entity\": 5"),
         "entities[4].id: 5 is used twice or not below next_entity"},
        {"a feature id that a surface has", replaced("\"id\": 16,", "\"id\": 15,"), "features[4].id: 15 is used twice"},
        {"too deeply nested", std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
    };
    for (const Case &c : cases) {
        const std::string path = "hostmodel_bad.json";
        write_file(path, c.text);
        Model *before = &model();
        std::string error;
        EXPECT_FALSE(load_model(path, error)) << c.what;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(&model(), before) << c.what;
        EXPECT_EQ(model_to_text(model()), good) << c.what;
        std::remove(path.c_str());
    }
    std::string error;
    EXPECT_FALSE(load_model("hostmodel_no_such_file.json", error));
    EXPECT_NE(error.find("hostmodel_no_such_file.json: cannot be opened"), std::string::npos);
}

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
    // The target is a directory: the temporary file is written, the rename fails, and neither
    // the directory nor a stray temporary file is left changed behind.
    const std::string dir = "hostmodel_target_dir";
    mkdir(dir.c_str(), 0755);
    build();
    std::string error;
    EXPECT_FALSE(save_model(model(), dir, error));
    EXPECT_EQ(error.rfind(dir + ": cannot be written", 0), 0u) << error;
    struct stat st{};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    for (auto &entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find(dir + ".tmp"), std::string::npos) << entry.path();
    rmdir(dir.c_str());
    EXPECT_FALSE(save_model(model(), "hostmodel_no_such_dir/model.json", error));
    EXPECT_NE(error.find("hostmodel_no_such_dir/model.json: cannot be written"), std::string::npos) << error;
}

}  // namespace
