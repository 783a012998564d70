#include "script/Loader.h"

#include <filesystem>

#include "platform/ReadOnlyFile.h"
#include "media/package/Resource.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "script/ControlSpecs.h"
#include "script/Keywords.h"
#include "script/LoadListener.h"
#include "script/Params.h"
#include "script/Quarn.h"

namespace quarn {
namespace {

// Gives the form of a path used to compare open files for circular inclusion; weakly_canonical
// accepts a path whose tail does not exist, and on any error the path is compared as given, so two
// spellings of one file can then differ.
std::string Identity(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

bool IsIncludeLine(std::string_view line) { return line.size() >= 2 && line[0] == '$' && (line[1] == 'I' || line[1] == 'i'); }

}  // namespace

// Example: "a\r\nb\n\nc" gives a, b, an empty line and c, because the CR LF pair is one ending
// when i steps over the LF, while the second LF ends an empty line; a text that ends in a
// terminator adds no empty last line, since start then equals the size.
std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> ScriptTextLines(std::string_view bytes) { return SplitTextLines(ScriptTextToCp1250(bytes)); }

std::vector<std::string> ReadScriptLines(const std::string& path, const std::string& shownName) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path, shownName);
    return ScriptTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> SplitPackagedLines(std::string_view data) {
    // Without a single carriage return the script was written where lines end at LF: it is read as
    // a script file is. Every other keeps the lines (and line numbers) it always had.
    if (data.find('\r') == std::string_view::npos) return ScriptTextLines(data);
    // Example: "a\rb\nc\r\n" gives "a" and "b\nc": only CR ends a line here, and the LF right
    // after the last CR is stepped over, leaving nothing for a final line.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r') continue;
        lines.emplace_back(data.substr(start, i - start));
        if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < data.size()) lines.emplace_back(data.substr(start));
    return lines;
}

// Trims the line, then blanks it when it starts with //, so that callers skip it as they skip an
// empty one; a // later in the line is kept.
std::string TZQLoader::Significant(std::string_view line) {
    std::string s = TrimScript(line);
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/') s.clear();
    return s;
}

// resume_ becomes the path where the previous part stopped: one line number per depth when the
// stop lay inside an included file, otherwise only the main file's consumed count. It is cleared
// from quarn_ at once, so that an ENDPART in this part records its own path rather than adding to
// the old one.
void TZQLoader::LoadScriptFile(const std::string& fileName) {
    resume_ = quarn_.ResumePath.empty() ? std::vector<int32_t>{quarn_.LinesConsumed} : quarn_.ResumePath;
    quarn_.ResumePath.clear();
    ReadFile(fileName, /*onResumePath=*/true);
    if (quarn_.Listener) quarn_.Listener->PartLoaded();
}

void TZQLoader::ReadFile(const std::string& fileName, bool onResumePath) {
    if (quarn_.Watch) quarn_.Watch->FollowPath(fileName);  // before reading: a missing file may come
    const std::vector<std::string> lines = ReadScriptLines(fileName, fileName);
    // The file is pushed before its lines are read, so that an include inside it finds it on open_
    // and refuses to read it again.
    open_.push_back({Identity(fileName), 0, fileName});
    const size_t depth = open_.size() - 1;
    for (const std::string& raw : lines) {
        if (quarn_.Restart) break;
        // The number counts every raw line, blank and comment lines included, so it matches the
        // file as an editor shows it and can be compared with resume_.
        const int32_t number = ++open_.back().Line;
        bool includeOnPath = false;
        // Lines that an earlier part loaded are skipped; the include line on the way to where that
        // part ended is read again, to skip inside the included file in the same way.
        if (onResumePath && depth < resume_.size()) {
            const bool last = depth + 1 == resume_.size();
            if (last ? number <= resume_[depth] : number < resume_[depth]) continue;
            includeOnPath = !last && number == resume_[depth];
        }
        const std::string line = Significant(raw);
        if (line.empty()) continue;
        if (quarn_.Listener) quarn_.Listener->LineStarted(fileName, number);
        if (IsIncludeLine(line)) {
            const TZQSourceLine includeLine{fileName, number, line};
            // The include line is the current place while the included file is opened, so a
            // circular or missing include is reported on it.
            const TZQPlace::Scope place(quarn_.Place, includeLine, *quarn_.CurrentSection);
            Include(line, number, includeOnPath);
        } else {
            ParseLine(line, number);
        }
    }
    // The count is taken before the pop because PartEnded needs the main file's total.
    const int32_t counted = open_.back().Line;
    open_.pop_back();
    // The lines after an include line belong to the main section.
    quarn_.CurrentSection = &quarn_.MainSection();
    // Only the outermost file ends the part. After an ENDPART (Restart), MarkEndOfPart has already
    // set the counters and they must stay as it left them.
    if (open_.empty() && !quarn_.Restart) PartEnded(counted);
}

