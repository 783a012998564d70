#pragma once
// Reads script text into sections: section headers, creation commands carried out at once, and
// run-time commands stored for the interpreter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/Records.h"

namespace quarn {

class TQuarn;

// Splits text into lines: a line ends at CR, LF or CR LF; the last line needs no terminator.
std::vector<std::string> SplitTextLines(std::string_view text);
// Script text as Windows-1250 lines, converted when it is UTF-8 (ScriptTextToCp1250) and split
// by SplitTextLines.
std::vector<std::string> ScriptTextLines(std::string_view bytes);
// Reads a text file of the script (a file-system name) as ScriptTextLines; a file that cannot be
// opened throws FileOpenError naming shownName (UTF-8).
std::vector<std::string> ReadScriptLines(const std::string& path, const std::string& shownName);
// Splits the packaged script. One with a carriage return anywhere keeps its bytes as they are: a
// line ends at CR only, an LF right after it is skipped, any other LF is an ordinary character.
// One without any is read as ScriptTextLines, as a script file would be.
std::vector<std::string> SplitPackagedLines(std::string_view data);

class TZQLoader {
public:
    explicit TZQLoader(TQuarn& quarn) : quarn_(quarn) {}
    TZQLoader(const TZQLoader&) = delete;
    TZQLoader& operator=(const TZQLoader&) = delete;

    // Reads a script file (a file-system name) and the files it includes, skipping what earlier
    // parts loaded, up to the end or an ENDPART line.
    void LoadScriptFile(const std::string& fileName);
    // Reads the lines of the packaged script: always whole, include lines are not recognised.
    // shownName names them in --trace lines and the places of messages (UTF-8): "show.vtr:show.qrn".
    void LoadLines(const std::vector<std::string>& lines, const std::string& shownName = {});

    // One trimmed, non-empty, non-comment line.
    void ParseLine(const std::string& line, int32_t number);

    bool CreateVariable(const std::string& name, std::string& message);
    TZQControlObject* FindControl(const std::string& name) const;
    bool AddCommand(const std::string& keyword, const std::string& controlName, const std::string& params,
                    int code, std::string& message);

private:
    struct OpenFile {
        std::string Identity;  // canonical path, to refuse circular inclusion
        int32_t Line = 0;
        std::string Name;      // as opened, for the records' source lines
    };

    // onResumePath: the file lies on the path where the previous part ended (see TQuarn::ResumePath).
    void ReadFile(const std::string& fileName, bool onResumePath);
    void Include(const std::string& line, int32_t number, bool onResumePath);
    // Trimmed, comment-free line or empty when the line is to be skipped.
    static std::string Significant(std::string_view line);
    void ParseCommand(const std::string& line);
    // A fault that stops loading; with a listener, it is handed over and loading goes on.
    void Fault(const std::string& message, int32_t number);
    void MarkEndOfPart();
    void PartEnded(int32_t mainLines);

    TQuarn& quarn_;
    std::vector<OpenFile> open_;
    std::vector<int32_t> resume_;  // the path the load started from
    std::string packagedName_;     // the packaged script's name while LoadLines reads it
    TZQSourceLine at_;             // the line being parsed
};

}  // namespace quarn
