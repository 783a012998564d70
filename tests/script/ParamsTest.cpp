/*
 * Tests the readers that take script parameters one at a time off the front of a text. Each reader
 * shortens the string it is given, so the calls must follow the parameters' order. Load-time
 * readers need a closing parenthesis and throw LineError with a fixed message when a value does
 * not convert. Run-time readers never throw: they split at every comma and return defaults or an
 * empty optional. The same file checks that creation commands read their parameters in order and
 * that the keyword table maps names to codes both ways.
 */
#include <gtest/gtest.h>

#include <variant>

#include "script/ControlSpecs.h"
#include "script/Keywords.h"
#include "script/Params.h"

namespace quarn {
namespace {

TEST(ParamsTest, NextParamSplitsAtCommasAndTheClosingParenthesis) {
    struct Case {
        const char* rest;
        std::vector<std::string> params;
        const char* left;
    };
    // Parameters are trimmed and upper-cased, and two adjacent commas give an empty one. A quoted
    // parameter keeps its case, commas and parentheses. Anything after a closing quote is dropped
    // up to the next comma, and the closing parenthesis is consumed, leaving only what follows it.
    const Case cases[] = {
        {"a, b ,c)", {"A", "B", "C"}, ""},
        {"x,,y) tail", {"X", "", "Y"}, " tail"},
        {"\"Hello, (World)\" , next)", {"\"Hello, (World)\"", "NEXT"}, ""},
        {"\"quoted\"junk, z)", {"\"quoted\"", "Z"}, ""},
        {"last)", {"LAST", "", ""}, ""},  // an exhausted text gives empty parameters
    };
    for (const auto& c : cases) {
        std::string rest = c.rest;
        // Each call consumes exactly one parameter from rest.
        for (const auto& expected : c.params) EXPECT_EQ(NextParam(rest), expected) << c.rest;
        EXPECT_EQ(rest, c.left) << c.rest;
    }
}

TEST(ParamsTest, LoadTimeReadersRefuseWhatDoesNotConvert) {
    struct Case {
        const char* rest;
        std::string (*read)(std::string&);
        const char* message;
    };
    // These adapt the typed readers to one string-returning signature. The unary + in the cases
    // turns each captureless lambda into the function pointer the read field needs.
    auto asInt = [](std::string& r) { return std::to_string(IntParam(r)); };
    auto asFloat = [](std::string& r) { return std::to_string(FloatParam(r)); };
    auto asFlag = [](std::string& r) { return std::string(FlagParam(r) ? "1" : "0"); };
    // The float cases expect the integer message, as written. "2147483648" is one past the int32
    // maximum. "NOONEPLAY" is a run-time flag word only, and "1" is not accepted as a flag.
    const Case cases[] = {
        {"no closing", NextParam, "Paraméter hiba."},
        {"\"open quote)", NextParam, "Paraméter hiba."},
        {"12a)", +asInt, "Hibás egész szám paraméter."},
        {")", +asInt, "Hibás egész szám paraméter."},
        {"2147483648)", +asInt, "Hibás egész szám paraméter."},
        {"1,5)", +asFlag, "Hibás logikai paraméter."},
        {"NOONEPLAY)", +asFlag, "Hibás logikai paraméter."},
        {")", +asFlag, "Hibás logikai paraméter."},
        {"1.2.3)", +asFloat, "Hibás egész szám paraméter."},
        {"inf)", +asFloat, "Hibás egész szám paraméter."},
        {"+-1.5)", +asFloat, "Hibás egész szám paraméter."},
    };
    for (const auto& c : cases) {
        std::string rest = c.rest;
        try {
            c.read(rest);
            // Reaching this line means the reader returned a value instead of throwing.
            ADD_FAILURE() << "accepted " << c.rest;
        } catch (const LineError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.rest;
        }
    }
}

TEST(ParamsTest, NumbersAndColours) {
    const std::pair<const char*, int32_t> ints[] = {
        {"42", 42}, {" -7", -7}, {"+3", 3}, {"$FF", 255}, {"x10", 16}, {"0X1f", 31},
        {"$FFFFFFFF", -1}, {"-2147483648", INT32_MIN}, {"BLACK", 0}, {"WHITE", -1},
    };
    for (const auto& [text, value] : ints) {
        // The ")" is added because load-time readers reject text without a closing parenthesis.
        std::string rest = std::string(text) + ")";
        EXPECT_EQ(IntParam(rest), value) << text;
    }
    const std::pair<const char*, double> floats[] = {{"1.5", 1.5}, {"-.25", -0.25}, {"+2", 2.0}, {"3.", 3.0}, {"1e2", 100.0}};
    for (const auto& [text, value] : floats) {
        std::string rest = std::string(text) + ")";
        EXPECT_DOUBLE_EQ(FloatParam(rest), value) << text;
    }
}

TEST(ParamsTest, FlagWordsDifferBetweenLoadTimeAndRunTime) {
    // The two flag tables spell the off word differently: NOONEOPLAY at load time, NOONEPLAY at
    // run time. USED3D is known only at load time.
    EXPECT_EQ(LoadTimeFlag("NOONEOPLAY"), false);
    EXPECT_EQ(LoadTimeFlag("NOONEPLAY"), std::nullopt);
    EXPECT_EQ(LoadTimeFlag("USED3D"), true);
    EXPECT_EQ(LoadTimeFlag("NOCAPTURE"), false);
    EXPECT_EQ(RunTimeFlag("NOONEPLAY"), false);
    EXPECT_EQ(RunTimeFlag("NOONEOPLAY"), std::nullopt);
    EXPECT_EQ(RunTimeFlag("USED3D"), std::nullopt);

    // At run time any other word, the empty one included, is true.
    std::string params = "NOONEPLAY, OFF, whatever, ";
    // Calls go in order: NOONEPLAY and OFF are false, and "whatever" is true. The empty parameter
    // after the trailing comma is true, as is a fifth call on the exhausted text.
    EXPECT_FALSE(RunFlag(params));
    EXPECT_FALSE(RunFlag(params));
    EXPECT_TRUE(RunFlag(params));
    EXPECT_TRUE(RunFlag(params));
    EXPECT_TRUE(RunFlag(params));
}

TEST(ParamsTest, RunTimeReaders) {
    // Every comma splits, even inside quotes, and each piece is trimmed and upper-cased. The
    // trailing comma leaves one empty parameter and an empty string.
    std::string params = " a b , \"x, y\",";
    EXPECT_EQ(RunParam(params), "A B");
    EXPECT_EQ(RunParam(params), "\"X");  // quotes mean nothing at run time
    EXPECT_EQ(RunParam(params), "Y\"");
    EXPECT_EQ(RunParam(params), "");
    EXPECT_EQ(params, "");

    // An empty value reads as -1, the same as WHITE. "1O", with a letter O, fails as an empty
    // optional instead of an exception.
    EXPECT_EQ(RunIntValue(""), -1);
    EXPECT_EQ(RunIntValue("BLACK"), 0);
    EXPECT_EQ(RunIntValue("WHITE"), -1);
    EXPECT_EQ(RunIntValue("$10"), 16);
    EXPECT_EQ(RunIntValue("1O"), std::nullopt);
}

TEST(ParamsTest, RestParamTakesTheTextUpToTheClosingParenthesis) {
    // Inner commas are kept and the closing parenthesis is consumed. Without one, the whole text
    // is taken and the string is left empty.
    std::string rest = " menu , 2 ) ignored";
    EXPECT_EQ(RestParam(rest), "MENU , 2");
    EXPECT_EQ(rest, " ignored");
    std::string open = "menu";
    EXPECT_EQ(RestParam(open), "MENU");
    EXPECT_EQ(open, "");
}

TEST(ParamsTest, CreationCommandsReadTheirParametersInOrder) {
    std::string rest = "t1, \"Hello, world\", 10, 20, 300, 40, arial)";
    const auto spec = ReadControlSpec("CREATETEXT", rest);
    ASSERT_TRUE(spec);
    const auto& text = std::get<TextSpec>(*spec);
    EXPECT_EQ(text.Name, "T1");
    // Name and font are upper-cased, but the text keeps its quotes and case. Its comma is not a
    // separator.
    EXPECT_EQ(text.Text, "\"Hello, world\"");
    EXPECT_EQ(text.X, 10);
    EXPECT_EQ(text.Y, 20);
    EXPECT_EQ(text.Width, 300);
    EXPECT_EQ(text.Height, 40);
    EXPECT_EQ(text.Font, "ARIAL");
    EXPECT_EQ(SpecKind(*spec), TZQKind::Text);

    std::string obj = "o, p.vtr, m.3d, t1, t2, r, m, 5, 6, 1.25, TRUE, INVISIBLE)";
    const auto object = ReadControlSpec("CREATE3DOBJ", obj);
    ASSERT_TRUE(object);
    EXPECT_DOUBLE_EQ(std::get<Object3DSpec>(*object).Scale, 1.25);
    // The twelfth parameter, INVISIBLE, clears Visible, and the scale is read as a float.
    EXPECT_FALSE(std::get<Object3DSpec>(*object).Visible);

    std::string none = "x)";
    // CREATEVAR is not read as a control specification, so the result is empty.
    EXPECT_FALSE(ReadControlSpec("CREATEVAR", none));
}

TEST(ParamsTest, KeywordTable) {
    // Codes are fixed positions in the table, and lookup is case-sensitive. The loop checks the
    // name-to-code round trip for every code below kKeywordCount.
    EXPECT_EQ(FindKeyword("NOTHING"), 0);
    EXPECT_EQ(FindKeyword("ENDPART"), 13);
    EXPECT_EQ(FindKeyword("LOWVIDMEM"), 14);
    EXPECT_EQ(FindKeyword("SET3DZOOM"), 27);
    EXPECT_EQ(FindKeyword("SETIMAGEPOS"), 28);
    EXPECT_EQ(FindKeyword("FREE"), 55);
    EXPECT_EQ(FindKeyword("free"), std::nullopt);
    for (int code = 0; code < kKeywordCount; ++code) EXPECT_EQ(FindKeyword(KeywordName(code)), code);
}

}  // namespace
}  // namespace quarn
