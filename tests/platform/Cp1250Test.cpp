#include "platform/Cp1250.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(Text, Cp1250AndUtf8ConvertBothWays) {
    // "Üzenet", "Inicializálás", "ő", "ű", the euro sign and "Š".
    const std::string cp = "\xDCzenet \xE1\xF5\xFB\x80\x8A";
    const std::string utf8 = "Üzenet áőű€Š";
    EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
    bool lossless = false;
    EXPECT_EQ(Utf8ToCp1250(utf8, &lossless), cp);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(Utf8ToCp1250("a→b", &lossless), "a?b");  // no arrow in Windows-1250
    EXPECT_FALSE(lossless);
    EXPECT_EQ(Utf8ToCp1250("a\xFF" "b", &lossless), "a?b");  // broken UTF-8
    EXPECT_EQ(Cp1250ToUtf8("\x81"), "\xEF\xBF\xBD");  // unassigned byte
}

TEST(Text, ScriptTextIsDetected) {
    EXPECT_EQ(ScriptTextToCp1250("\xEF\xBB\xBF[MEN\xC3\x9C]"), "[MEN\xDC]");  // BOM
    EXPECT_EQ(ScriptTextToCp1250("[MEN\xC3\x9C]"), "[MEN\xDC]");              // valid UTF-8
    EXPECT_EQ(ScriptTextToCp1250("[MEN\xDC]"), "[MEN\xDC]");                  // Windows-1250 as it is
    EXPECT_EQ(ScriptTextToCp1250("plain"), "plain");
}

TEST(Text, UpperCaseFollowsWindows1250Letters) {
    EXPECT_EQ(Cp1250Upper("abc \xE1\xE9\xF5\xFB\xF6\xFC z"), "ABC \xC1\xC9\xD5\xDB\xD6\xDC Z");
    EXPECT_EQ(Cp1250Upper("\xDF\xFF" "1"), "\xDF\xFF" "1");  // no upper case of their own
    EXPECT_EQ(AsciiUpper("abc\xE1"), "ABC\xE1");
    EXPECT_EQ(Utf8FoldCase("Álom-ő.txt"), "ÁLOM-Ő.TXT");
}

}  // namespace
}  // namespace quarn
