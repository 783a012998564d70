// cpack -G DEB: the package declares what it needs to install on Debian, holds every installed
// file under /usr, and, unpacked into a scratch root, plays its demo from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "desktop/DesktopSupport.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

// The value of a control field in dpkg-deb --info's output.
std::string Field(const std::string& info, const std::string& name) {
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        const std::string key = " " + name + ": ";
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return {};
}

TEST(DebianPackage, DeclaresItsDependenciesAndHoldsEveryFile) {
    test::TempDir dir(test::TempDir::Stay);
    const test::RunResult cpack = test::RunProcess(
        {QUARN_CPACK_COMMAND, "-G", "DEB", "--config", std::string(QUARN_BUILD_DIR) + "/CPackConfig.cmake", "-B",
         dir.Path.string()},
        {.Timeout = std::chrono::minutes(4)});
    ASSERT_EQ(cpack.ExitCode, 0) << cpack.Ending() << "\n" << cpack.Out << cpack.Err;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(dir.Path))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << cpack.Out;

    const test::RunResult info = test::RunProcess({"dpkg-deb", "--info", deb.string()});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(Field(info.Out, "Package"), "quarn");
    EXPECT_EQ(Field(info.Out, "Version"), QUARN_VERSION);
    // The libraries the programs link, found by dpkg-shlibdeps; what the player runs, recommended.
    const std::string depends = Field(info.Out, "Depends");
    for (const char* library : {"libsdl2-2.0-0", "libavformat", "libavcodec", "libswscale", "libswresample",
                                "libjpeg62-turbo", "zlib1g", "libfreetype6", "libfontconfig1", "libc6"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_NE(Field(info.Out, "Recommends").find("xdg-utils"), std::string::npos) << info.Out;

    const test::RunResult contents = test::RunProcess({"dpkg-deb", "--contents", deb.string()});
    ASSERT_EQ(contents.ExitCode, 0) << contents.Err;
    for (const std::string& file : test::InstalledFiles())
        EXPECT_NE(contents.Out.find(" ./usr/" + file + "\n"), std::string::npos) << file;

    // Unpacked without installing: the player finds its fonts and plays the demo from there.
    const fs::path root = dir.Path / "root";
    const test::RunResult unpack = test::RunProcess({"dpkg", "-x", deb.string(), root.string()});
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    for (const std::string& file : test::InstalledFiles())
        EXPECT_TRUE(fs::is_regular_file(root / "usr" / file)) << file;
    const test::RunResult played = test::RunProcess({(root / "usr/bin/quarn").string(), "--cd",
                                                     (root / "usr/share/quarn/demo/demo.qrn").string(), "--headless",
                                                     "--frames", "20", "--no-dialogs"});
    EXPECT_EQ(played.ExitCode, 0) << played.Ending() << played.Err;
    EXPECT_EQ(played.Err, "");
}

}  // namespace
}  // namespace quarn
