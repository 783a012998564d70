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

using TempFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// All that was written to file.
std::string Text(std::FILE* file) {
    std::fflush(file);
    std::string all(size_t(std::ftell(file)), '\0');
    std::rewind(file);
    all.resize(std::fread(all.data(), 1, all.size(), file));
    return all;
}

TEST(ExportProgress, RedrawsInPlaceAFewTimesASecondAndEndsTheLine) {
    TempFile out(std::tmpfile(), std::fclose);
    ASSERT_TRUE(out);
    auto text = [&] { return Text(out.get()); };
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

// A line said while the progress line is drawn takes its place on a line of its own, and the
// progress is drawn again below it at the next update, however soon; said before any progress
// line, it is written as it is.
TEST(ExportProgress, ALineSaidStandsOnItsOwnAndTheProgressFollowsIt) {
    TempFile out(std::tmpfile(), std::fclose);
    ASSERT_TRUE(out);
    gNow += std::chrono::hours(1);  // long after any time the progress could take for its last drawing
    ExportProgress progress(out.get(), TestNow);
    progress.Say("first", out.get());
    progress.Update(1, 0, 0.0);
    progress.Say("quarn: stopped", out.get());
    progress.Update(2, 0, 0.0);
    progress.Done();
    EXPECT_EQ(Text(out.get()), "first\n"
                               "\rExporting 1 frames, 0.0 s\033[K\r\033[Kquarn: stopped\n"
                               "\rExporting 2 frames, 0.0 s\033[K\rExporting 2 frames, 0.0 s\033[K\n");
}

}  // namespace
}  // namespace quarn
