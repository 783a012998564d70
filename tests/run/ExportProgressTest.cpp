// The export's progress line: its text, and how often it is drawn.
#include "run/ExportProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace quarn {
namespace {

// The real time as the test sets it.
ExportProgress::Clock::time_point gNow;
ExportProgress::Clock::time_point TestNow() { return gNow; }

TEST(ExportProgress, TheLineShowsFramesTimeAndSpeedWithABarWhenTheEndIsKnown) {
    struct Case {
        uint32_t Frames, Planned;
        double Seconds, Real;
        const char* Line;
    } const cases[] = {
        {150, 300, 5.0, 2.0, "Exporting [############............] 150/300 frames, 5.0 s, 2.5x real time"},
        {1, 300, 0.0333, 0.0, "Exporting [........................] 1/300 frames, 0.0 s"},
        {300, 300, 10.0, 20.0, "Exporting [########################] 300/300 frames, 10.0 s, 0.5x real time"},
        {150, 0, 5.0, 1.0, "Exporting 150 frames, 5.0 s, 5.0x real time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportProgress::Line(c.Frames, c.Planned, c.Seconds, c.Real), c.Line);
}

TEST(ExportProgress, RedrawsInPlaceAFewTimesASecondAndEndsTheLine) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
    ASSERT_TRUE(out);
    auto text = [&] {
        std::fflush(out.get());
        std::string all(size_t(std::ftell(out.get())), '\0');
        std::rewind(out.get());
        all.resize(std::fread(all.data(), 1, all.size(), out.get()));
        return all;
    };
    using std::chrono::milliseconds;
    ExportProgress progress(out.get(), TestNow);
    progress.Update(1, 5, 0.0);  // the first: drawn
    gNow += milliseconds(ExportProgress::kRedrawMs - 1);
    progress.Update(2, 5, 0.1);  // too soon after it
    gNow += milliseconds(1);
    progress.Update(3, 5, 0.1);  // time for the next
    progress.Update(4, 5, 0.1);  // too soon
    progress.Update(5, 5, 0.2);  // the last planned frame: drawn at once
    progress.Done();
    const std::string all = text();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\r'), 4);  // 1, 3, 5 and Done's
    for (const char* shown : {"1/5 frames", "3/5 frames", "5/5 frames"}) EXPECT_NE(all.find(shown), std::string::npos);
    for (const char* skipped : {"2/5 frames", "4/5 frames"}) EXPECT_EQ(all.find(skipped), std::string::npos);
    EXPECT_EQ(all.back(), '\n');
}

}  // namespace
}  // namespace quarn
