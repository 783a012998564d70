/*
 * Writes three solid 80 x 40 button pictures into the current folder, then a script that creates a
 * software engine of the given size and caption. The script adds button GO at (40, 60) calling
 * section CALLED, turns the cursor on and clears with mainClear. The [CALLED] section clears with
 * calledClear.
 */
#include "support/ButtonFixture.h"

#include "support/Files.h"
#include "support/Pictures.h"

namespace quarn::test {

void WriteButtonFixture(const std::string& script, int width, int height, const std::string& caption,
                        uint32_t mainClear, uint32_t calledClear) {
    // The file names must match those in the script's CREATEBUTTON line, one picture per button
    // state.
    WriteSolidBmp("go.bmp", 80, 40, kButtonNormal);
    WriteSolidBmp("gohover.bmp", 80, 40, kButtonHover);
    WriteSolidBmp("godown.bmp", 80, 40, kButtonPressed);
    WriteText(script, "CREATEENGINE(USESOFTWARE," + std::to_string(width) + "," + std::to_string(height) + "," +
                          caption + ",,NOFLIP,NOCAPTURE)\n"
                          "CREATEBUTTON(GO,,go.bmp,gohover.bmp,godown.bmp,40,60,255,VISIBLE,ENABLED,CALLED)\n"
                          "CURSORON\n"
                          "CLEAR(" + std::to_string(mainClear) + ")\n"
                          "[CALLED]\n"
                          "CLEAR(" + std::to_string(calledClear) + ")\n");
}

}  // namespace quarn::test