void TZQLoader::Include(const std::string& line, int32_t number, bool onResumePath) {
    std::string name = TrimScript(std::string_view(line).substr(2));
    if (const size_t blank = name.find(' '); blank != std::string::npos) name.resize(blank);
    const std::string path = ResolveScriptPath(name);
    const std::string identity = Identity(path);
    // Any file still open on the stack, not only the direct includer, makes the inclusion
    // circular; one file included twice in a row is allowed.
    for (const OpenFile& f : open_) {
        if (f.Identity == identity) {
            Fault(WithName("Körkörös beillesztés: ", name), number);
            return;
        }
    }
    try {
        ReadFile(path, onResumePath);
    } catch (const FileOpenError& e) {
        // In play a missing include file ends the process; the linter goes on after it.
        if (!quarn_.Listener) throw;
        Fault(e.what(), number);
    }
}

// Reads the packaged lines in one pass with open_ empty, so ParseLine names each line by
// packagedName_ and MarkEndOfPart sets only Restart; this loop does not check Restart, so it goes
// on past an ENDPART.
void TZQLoader::LoadLines(const std::vector<std::string>& lines, const std::string& shownName) {
    packagedName_ = shownName;
    int32_t number = 0;
    for (const std::string& raw : lines) {
        ++number;
        const std::string line = Significant(raw);
        if (line.empty()) continue;
        if (quarn_.Listener) quarn_.Listener->LineStarted(shownName, number);
        ParseLine(line, number);
    }
    quarn_.CurrentSection = &quarn_.MainSection();
    PartEnded(number);
    if (quarn_.Listener) quarn_.Listener->PartLoaded();
}

// Called while the ENDPART line is parsed, before its command is stored. LinesConsumed becomes the
// main file's count at that point, and ResumePath gets one number per open file only when ENDPART
// lies in an included file, such as {10, 4}, which LoadScriptFile then takes over LinesConsumed.
void TZQLoader::MarkEndOfPart() {
    quarn_.Restart = true;
    if (open_.empty()) return;  // the packaged script is loaded whole and counts its own lines
    quarn_.LinesConsumed = open_.front().Line;
    if (open_.size() > 1)
        for (const OpenFile& f : open_) quarn_.ResumePath.push_back(f.Line);
}

// A part read to its end: the next load skips all mainLines lines of the main file and descends
// into no include.
void TZQLoader::PartEnded(int32_t mainLines) {
    quarn_.LinesConsumed = mainLines;
    quarn_.ResumePath.clear();
}

void TZQLoader::ParseLine(const std::string& line, int32_t number) {
    // at_ is kept for the whole line, so records made by ParseCommand and AddCommand take it as
    // their Source.
    at_ = {open_.empty() ? packagedName_ : open_.back().Name, number, line};
    const TZQPlace::Scope place(quarn_.Place, at_, *quarn_.CurrentSection);
    try {
        // The header name is upper-cased, so [Intro] and [INTRO] clash as duplicates.
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string::npos) throw LineError("Hibás szekciófej.");
            const std::string name = AsciiUpper(std::string_view(line).substr(1, close - 1));
            if (name == "<MAIN SECTION>" || name == "RETURN") throw LineError(WithName("Nem használható szekció név: ", name));
            for (const auto& s : quarn_.Sections)
                if (s->Name == name) throw LineError(WithName("Ez a szekció név már létezik: ", name));
            auto section = std::make_unique<TZQSection>();
            section->Name = name;
            section->Source = at_;
            // When an engine exists already, it prepares each new section before that section
            // becomes current.
            if (quarn_.Engine) quarn_.Engine->PrepareSection(*section);
            quarn_.CurrentSection = section.get();
            quarn_.Sections.push_back(std::move(section));
            if (quarn_.Listener) quarn_.Listener->SectionAdded(*quarn_.CurrentSection);
            return;
        }
        ParseCommand(line);
    } catch (const LineError& e) {
        Fault(e.what(), number);
    }
}

// Without a listener, the message goes to ScriptError with the line number; with one, it is handed
// to LoadFault and the caller goes on with the next line.
void TZQLoader::Fault(const std::string& message, int32_t number) {
    if (!quarn_.Listener) quarn_.ScriptError(message, number);
    quarn_.Listener->LoadFault(message);
}

