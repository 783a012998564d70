/*
 * Supplies the installation tests with the files an install must hold, a temporary install of the
 * build, and a reader for option names in --help text. TemporaryInstall runs the install in its
 * constructor and keeps any failure text, so callers check Ok() before using Prefix().
 */
#include "desktop/DesktopSupport.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "support/Process.h"

namespace quarn::test {

const std::vector<std::string>& InstalledFiles() {
    // Built once on the first call and returned by reference to every caller.
    static const std::vector<std::string> files = {
        "bin/quarn",
        "bin/quarn-pack",
        "share/quarn/Res/Fonts16bit.vtr",
        "share/quarn/demo/demo.qrn",
        "share/quarn/demo/demo.vtr",
        "share/quarn/demo/about.txt",
        "share/quarn/demo/ambient.flac",
        "share/quarn/demo/clip.avi",
        "share/quarn/demo/melody.wav",
        "share/applications/quarn.desktop",
        "share/mime/packages/quarn.xml",
        "share/icons/hicolor/scalable/apps/quarn.svg",
        "share/icons/hicolor/scalable/mimetypes/application-x-quarn-package.svg",
        "share/man/man1/quarn.1.gz",
        "share/man/man1/quarn-pack.1.gz",
        "share/bash-completion/completions/quarn",
        "share/bash-completion/completions/quarn-pack",
        "share/doc/quarn/README.md",
        "share/doc/quarn/script-reference.md",
        "share/doc/quarn/quickstart/show.qrn",
        "share/doc/quarn/quickstart/clicks.txt",
        "share/doc/quarn/quickstart/sky.jpg",
        "share/doc/quarn/quickstart/ball.bmp",
        "share/doc/quarn/quickstart/go.bmp",
        "share/doc/quarn/quickstart/go-hover.bmp",
        "share/doc/quarn/quickstart/go-down.bmp",
    };
    return files;
}

TemporaryInstall::TemporaryInstall() {
    const RunResult r = RunProcess({QUARN_CMAKE_COMMAND, "--install", QUARN_BUILD_DIR, "--prefix", Prefix().string()});
    // error_ stays empty on success, which is what Ok() tests.
    if (r.ExitCode != 0) error_ = "cmake --install failed (" + r.Ending() + "): " + r.Err + r.Out;
}

std::vector<std::string> HelpOptions(const std::string& help) {
    // Only indented lines whose first word is a long option match: "  --frames N" gives
    // "--frames", but "  -h, --help" gives nothing.
    static const std::regex option(R"(^\s+(--[a-z0-9][a-z0-9-]*))");
    std::vector<std::string> out;
    std::istringstream lines(help);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, m, option)) out.push_back(m[1]);
    // Sorted so callers can compare against other sorted lists regardless of order; duplicates are
    // kept.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace quarn::test
