// `cmake --install` into a temporary prefix: every file is there, the desktop entry and the file
// types pass their checkers and work (a double click's command line plays a script from its
// folder; a package is known by its magic), and the manual pages format without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/DesktopSupport.h"
#include "platform/Spawn.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Process.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { install_ = new test::TemporaryInstall; }
    static void TearDownTestSuite() {
        delete install_;
        install_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(install_->Ok()) << install_->Error(); }
    static fs::path Installed(const std::string& path) { return install_->Prefix() / path; }

    static test::TemporaryInstall* install_;
};

test::TemporaryInstall* InstallTest::install_ = nullptr;

// The value of KEY= in a desktop entry.
std::string DesktopValue(const fs::path& entry, const std::string& key) {
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

TEST_F(InstallTest, EveryFileIsInItsPlace) {
    for (const std::string& file : test::InstalledFiles()) EXPECT_TRUE(fs::is_regular_file(Installed(file))) << file;
    const test::RunResult version = test::RunProcess({Installed("bin/quarn").string(), "--version"});
    EXPECT_EQ(version.ExitCode, 0) << version.Err;
    EXPECT_EQ(version.Out.rfind("quarn ", 0), 0u) << version.Out;
}

TEST_F(InstallTest, DesktopEntryIsValidAndPlaysTheScriptFromItsFolder) {
    const fs::path entry = Installed("share/applications/quarn.desktop");
    const test::RunResult check = test::RunProcess({"desktop-file-validate", entry.string()});
    EXPECT_EQ(check.ExitCode, 0) << check.Ending() << check.Err;
    EXPECT_EQ(check.Out + check.Err, "");
    EXPECT_EQ(DesktopValue(entry, "MimeType"), "text/x-quarn-script;");
    EXPECT_EQ(DesktopValue(entry, "Icon"), "quarn");

    // What a file manager runs for a double click on a script in a folder with a blank in its
    // name: the command line with %f replaced by the file, as one argument. Played headless
    // here: options may stand anywhere.
    test::TempDir dir;
    fs::create_directory(dir.Path / "My Show");
    test::WriteSolidBmp(dir.Path / "My Show" / "pic.bmp", 32, 24, {0, 0, 200});
    dir.Write("My Show/show.qrn", "CREATEENGINE(USESOFTWARE,32,24,Shown,,NOFLIP,NOCAPTURE)\n"
                                  "CREATEIMAGE(PIC,,pic.bmp,0,0,FALSE,VISIBLE,TRUE)\nSHOWIMAGE(PIC,VISIBLE)\n");
    std::vector<std::string> argv;
    for (const std::string& word : SplitCommandLine(DesktopValue(entry, "Exec")))
        argv.push_back(word == "%f" ? (dir.Path / "My Show" / "show.qrn").string() : word);
    ASSERT_EQ(argv.front(), "quarn");
    argv.front() = Installed("bin/quarn").string();
    argv.insert(argv.end(), {"--headless", "--capture", "--frames", "2", "--no-dialogs"});
    const test::RunResult played = test::RunProcess(argv, {.WorkDir = dir.Path});
    EXPECT_EQ(played.ExitCode, 0) << played.Ending() << played.Err;
    EXPECT_EQ(played.Err, "");
    const fs::path frame = dir.Path / "My Show" / test::FrameName("SHOWN", 2);
    ASSERT_TRUE(fs::exists(frame));
    EXPECT_EQ(test::PixelAt(test::ReadFrame(frame), 5, 5), (test::Rgb{0, 0, 200}));
}

TEST_F(InstallTest, FileTypesAreKnownByNameAndPackagesByTheirMagic) {
    const fs::path types = Installed("share/mime/packages/quarn.xml");
    const test::RunResult lint = test::RunProcess({"xmllint", "--noout", types.string()});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Err;
    // GLib's guess, from the installed database alone, as a file manager makes it.
    test::TempDir dir;
    const test::Environment env{"XDG_DATA_DIRS=" + Installed("share").string(), "XDG_DATA_HOME=" + dir.Path.string()};
    const test::RunResult update =
        test::RunProcess({"update-mime-database", Installed("share/mime").string()}, {.Env = env});
    ASSERT_EQ(update.ExitCode, 0) << update.Err;
    EXPECT_EQ(update.Err, "");
    fs::copy_file(Installed("share/quarn/demo/demo.vtr"), dir.Path / "show.vtr");
    fs::copy_file(Installed("share/quarn/demo/demo.vtr"), dir.Path / "package.dat");  // the magic alone
    fs::copy_file(Installed("share/quarn/demo/demo.qrn"), dir.Path / "show.qrn");
    struct Case {
        const char* file;
        const char* type;
    } cases[] = {
        {"show.vtr", "application/x-quarn-package"},
        {"package.dat", "application/x-quarn-package"},
        {"show.qrn", "text/x-quarn-script"},
    };
    for (const auto& c : cases) {
        const test::RunResult info = test::RunProcess(
            {"gio", "info", "-a", "standard::content-type,standard::icon", (dir.Path / c.file).string()}, {.Env = env});
        ASSERT_EQ(info.ExitCode, 0) << info.Err;
        EXPECT_NE(info.Out.find(std::string("standard::content-type: ") + c.type + "\n"), std::string::npos)
            << c.file << ":\n" << info.Out;
    }
    const test::RunResult icon = test::RunProcess(
        {"gio", "info", "-a", "standard::icon", (dir.Path / "package.dat").string()}, {.Env = env});
    EXPECT_NE(icon.Out.find("application-x-quarn-package"), std::string::npos) << icon.Out;
}

TEST_F(InstallTest, ManualPagesFormatWithoutWarnings) {
    for (const char* page : {"quarn.1.gz", "quarn-pack.1.gz"}) {
        const test::RunResult man = test::RunProcess(
            {"man", "--warnings", "-E", "UTF-8", "-l", Installed(std::string("share/man/man1/") + page).string()},
            {.Env = {"MANWIDTH=80", "MAN_DISABLE_SECCOMP=1"}});
        EXPECT_EQ(man.ExitCode, 0) << page << ": " << man.Err;
        EXPECT_EQ(man.Err, "") << page;
        EXPECT_NE(man.Out.find("SYNOPSIS"), std::string::npos) << page;
    }
}

}  // namespace
}  // namespace quarn