void TZQLoader::ParseCommand(const std::string& line) {
    std::string word, rest;
    // The word is what stands before the first "(", trimmed and upper-cased. Without a
    // parenthesis, the whole line is the word and rest holds the line itself.
    if (const size_t open = line.find('('); open != std::string::npos) {
        word = AsciiUpper(TrimScript(std::string_view(line).substr(0, open)));
        rest = line.substr(open + 1);
    } else {
        word = AsciiUpper(line);
        rest = line;
    }

    if (word == "CREATEENGINE") {
        // The engine line's parameters are read in this fixed order: flag, width, height, quoted
        // caption, font package, page flip, capture.
        EngineSettings s;
        s.UseDirect3D = FlagParam(rest);
        s.Width = IntParam(rest);
        s.Height = IntParam(rest);
        s.Caption = Unquoted(NextParam(rest));
        s.FontPackage = NextParam(rest);
        s.PageFlip = FlagParam(rest);
        s.Capture = FlagParam(rest);
        if (quarn_.Watch) quarn_.Watch->FollowName(s.FontPackage);
        if (quarn_.CreateEngine(s)) quarn_.Engine->ShowStartupText();
        return;
    }
    if (word == "CREATEVAR") {
        std::string message;
        if (!CreateVariable(NextParam(rest), message)) throw LineError(message);
        return;
    }
    // ReadControlSpec gives a spec only for creation words. A spec whose kind is None leaves no
    // record, so no later command can find it by name.
    if (auto spec = ReadControlSpec(word, rest)) {
        if (quarn_.Watch) quarn_.Watch->FollowSpec(*spec);
        // A script that creates controls before any engine line gets the default engine here,
        // instead of the controls being built on no engine at all.
        quarn_.EnsureEngine();
        auto object = quarn_.Listener ? quarn_.Listener->Create(*quarn_.CurrentSection, *spec)
                                      : quarn_.Controls.Create(*spec);
        const TZQKind kind = SpecKind(*spec);
        if (kind != TZQKind::None) {
            auto record = std::make_unique<TZQControl>();
            record->Kind = kind;
            record->Name = SpecName(*spec);
            record->Control = std::move(object);
            record->Source = at_;
            quarn_.CurrentSection->Controls.push_back(std::move(record));
        }
        return;
    }
    // LOWVIDMEM only sets a flag while loading, so it stores no command even though it is in the
    // keyword table.
    if (word == "LOWVIDMEM") {
        quarn_.LowVideoMemory = true;
        return;
    }
    const auto code = FindKeyword(word);
    if (!code) throw LineError(WithName("Ismeretlen parancs: ", word));
    // ENDPART is marked before its command is stored, so ReadFile's loop stops after this line.
    if (*code == kEndPart) MarkEndOfPart();
    // Example: kWait lies at or above kFirstTextCode but below kFirstControlCode, so it reads no
    // control name and keeps the rest as params; kQuit reads neither, and kShowImage reads the
    // control name first.
    const std::string controlName = *code >= kFirstControlCode ? NextParam(rest) : std::string();
    const std::string params = *code >= kFirstTextCode ? RestParam(rest) : std::string();
    std::string message;
    if (!AddCommand(word, controlName, params, *code, message)) throw LineError(message);
}

// Names compare byte for byte, and the starting value comes from quarn_.TakeKeptValue.
bool TZQLoader::CreateVariable(const std::string& name, std::string& message) {
    for (const auto& v : quarn_.Variables) {
        if (v.Name == name) {
            message = WithName("Már létező változó: ", name);
            return false;
        }
    }
    quarn_.Variables.push_back({name, quarn_.TakeKeptValue(name)});
    if (quarn_.Listener) quarn_.Listener->VariableCreated(name);
    return true;
}

// The current section is searched first, then every section in order, so a name in the current
// section wins over the same name elsewhere. Only controls whose records were made on earlier
// lines are found.
TZQControlObject* TZQLoader::FindControl(const std::string& name) const {
    auto search = [&](const TZQSection& s) -> TZQControlObject* {
        for (const auto& c : s.Controls)
            if (c->Name == name) return c->Control.get();
        return nullptr;
    };
    if (auto* c = search(*quarn_.CurrentSection)) return c;
    for (const auto& s : quarn_.Sections)
        if (auto* c = search(*s)) return c;
    return nullptr;
}

// For control codes, the control pointer is resolved now, so a name with no control fails the line
// while loading, not in play. The listener sees the command only after it is stored in the current
// section.
bool TZQLoader::AddCommand(const std::string& keyword, const std::string& controlName, const std::string& params,
                           int code, std::string& message) {
    auto command = std::make_unique<TZQEffect>();
    command->Keyword = AsciiUpper(keyword);
    command->Code = code;
    command->Params = params;
    command->Source = at_;
    if (code >= kFirstControlCode) {
        command->Control = FindControl(controlName);
        if (!command->Control) {
            message = WithName("Érvénytelen kontrolnév: ", controlName);
            return false;
        }
    }
    if (quarn_.Watch) quarn_.Watch->FollowCommand(*command);
    quarn_.CurrentSection->Commands.push_back(std::move(command));
    if (quarn_.Listener) quarn_.Listener->CommandAdded(*quarn_.CurrentSection, *quarn_.CurrentSection->Commands.back());
    return true;
}

}  // namespace quarn
