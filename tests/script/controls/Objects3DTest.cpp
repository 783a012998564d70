// The script's 3D objects on the real 2D engine, headless, with the engine clock set by hand
// before each frame: SHOW3DOBJ, SET3DZOOM, the 3D effects, erasing and drawing, and what happens
// to objects whose section has no scene or whose control is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/EngineState.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "script/engines/Engine2D.h"
#include "script/engines/PlayEngineFactory.h"
#include "script/Loader.h"
#include "script/controls/Object3D.h"
#include "script/Params.h"
#include "script/ScriptFixture.h"
#include "soft3d/MeshShapes.h"
#include "soft3d/Scene.h"
#include "support/Files.h"
#include "support/Pictures.h"

namespace quarn::test {
namespace {

constexpr uint32_t kBlue = 0x001F;

class Objects3DTest : public ::testing::Test {
public:
    void SetUp() override {
        SetHeadlessMode(true);
        SetDialogsEnabled(false);
        WriteBlockFontPackage("FONTS.VTR");
        WriteBytes("cube.3d", soft3d::EncodeMesh(soft3d::MakeCube(8)));
    }

    // Loads the script on a 64 x 48 engine and activates the scenes, as play does.
    void Load(const std::string& script) {
        dir_.Write("s.qrn", "CREATEENGINE(USESOFTWARE,64,48,T,FONTS.VTR,NOFLIP,NOCAPTURE)\n" + script);
        TZQLoader(quarn_).LoadScriptFile("s.qrn");
        quarn_.ActivateScenes();
    }
    // One frame at engine time t (ms), drawn into the work buffer.
    void FrameAt(int32_t t) {
        TVTEngine& engine = *quarn_.Engine->As2D();
        engine.Time = t;
        DrawTarget = engine.Draw->WorkDesc;
        quarn_.FrameHook();
    }
    // Pixels of the work buffer in columns [left, right) that are not the colour.
    int CountOther(uint32_t colour, int left = 0, int right = 64) {
        const SurfaceView& work = quarn_.Engine->As2D()->Draw->WorkDesc;
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = left; x < right; ++x) n += work.Get(x, y) != colour;
        return n;
    }
    TZQ3DObj& Object(const std::string& name) {
        for (const auto& s : quarn_.Sections)
            for (const auto& c : s->Controls)
                if (c->Name == name) return dynamic_cast<TZQ3DObj&>(*c->Control);
        throw std::runtime_error("no control " + name);
    }
    TObject3DRec& Rec(const std::string& name) { return Object(name).Object; }
    TZQEffect& Command(size_t i) { return *quarn_.MainSection().Commands.at(i); }

