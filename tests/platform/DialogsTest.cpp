#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageDesk.h"
#include "platform/Window.h"
#include "platform/sdl/SdlDialogs.h"

namespace quarn {
namespace {

TEST(MessageBox, HeadlessBoxesAreLinesOnStandardError) {
    SetHeadlessMode(true);
    ::testing::internal::CaptureStderr();
    MessageBox("Üzenet", "Ismeretlen parancs: FOO Sor:5");
    MessageBox("", "just text");
    FatalMessageBox("Quarn", "Resource open error.");
    DebugOutput("hidden");
    SetDebugOutputEnabled(true);
    DebugOutput("shown");
    SetDebugOutputEnabled(false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Üzenet: Ismeretlen parancs: FOO Sor:5\njust text\nQuarn: Resource open error.\nshown\n");
    // Nothing waits for a window either.
    EXPECT_TRUE(MessageDesk::Process().Waiting().Empty());
    SetHeadlessMode(false);
}

// A system box that shows what it can (recording it) and refuses the rest.
class StandInBox final : public SystemMessageBox {
public:
    StandInBox(std::vector<std::string>& shown, bool canShow) : shown_(shown), canShow_(canShow) {}
    bool Show(const Message& message) override {
        if (canShow_) shown_.push_back(message.Text + "|" + message.Place);
        return canShow_;
    }

private:
    std::vector<std::string>& shown_;
    bool canShow_;
};

Message Notice(std::string text, std::string place = "") { return {"Üzenet", std::move(text), std::move(place), MessageKind::Notice}; }
Message Fatal(std::string text) { return {"Üzenet", std::move(text), "", MessageKind::Fatal}; }

// Which messages of a run become boxes: a notice once per text, whatever its place line and
// caption; a fatal message every time. Standard error has every one of them.
TEST(MessageDesk, ANoticeIsShownOncePerTextAFatalMessageAlways) {
    struct Case {
        const char* Name;
        std::vector<Message> Run;
        std::vector<std::string> Boxes;
    };
    const std::vector<Case> cases = {
        {"same text twice", {Notice("Cannot open file DEMO.VTR"), Notice("Cannot open file DEMO.VTR")},
         {"Cannot open file DEMO.VTR|"}},
        {"other texts", {Notice("a"), Notice("b"), Notice("a")}, {"a|", "b|"}},
        {"place line ignored",
         {Notice("Hibás egész szám effekt paraméter.", "  at show.qrn:9 in [A]"),
          Notice("Hibás egész szám effekt paraméter.", "  at show.qrn:12 in [B]")},
         {"Hibás egész szám effekt paraméter.|  at show.qrn:9 in [A]"}},
        {"caption ignored", {Notice("x"), {"", "x", "", MessageKind::Notice}}, {"x|"}},
        {"fatal always", {Fatal("Nem létező szekció: B"), Fatal("Nem létező szekció: B")},
         {"Nem létező szekció: B|", "Nem létező szekció: B|"}},
        {"fatal after the same notice", {Notice("Resource open error."), Fatal("Resource open error.")},
         {"Resource open error.|", "Resource open error.|"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> boxes;
        MessageDesk desk(std::make_unique<StandInBox>(boxes, true));
        ::testing::internal::CaptureStderr();
        std::string expectedErr;
        for (const Message& m : c.Run) {
            desk.Show(m);
            expectedErr += MessageLines(m) + "\n";
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedErr) << c.Name;
        EXPECT_EQ(boxes, c.Boxes) << c.Name;
        EXPECT_TRUE(desk.Waiting().Empty()) << c.Name;
    }
}

TEST(MessageDesk, StandardErrorHasTheCaptionTextAndPlaceLine) {
    EXPECT_EQ(MessageLines(Notice("Hibás egész szám effekt paraméter.", "  at show.qrn:9 in [BOUNCE]")),
              "Üzenet: Hibás egész szám effekt paraméter.\n  at show.qrn:9 in [BOUNCE]");
    EXPECT_EQ(MessageLines({"", "[VT Sprite] Load error! File: A.BMP", "", MessageKind::Notice}),
              "[VT Sprite] Load error! File: A.BMP");
}

// The script engine's place, as a link gives it to the desk.
class StandInPlaces final : public MessagePlaces {
public:
    std::string Where() const override { return Now; }
    std::string Now;
};

class StandInGlossary final : public MessageGlossary {
public:
    std::string Meaning(const std::string& text) const override { return text == "Nem létező szekció: B" ? "no such section" : ""; }
};

// While a link lives, a message of its thread without a place line gets the place of the work
// under way and names its file; one of another thread, one with its own place line, one shown while
// nothing is under way, and any after the link is gone, do not. A glossary adds meanings to standard
// error only.
TEST(MessageDesk, ALinkPlacesTheMessagesOfItsThread) {
    std::vector<std::string> boxes;
    MessageDesk desk(std::make_unique<StandInBox>(boxes, true));
    StandInPlaces places;
    const StandInGlossary glossary;
    ::testing::internal::CaptureStderr();
    {
        const MessageDesk::PlacesLink link(desk, places, &glossary);
        places.Now = "show.qrn:9 in [BOUNCE]";
        desk.Show({"VT DShow", "(DirectShow) Error during GraphBuilder.RenderFile.", "", MessageKind::Notice, "BROKEN.MP3"});
        desk.Show(Fatal("Nem létező szekció: B"));
        desk.Show(Notice("own", "  at elsewhere"));
        std::thread([&] { desk.Show(Notice("from a player's thread")); }).join();
        places.Now.clear();
        desk.Show(Notice("between commands"));
    }
    places.Now = "show.qrn:10 in [BOUNCE]";
    desk.Show(Notice("after the run"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "VT DShow: (DirectShow) Error during GraphBuilder.RenderFile.\n"
              "  at show.qrn:9 in [BOUNCE], file BROKEN.MP3\n"
              "Üzenet: Nem létező szekció: B (no such section)\n"
              "  at show.qrn:9 in [BOUNCE]\n"
              "Üzenet: own\n  at elsewhere\n"
              "Üzenet: from a player's thread\n"
              "Üzenet: between commands\n"
              "Üzenet: after the run\n");
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "(DirectShow) Error during GraphBuilder.RenderFile.|  at show.qrn:9 in [BOUNCE], file BROKEN.MP3",
                         "Nem létező szekció: B|  at show.qrn:9 in [BOUNCE]", "own|  at elsewhere",
                         "from a player's thread|", "between commands|", "after the run|"}));
}

// What the system's box cannot show waits for the player's window, repeats left out as from boxes.
TEST(MessageDesk, WhatTheBoxCannotShowWaitsForTheWindow) {
    std::vector<std::string> boxes;
    MessageDesk desk(std::make_unique<StandInBox>(boxes, false));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 66; ++i) desk.Show(Notice("Cannot open file DEMO.VTR"));
    desk.Show(Fatal("Cannot open file DEMO.VTR"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(boxes.empty());

    std::vector<MessageKind> kinds;
    for (auto first = desk.Waiting().First(); first; first = desk.Waiting().First()) {
        EXPECT_EQ(first->Content.Text, "Cannot open file DEMO.VTR");
        kinds.push_back(first->Content.Kind);
        desk.Waiting().Dismiss(first->Serial);
    }
    EXPECT_EQ(kinds, (std::vector<MessageKind>{MessageKind::Notice, MessageKind::Fatal}));
    // Standard error still has all of them.
    size_t lines = 0;
    for (size_t at = err.find("Üzenet: Cannot open file DEMO.VTR\n"); at != std::string::npos;
         at = err.find("Üzenet: Cannot open file DEMO.VTR\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 67u);
}

// Dialogs off (--no-dialogs, headless): a line on standard error, nothing shown, nothing waits.
TEST(MessageDesk, WithoutBoxesAMessageIsItsLineOnly) {
    MessageDesk desk(nullptr);
    ::testing::internal::CaptureStderr();
    desk.Show(Notice("a"));
    desk.Show(Fatal("b"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Üzenet: a\nÜzenet: b\n");
    EXPECT_TRUE(desk.Waiting().Empty());
}

// A message for the window (a reload's fault) waits for it every time, even where the system's box
// could show it; with boxes off it is its line only.
TEST(MessageDesk, AWindowMessageWaitsForTheWindowEveryTime) {
    for (const bool boxes : {true, false}) {
        std::vector<std::string> shown;
        MessageDesk desk(boxes ? std::make_unique<StandInBox>(shown, true) : nullptr);
        ::testing::internal::CaptureStderr();
        desk.ShowInWindow(Notice("Ismeretlen parancs: BOGUS Sor:3"));
        desk.ShowInWindow(Notice("Ismeretlen parancs: BOGUS Sor:3"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Üzenet: Ismeretlen parancs: BOGUS Sor:3\nÜzenet: Ismeretlen parancs: BOGUS Sor:3\n");
        EXPECT_TRUE(shown.empty());
        int waiting = 0;
        for (auto first = desk.Waiting().First(); first; first = desk.Waiting().First()) {
            ++waiting;
            desk.Waiting().Dismiss(first->Serial);
        }
        EXPECT_EQ(waiting, boxes ? 2 : 0) << (boxes ? "boxes on" : "boxes off");
    }
}

// A dismissal names the message it dismisses: one that came after it stays.
TEST(PendingMessages, ADismissalTakesOnlyTheMessageShown) {
    PendingMessages waiting;
    waiting.Add(Notice("a"));
    const uint64_t shown = waiting.First()->Serial;
    waiting.Dismiss(shown);
    waiting.Add(Notice("b"));
    waiting.Dismiss(shown);
    ASSERT_TRUE(waiting.First());
    EXPECT_EQ(waiting.First()->Content.Text, "b");
}

// SDL's X11 box draws with core fonts, which hold Latin-1 only: text beyond it goes to the window.
TEST(SdlMessageBox, TheCoreFontBoxTakesLatin1TextOnly) {
    const struct {
        const char* Text;
        bool Drawn;
    } cases[] = {
        {"Cannot open file DEMO.VTR", true},
        {"show.qrn script nem található.", true},
        {"Üzenet", true},
        {"Nem létező szekció: B", false},  // ő would come out as õ
        {"Ű", false},
        {"\xC3", false},  // broken UTF-8
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(CoreFontBoxCanDraw(c.Text), c.Drawn) << c.Text;
}

}  // namespace
}  // namespace quarn
