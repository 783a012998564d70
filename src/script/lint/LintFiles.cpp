// The linter's checks of the files a script names: pictures, texts, videos, sounds, meshes,
// textures, font packages and the fonts in them, as files or as entries of the packages named with
// them. What play would do without them decides how grave a missing one is.
#include <algorithm>
#include <map>
#include <optional>

#include "d3d/TextureFile.h"
#include "ddraw/Font.h"
#include "media/package/PackageScanner.h"
#include "media/picture/Picture.h"
#include "media/package/Resource.h"
#include "platform/MediaDecoder.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "script/Keywords.h"
#include "script/lint/LintModel.h"
#include "soft3d/Mesh.h"

namespace quarn {
namespace {

// DevicePicture: an image's picture under the accelerated engine, which tells BMP and JPEG by
// their contents and reads PNG and TGA too.
enum class Media { Picture, TextFile, Video, Music, Wave, Mesh, Texture, FontPackage, DevicePicture };

struct MediaRules {
    const char* Noun;
    LintSeverity MissingFile;     // the file is not there
    LintSeverity MissingPackage;  // the package it is looked for in is not there, or is no package
    LintSeverity MissingEntry;    // the package has no such entry
    LintSeverity Unreadable;      // there, but it cannot be loaded
};

// How play fares without it. A missing picture is reported and play goes on, but a package that is
// not there leaves out every picture of it; a text file or a mesh file that cannot be opened ends
// the process, and so does a missing package of a 3D object; a missing texture draws as zero texels; a sound file that is not there makes a silent control,
// but music that cannot be decoded ends the process; a missing font package gives way to the
// installed fonts.
const MediaRules& RulesOf(Media m) {
    constexpr LintSeverity E = LintSeverity::Error, W = LintSeverity::Warning;
    static const MediaRules kRules[] = {
        {"picture", W, E, W, W}, {"text file", E, E, E, E}, {"video", W, W, W, W},   {"music", W, W, W, E},
        {"sound", W, W, W, W},   {"mesh", E, E, W, W},      {"texture", W, E, W, W}, {"font package", W, W, W, W},
        {"picture", W, E, W, W},
    };
    return kRules[static_cast<size_t>(m)];
}

// A name the script gives, with the package it is to be found in (empty: a file).
struct FileRef {
    LintPlace Place;
    Media What;
    std::string Package;
    std::string Name;  // Windows-1250
};

void AddControlFiles(const LintControl& c, bool accelerated, std::vector<FileRef>& refs) {
    auto add = [&](Media m, const std::string& package, const std::string& name) {
        refs.push_back({c.Place, m, package, name});
    };
    if (c.Refused) return;  // play stops at the line before any file is opened
    std::visit(
        EveryKind{
            [&](const BackgroundSpec& s) { add(Media::Picture, s.Package, s.Image); },
            // The accelerated engine reads no packages: an image's picture is always the file of its name.
            [&](const ImageSpec& s) {
                if (accelerated)
                    add(Media::DevicePicture, {}, s.Image);
                else
                    add(Media::Picture, s.Package, s.Image);
            },
            [&](const ButtonSpec& s) {
                add(Media::Picture, s.Package, s.NormalImage);
                // The hover and pressed pictures may be left out.
                if (!s.HoverImage.empty()) add(Media::Picture, s.Package, s.HoverImage);
                if (!s.PressedImage.empty()) add(Media::Picture, s.Package, s.PressedImage);
            },
            // A text in quotes is the text itself; anything else names a text file.
            [&](const TextSpec& s) {
                if (s.Text.empty() || s.Text.front() != '"') add(Media::TextFile, {}, s.Text);
            },
            [&](const AnimSpec& s) { add(Media::Video, {}, s.File); },
            [&](const SoundSpec& s) {
                add(AsciiUpper(s.File).find(".WAV") != std::string::npos ? Media::Wave : Media::Music, {}, s.File);
            },
            [&](const Object3DSpec& s) {
                add(Media::Mesh, s.Package, s.MeshFile);
                if (!s.FirstTexture.empty()) add(Media::Texture, s.Package, s.FirstTexture);
                if (!s.SecondTexture.empty()) add(Media::Texture, s.Package, s.SecondTexture);
            },
        },
        c.Spec);
}

std::vector<FileRef> FileReferences(const LintModel& model) {
    std::vector<FileRef> refs;
    if (model.Engine && !model.Engine->Settings.FontPackage.empty())
        refs.push_back({model.Engine->Place, Media::FontPackage, {}, model.Engine->Settings.FontPackage});
    for (const LintPart& part : model.Parts) {
        for (const LintControl& c : part.Controls) AddControlFiles(c, model.Accelerated(), refs);
        for (const LintSection& s : part.Sections)
            for (const LintCommand& c : s.Commands)
                if (c.Code == kLoadBackground)
                    refs.push_back({c.Place, Media::Picture, RunParamAt(c.Params, 0), RunParamAt(c.Params, 1)});
    }
    return refs;
}

// How a picture is decoded, by its name as the loaders tell it; nullopt for a name they refuse.
// Raw sprite files (".SPR") are pictures to the image loaders but not to the 3D textures.
enum class PictureForm { Raw, Bmp, Jpeg };
std::optional<PictureForm> PictureFormOf(const std::string& name, bool rawAllowed) {
    const std::string upper = Cp1250Upper(name);
    if (rawAllowed && upper.find(".SPR") != std::string::npos) return PictureForm::Raw;
    if (upper.find(".JPG") != std::string::npos) return PictureForm::Jpeg;
    if (upper.find(".BMP") != std::string::npos) return PictureForm::Bmp;
    return std::nullopt;
}

// Why a file's contents cannot be used; empty when they can. name is the script's.
std::string FileProblem(Media m, const std::string& path, const std::string& name) {
    try {
        if (m == Media::Picture || m == Media::Texture) {
            const auto form = PictureFormOf(name, m == Media::Picture);
            if (form && *form != PictureForm::Raw)
                LoadPictureFile(path, *form == PictureForm::Jpeg ? PictureKind::Jpeg : PictureKind::Bmp);
        } else if (m == Media::Mesh) {
            const std::vector<uint8_t> bytes = ReadWholeFile(path, path);
            soft3d::TMeshData mesh;
            if (!soft3d::ParseMesh(bytes.data(), bytes.size(), mesh)) return "damaged mesh";
        } else if (m == Media::Music || m == Media::Video) {
            int code = 0;
            auto input = MediaInput::Open(path, code);
            if (!input) return MediaErrorText(code);
            const int stream = m == Media::Music ? input->BestAudioStream() : input->BestVideoStream();
            if (stream < 0) return MediaErrorText(stream);
            if (m == Media::Music && !AudioDecoder::Open(std::move(input), stream, code)) return MediaErrorText(code);
        } else if (m == Media::DevicePicture) {
            AlphaPicture picture;
            std::string error;
            if (!LoadTexturePicture(path, picture, error)) return error;
        } else if (m == Media::FontPackage) {
            if (!PackageScanner(path, path).MagicOk()) return "not a package";
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Why an entry's contents cannot be used; empty when they can.
std::string EntryProblem(Media m, const std::string& package, const std::string& name) {
    TVTResource reader;
    TVTResourceEntry entry;
    try {
        if (!reader.Open(package) || !reader.ReadByName(name, entry)) return reader.LastError();
    } catch (const std::exception& e) {
        return e.what();
    }
    if (m == Media::Mesh) {
        soft3d::TMeshData mesh;
        if (entry.Kind < 3 || entry.Kind > 5 || !soft3d::ParseMesh(entry.Data.data(), entry.Data.size(), mesh))
            return "damaged mesh";
    }
    return {};
}

class FileChecker {
public:
    explicit FileChecker(LintReport& report) : report_(report) {}

    void Check(const FileRef& ref) {
        if (ref.Package.empty())
            CheckFile(ref);
        else
            CheckEntry(ref);
    }

    // Whether the package of a name is there and is a package; reported when not.
    bool CheckPackage(const FileRef& ref) {
        const MediaRules& rules = RulesOf(ref.What);
        const PackageInfo& package = Package(ref);
        if (package.Path.empty()) {
            report_.Add(ref.Place, rules.MissingPackage, "package not found: " + Shown(ref.Package));
            return false;
        }
        if (!package.IsPackage) {
            report_.Add(ref.Place, rules.MissingPackage, "not a package: " + Shown(ref.Package));
            return false;
        }
        return true;
    }

    // A text's font: a key the player knows (any other draws in the first font), whose sheet is in
    // the font package the engine names. The installed default package has every sheet, and a
    // named package that is not there has been reported on the engine's line.
    void CheckFont(const LintPlace& place, const std::string& key, const std::string& fontPackage) {
        const auto& keys = TVTFont::SelectionKeys;
        const auto known = std::find(keys.begin(), keys.end(), key);
        if (known == keys.end()) {
            report_.Warning(place, "font not known: " + Shown(key) + " (the text is drawn in " + keys[0] + ")");
            return;
        }
        if (fontPackage.empty()) return;
        const std::string path = ResolveScriptPath(fontPackage);
        const PackageInfo& package = Scanned(fontPackage, FileExists(path) ? path : std::string());
        if (!package.IsPackage) return;
        const std::string sheet = TVTFont::EntryNames[size_t(known - keys.begin())];
        const bool found = std::any_of(package.Entries.begin(), package.Entries.end(),
                                       [&](const std::string& entry) { return package::NamesMatch(entry, sheet); });
        if (!found)
            report_.Warning(place, "font not found in " + Shown(fontPackage) + ": " + sheet + " (the text draws nothing)");
    }

private:
    struct PackageInfo {
        std::string Path;  // resolved; empty when the package is not there
        bool IsPackage = false;
        std::vector<std::string> Entries;
    };

    // The file play opens for a name, or empty when there is none; a name that stands for several
    // files is reported.
    std::string Find(const FileRef& ref, const std::string& name) {
        const std::vector<std::string> matches = MatchingScriptPaths(name);
        if (matches.size() > 1) {
            std::string list;
            for (const std::string& m : matches) list += (list.empty() ? "" : ", ") + m;
            report_.Warning(ref.Place, Shown(name) + " matches several files that differ only in case: " + list);
        }
        const std::string path = matches.empty() ? std::string() : ResolveScriptPath(name);
        return FileExists(path) ? path : std::string();
    }

    std::string NotFound(const FileRef& ref, const std::string& name) const {
        std::string text = std::string(RulesOf(ref.What).Noun) + " not found: " + Shown(name);
        if (!name.empty() && name.front() == '"') text += " (a quoted name keeps its quotes)";
        return text;
    }

    static std::string Shown(const std::string& name) { return name.empty() ? "(no name)" : Cp1250ToUtf8(name); }

    void CannotBeRead(const FileRef& ref, const std::string& problem) {
        const MediaRules& rules = RulesOf(ref.What);
        report_.Add(ref.Place, rules.Unreadable,
                    std::string(rules.Noun) + " cannot be read: " + Shown(ref.Name) + ": " + problem);
    }

    void CheckFile(const FileRef& ref) {
        const MediaRules& rules = RulesOf(ref.What);
        const std::string path = Find(ref, ref.Name);
        if (path.empty()) {
            report_.Add(ref.Place, rules.MissingFile, NotFound(ref, ref.Name));
            return;
        }
        // The loaders tell a picture's form by its name and load nothing from a name they do not know.
        const bool picture = ref.What == Media::Picture;
        if ((picture || ref.What == Media::Texture) && !PictureFormOf(ref.Name, picture)) {
            report_.Add(ref.Place, rules.Unreadable,
                        std::string(rules.Noun) + " is not a .BMP, .JPG" + (picture ? " or .SPR" : "") +
                            " file: " + Shown(ref.Name));
            return;
        }
        const std::string problem = Cached(path, ref.What, [&] { return FileProblem(ref.What, path, ref.Name); });
        if (!problem.empty()) CannotBeRead(ref, problem);
    }

    void CheckEntry(const FileRef& ref) {
        if (!CheckPackage(ref)) return;
        const MediaRules& rules = RulesOf(ref.What);
        const PackageInfo& package = Package(ref);
        const std::string packageName = Shown(ref.Package);
        size_t matches = 0;
        for (const std::string& entry : package.Entries) matches += package::NamesMatch(entry, ref.Name);
        if (matches == 0) {
            report_.Add(ref.Place, rules.MissingEntry,
                        std::string(rules.Noun) + " not found in " + packageName + ": " + Shown(ref.Name));
            return;
        }
        if (matches > 1)
            report_.Warning(ref.Place, Shown(ref.Name) + " matches several entries of " + packageName +
                                           " that differ only in case");
        const std::string problem = Cached(package.Path + '\n' + AsciiUpper(ref.Name), ref.What,
                                           [&] { return EntryProblem(ref.What, ref.Package, ref.Name); });
        if (!problem.empty()) CannotBeRead(ref, problem);
    }

    const PackageInfo& Package(const FileRef& ref) {
        // Looked up for every line, so that each line that names an ambiguous package hears of it.
        return Scanned(ref.Package, Find(ref, ref.Package));
    }

    // The package of a name, scanned once; path is where it was found (empty: nowhere).
    const PackageInfo& Scanned(const std::string& name, const std::string& path) {
        const auto found = packages_.find(name);
        if (found != packages_.end()) return found->second;
        PackageInfo& info = packages_[name];
        info.Path = path;
        if (info.Path.empty()) return info;
        try {
            PackageScanner scanner(info.Path, info.Path);
            info.IsPackage = scanner.MagicOk();
            TVTResourceHeader header;
            while (info.IsPackage && scanner.NextHeader(header)) {
                info.Entries.push_back(header.NameString());
                if (!scanner.SkipData(header)) break;
            }
        } catch (const std::exception&) {
            info.IsPackage = false;  // there, but not readable
        }
        return info;
    }

    // One look at the contents of each file or entry, however often the script names it.
    template <class F>
    std::string Cached(const std::string& key, Media m, F look) {
        const auto k = std::make_pair(key, m);
        const auto found = problems_.find(k);
        if (found != problems_.end()) return found->second;
        return problems_[k] = look();
    }

    LintReport& report_;
    std::map<std::string, PackageInfo> packages_;
    std::map<std::pair<std::string, Media>, std::string> problems_;
};

}  // namespace

void CheckFiles(const LintModel& model, LintReport& report) {
    FileChecker checker(report);
    for (const FileRef& ref : FileReferences(model)) checker.Check(ref);
    const std::string fontPackage = model.Engine ? model.Engine->Settings.FontPackage : std::string();
    for (const LintPart& part : model.Parts)
        for (const LintControl& c : part.Controls)
            if (const auto* text = std::get_if<TextSpec>(&c.Spec); text && !c.Refused)
                checker.CheckFont(c.Place, text->Font, fontPackage);
}

void CheckPackages(const LintModel& model, LintReport& report) {
    FileChecker checker(report);
    for (const FileRef& ref : FileReferences(model))
        if (!ref.Package.empty()) checker.CheckPackage(ref);
}

}  // namespace quarn