    TempDir dir_;
    RecordingMessages messages_;
    PlayEngineFactory engines_{EngineRunOptions{}};
    TQuarn quarn_{messages_, engines_};
};

// A wire cube at (x, y) in the main section.
std::string Cube(const char* name, int x, int y, const char* visible = "VISIBLE") {
    return std::string("CREATE3DOBJ(") + name + ",,cube.3d,,,WIRED,SPHERE," + std::to_string(x) + "," + std::to_string(y) +
           ",1,FALSE," + visible + ")\n";
}

// The words as the loader hands them over (upper case); anything else draws nothing, or maps as
// SPHERE.
TEST(Object3DWords, RenderAndMappingWordsGiveTheirCodes) {
    const std::pair<const char*, int32_t> render[] = {
        {"WIRED", 1}, {"TEXTMAP", 2}, {"SPRTEXTMAP", 3}, {"MULTITEXTMAP", 4}, {"PHONG", 5}, {"TEXTMAPS", 0}, {"", 0},
    };
    for (const auto& [word, code] : render) EXPECT_EQ(RenderModeCode(word), code) << word;
    const std::pair<const char*, int32_t> mapping[] = {
        {"STOREDUV", 0},     {"NORMALSXY", 1}, {"SPHERE", 2},     {"CILINDER", 3},      {"OBJECTSXY", 4},
        {"OBJECTSNEGXY", 5}, {"OBJECTSYX", 8}, {"OBJECTSXZ", 12}, {"OBJECTSNEGXZ", 13}, {"OBJECTSZY", 20},
        {"CYLINDER", 2},     {"", 2},
    };
    for (const auto& [word, code] : mapping) EXPECT_EQ(MappingModeCode(word), code) << word;
}

TEST_F(Objects3DTest, ShowSetsWhatIsGivenKeepsWhatIsEmptyAndABadNumberRaises) {
    Load(Cube("CUBE", 32, 24, "INVISIBLE") + "SHOW3DOBJ(CUBE,,,9000,,,VISIBLE)\nWAIT(100)\n"
         "SHOW3DOBJ(CUBE,$10,-5,,,36000,INVISIBLE)\nWAIT(100)\nSHOW3DOBJ(CUBE,7,1O,,,,VISIBLE)\n");
    const TObject3DRec& r = Rec("CUBE");
    FrameAt(0);
    // Turned a quarter about the viewing axis without moving.
    EXPECT_EQ(std::vector<int32_t>({r.ScreenX, r.ScreenY, r.Alpha, r.Beta, r.Gamma}),
              std::vector<int32_t>({32, 24, 9000, 0, 0}));
    EXPECT_TRUE(r.Visible);
    EXPECT_GT(CountOther(0), 0);
    FrameAt(200);
    EXPECT_EQ(std::vector<int32_t>({r.ScreenX, r.ScreenY, r.Alpha, r.Beta, r.Gamma}),
              std::vector<int32_t>({16, -5, 9000, 0, 36000}));
    EXPECT_FALSE(r.Visible);
    EXPECT_EQ(CountOther(0), 0);  // hidden: erased under its last bounds
    EXPECT_THROW(FrameAt(400), ConversionError);
    EXPECT_TRUE(messages_.Shown.empty());
}

TEST_F(Objects3DTest, MoveAndZoomAreHalfwayAtHalfTheirDurationAndEndAtTheirTargets) {
    Load(Cube("CUBE", 10, 10) + "MOVE3DOBJ(CUBE,30,20,100)\nZOOM3D(CUBE,300,100)\n");
    const TObject3DRec& r = Rec("CUBE");
    const TVN3D& scene = *quarn_.MainSection().Scene;
    FrameAt(1000);  // both start: nothing moves yet
    EXPECT_EQ(std::vector<int32_t>({r.ScreenX, r.ScreenY, scene.Zoom}), std::vector<int32_t>({10, 10, 200}));
    EXPECT_TRUE(Object("CUBE").Work.Busy);
    FrameAt(1050);
    EXPECT_EQ(std::vector<int32_t>({r.ScreenX, r.ScreenY, scene.Zoom}), std::vector<int32_t>({20, 15, 250}));
    EXPECT_TRUE(Command(0).Active && Command(1).Active);
    FrameAt(1100);
    EXPECT_EQ(std::vector<int32_t>({r.ScreenX, r.ScreenY, scene.Zoom}), std::vector<int32_t>({30, 20, 300}));
    EXPECT_FALSE(Command(0).Active || Command(1).Active);
    EXPECT_FALSE(Object("CUBE").Work.Busy);
}

TEST_F(Objects3DTest, RotationsTurnAFullTurnPerDurationAndBetaTurnsTheOtherWay) {
    struct Step {
        int32_t T, Angle;
        bool Active;
    };
    struct Case {
        const char* Command;
        int32_t TObject3DRec::*Angle;
        std::vector<Step> Steps;  // started at t = 1000
    } const cases[] = {
        // A continuous turn reaches exactly a full turn, which stays 36000, and goes on.
        {"ROT3DOBJALFA(CUBE,0,2000,CONTINOUOS)", &TObject3DRec::Alpha,
         {{1500, 9000, true}, {3000, 36000, true}, {3100, 1800, true}}},
        // Counting down from 0 it comes round to 27000, its target: a quarter turn at 9 per ms.
        {"ROT3DOBJBETA(CUBE,27000,4000,NOCONTINOUOS)", &TObject3DRec::Beta, {{1500, 31500, true}, {2000, 27000, false}}},
        // A step over the target does not end the turn: it goes round again.
        {"ROT3DOBJGAMMA(CUBE,9001,4000,NOCONTINOUOS)", &TObject3DRec::Gamma,
         {{2000, 9000, true}, {2001, 9009, true}, {6000, 9000, true}}},
        // Not continuous, the speed is the turn left from the present angle over the duration.
        {"SHOW3DOBJ(CUBE,,,,,27000,VISIBLE)\nROT3DOBJGAMMA(CUBE,36000,900,FALSE)", &TObject3DRec::Gamma,
         {{1450, 31500, true}, {1900, 36000, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        quarn_.FreeSections();
        quarn_.CreateMainSection();
        quarn_.LinesConsumed = 0;
        Load(Cube("CUBE", 32, 24) + c.Command + "\n");
        TZQEffect& rotation = *quarn_.MainSection().Commands.back();
        FrameAt(1000);
        for (const Step& s : c.Steps) {
            FrameAt(s.T);
            EXPECT_EQ(Rec("CUBE").*c.Angle, s.Angle) << s.T;
            EXPECT_EQ(rotation.Active, s.Active) << s.T;
        }
        EXPECT_EQ(Object("CUBE").Work.Busy, c.Steps.back().Active);
    }
}

TEST_F(Objects3DTest, AVeryShortTurnStaysWithinOneTurn) {
    Load(Cube("CUBE", 32, 24) + "ROT3DOBJBETA(CUBE,0,7,CONTINOUOS)\nROT3DOBJGAMMA(CUBE,0,7,CONTINOUOS)\n");
    const TObject3DRec& r = Rec("CUBE");
    std::vector<int32_t> seen;
    for (int32_t t = 0; t < 33 * 2000; t += 33) {
        FrameAt(t);
        ASSERT_TRUE(r.Beta >= 0 && r.Beta <= 36000 && r.Gamma >= 0 && r.Gamma <= 36000) << t;
        seen.push_back(r.Gamma);
    }
    // 33 ms are 4 5/7 turns: the angle moves by 5/7 of a turn each frame, either way.
    EXPECT_EQ(seen[1], 25714);
    FrameAt(0);
    EXPECT_NE(r.Gamma, seen.back());
}

TEST_F(Objects3DTest, AViewingAxisTurnEndsOnceHiddenOrWhenAnotherEffectOfItEnds) {
    const char* cases[] = {
        "ROT3DOBJALFA(CUBE,0,2000,CONTINOUOS)\nWAIT(100)\nSHOW3DOBJ(CUBE,,,,,,INVISIBLE)\n",
        "ROT3DOBJALFA(CUBE,0,2000,CONTINOUOS)\nMOVE3DOBJ(CUBE,20,10,100)\n",
    };
    for (const char* script : cases) {
        SCOPED_TRACE(script);
        quarn_.FreeSections();
        quarn_.CreateMainSection();
        quarn_.LinesConsumed = 0;
        // The same turns about the other axes go on.
        Load(Cube("CUBE", 32, 24) + "ROT3DOBJBETA(CUBE,0,2000,CONTINOUOS)\n" + script);
        // Hidden, or the move ended, in the frame at 1100; the turn ends at its next step.
        for (int32_t t = 1000; t <= 1100; t += 20) FrameAt(t);
        EXPECT_TRUE(Command(1).Active);
        FrameAt(1120);
        EXPECT_FALSE(Command(1).Active);
        EXPECT_TRUE(Command(0).Active);
    }
}

TEST_F(Objects3DTest, SceneCommandsOfASectionWithoutObjectsAndEffectsOnAFreedObjectDoNothing) {
    // The main section has no scene (its only control is a sound without a file); S has one, and
    // frees GONE before GONE's effects are played.
    Load("CREATESOUND(SND,none.wav,FALSE,FALSE)\nSET3DZOOM(ABC)\nZOOM3D(SND,400,10)\nWAIT(100)\nCALL(S)\n[S]\n" +
         Cube("CUBE", 40, 24) + Cube("GONE", 20, 24) +
         "FREE(GONE)\nMOVE3DOBJ(GONE,0,0,10)\nROT3DOBJALFA(GONE,0,10,CONTINOUOS)\nWAIT(100)\n");
    const TZQSection& s = *quarn_.Sections.back();
    for (int32_t t = 0; t <= 300; t += 50) FrameAt(t);
    EXPECT_EQ(quarn_.CurrentSection, &s);
    EXPECT_EQ(s.Scene->Zoom, 200);
    EXPECT_EQ(s.Controls.size(), 1u);
    for (const auto& c : s.Commands) EXPECT_FALSE(c->Active) << c->Keyword;
    EXPECT_TRUE(messages_.Shown.empty());
}

TEST_F(Objects3DTest, ObjectsAreErasedUnderTheirLastBoundsAndAFreedOneIsNotDrawnAgain) {
    // A blue background: the fill colour is a pair of pixels.
    Load("CLEAR($1F001F)\n" + Cube("LEFT", 16, 24) + Cube("RIGHT", 48, 24) +
         "SHOW3DOBJ(LEFT,,,1000,2000,0,VISIBLE)\nWAIT(100)\nSHOW3DOBJ(LEFT,20,,,,,VISIBLE)\nWAIT(100)\n"
         "FREE(LEFT)\nSET3DZOOM(260)\n");
    const SurfaceView& work = quarn_.Engine->As2D()->Draw->WorkDesc;
    const auto leftmost = [&] {
        for (int x = 0; x < 32; ++x)
            if (CountOther(kBlue, x, x + 1) > 0) return x;
        return -1;
    };
    FrameAt(0);
    const int left = CountOther(kBlue, 0, 32), right = CountOther(kBlue, 32, 64), column = leftmost();
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Moved right by 4: the same picture, and nothing of the old one left beside it.
    FrameAt(150);
    EXPECT_EQ(leftmost(), column + 4);
    EXPECT_EQ(CountOther(kBlue, 0, 32), left);
    // Freed, it keeps what it drew last; the scene no longer draws it, but goes on drawing the
    // other object, larger now, erased and drawn again.
    std::vector<uint32_t> before;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) before.push_back(work.Get(x, y));
    FrameAt(300);
    std::vector<uint32_t> after;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x) after.push_back(work.Get(x, y));
    EXPECT_EQ(after, before);
    EXPECT_GT(CountOther(kBlue, 32, 64), right);
}

TEST_F(Objects3DTest, ObjectsOfEveryPartAndSectionAreDrawnInItsPlay) {
    // Part one draws A in the main section; part two draws B in a called section. The engine
    // keeps the last frame.
    dir_.Write("s.qrn", "CREATEENGINE(USESOFTWARE,64,48,T,FONTS.VTR,NOFLIP,NOCAPTURE)\n" + Cube("A", 16, 24) +
                            "SHOW3DOBJ(A,,,,,,VISIBLE)\nWAIT(0)\nENDPART\n"
                            "CALL(B)\n[B]\n" + Cube("B", 48, 24) + "SHOW3DOBJ(B,,,,,,VISIBLE)\nWAIT(0)\nQUIT\n");
    quarn_.Run(ScriptSource{"s.qrn", "", ""});
    EXPECT_GT(CountOther(0, 0, 32), 0);
    EXPECT_GT(CountOther(0, 32, 64), 0);
    EXPECT_TRUE(messages_.Shown.empty());
}

}  // namespace
}  // namespace quarn::test
