/*
 * Runs the quarn-pack commands. RunPackTool checks the command and its argument count, then hands
 * off to Create, List or Extract, and turns any ToolError into a message on err with exit code 1.
 * Create reads its arguments in order, so --compress and --frame only affect the files after them.
 * AddFile checks each entry name, reads the file, picks the kind from the extension and passes the
 * header and bytes to a PackageWriter, which writes the package only after every argument has been
 * accepted. List and Extract open the package through PackageScanner and walk it with
 * ForEachEntry, which skips each entry's data after the visitor has seen its header.
 */
#include "pack/PackTool.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "platform/ReadOnlyFile.h"
#include "media/package/PackageScanner.h"
#include "pack/PackageWriter.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

// Printed to out for --help, and to err with exit code 2 when the command or its argument count is
// wrong.
constexpr const char* kUsage =
    "usage: quarn-pack create OUT.vtr [--compress] [--frame WxH] [NAME=]FILE...\n"
    "       quarn-pack list PKG\n"
    "       quarn-pack extract PKG ENTRY [OUT]\n"
    "create: kind 1 for .bmp, 2 for .jpg/.jpeg, 3 for .spr pixel blocks, 4 for other files.\n"
    "  --compress    zlib-compress the raw entries (kinds 3 and 4) that follow\n"
    "  --frame WxH   frame size (DisplayWidth x DisplayHeight) of the pictures that follow\n"
    "  --help        this text\n";

// A failure with the message to show; the command ends with exit code 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns FileOpenError into the tool's own message, for example "cannot read missing.bmp"; other
// exceptions pass through unchanged.
std::vector<uint8_t> ReadInput(const std::string& path) {
    try {
        return ReadWholeFile(path, path);
    } catch (const FileOpenError&) {
        throw ToolError("cannot read " + path);
    }
}

// Returns the extension with its dot, ASCII-lowercased: "photo.JPEG" gives ".jpeg". A dot before
// the last slash does not count, so "a.d/file" gives "", and a name with no dot also gives "".
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// The entry name in Windows-1250, checked.
std::string EntryName(const std::string& utf8) {
    // The checks run in this order: characters Windows-1250 cannot encode, then an empty name,
    // then the length limit.
    bool lossless = true;
    const std::string name = Utf8ToCp1250(utf8, &lossless);
    if (!lossless) throw ToolError("entry name \"" + utf8 + "\" has characters that Windows-1250 lacks");
    if (name.empty()) throw ToolError("empty entry name");
    // The limit applies to the Windows-1250 bytes. The tests show that 40 'n' characters pass and
    // 41 fail.
    if (name.size() > size_t(package::kMaxNameLength))
        throw ToolError("entry name \"" + utf8 + "\" is longer than 40 characters");
    return name;
}

struct CreateOptions {
    bool compress = false;
    int frameWidth = 0, frameHeight = 0;  // 0: the picture's own size
};

// The trailing %c catches extra text: "3x2" converts 2 fields and is accepted, "3x2px" converts 3
// and "3" converts 1, so both are rejected. A zero or negative size is rejected too.
void ParseFrame(const std::string& text, CreateOptions& options) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0)
        throw ToolError("--frame needs WIDTHxHEIGHT, got \"" + text + "\"");
    // Both values stay set for every later file on the command line; nothing resets them.
    options.frameWidth = w, options.frameHeight = h;
}

// Builds one entry from "[NAME=]FILE"; adds it to the writer.
void AddFile(const std::string& arg, const CreateOptions& options, PackageWriter& writer,
             std::vector<std::string>& names) {
    // The split is at the first '=', so a NAME cannot contain '=' but a path after it can. Without
    // '=', the name is the part after the last slash; when there is no slash, npos + 1 wraps to 0
    // and the whole path becomes the name.
    const size_t eq = arg.find('=');
    const std::string path = eq == std::string::npos ? arg : arg.substr(eq + 1);
    const std::string utf8Name =
        eq == std::string::npos ? path.substr(path.find_last_of('/') + 1) : arg.substr(0, eq);
    const std::string name = EntryName(utf8Name);
    // A linear scan with package::NamesMatch. The tests show it ignores case, so "show.qrn" and
    // "SHOW.QRN" clash. The check runs before the file is read.
    for (const std::string& other : names)
        if (package::NamesMatch(other, name)) throw ToolError("entry name \"" + utf8Name + "\" given twice");
    names.push_back(name);

    std::vector<uint8_t> data = ReadInput(path);
    const std::string ext = LowerExtension(path);
    TVTResourceHeader header;
    SetEntryName(header, name);
    bool compress = false;
    // Only PictureError is translated here; a ToolError thrown inside the block passes straight
    // out.
    try {
        if (ext == ".bmp" || ext == ".jpg" || ext == ".jpeg") {
            header.Kind = ext == ".bmp" ? 1 : 2;
            // The picture is decoded only to check it and learn its size. The entry stores the
            // file's own bytes, and its BitCount is set to 24 whatever the file holds.
            const Picture pic = header.Kind == 1 ? DecodeBmp(data.data(), data.size()) : DecodeJpeg(data.data(), data.size());
            header.Width = pic.Width, header.Height = pic.Height;
            header.BitCount = 24;
        } else if (ext == ".spr") {
            // Width and Height (16 bits each), then the rows of pixels.
            if (data.size() < 4) throw ToolError(path + ": raw pixel file cut short");
            header.Kind = 3;
            // The width and height are little-endian 16-bit values: the bytes {3, 0, 2, 0} give 3
            // x 2.
            header.Width = data[0] | data[1] << 8;
            header.Height = data[2] | data[3] << 8;
            data.erase(data.begin(), data.begin() + 4);
            const size_t pixels = size_t(header.Width) * size_t(header.Height);
            // The depth is inferred from the data size. 12 bytes over 3 x 2 = 6 pixels gives 2
            // bytes, or 16 bits. For 2 x 2 pixels with 3 bytes the division gives 0, which is
            // rejected, and a zero-pixel size is rejected the same way.
            const size_t bytesPerPixel = pixels ? data.size() / pixels : 0;
            if (bytesPerPixel < 1 || bytesPerPixel > 4 || bytesPerPixel * pixels != data.size())
                throw ToolError(path + ": pixel data does not match " + std::to_string(header.Width) + "x" +
                                std::to_string(header.Height));
            header.BitCount = int32_t(bytesPerPixel * 8);
            // Only kinds 3 and 4 follow --compress; bmp and jpeg entries are always stored plain.
            compress = options.compress;
        } else {
            header.Kind = 4;
            compress = options.compress;
        }
    } catch (const PictureError& e) {
        throw ToolError(path + ": " + e.what());
    }
    // Kind 4 entries keep the header's display size untouched (the tests read 0). The pictures and
    // kind 3 entries take the --frame size, or their own size when no frame is set.
    if (header.Kind != 4) {
        header.DisplayWidth = options.frameWidth ? options.frameWidth : header.Width;
        header.DisplayHeight = options.frameHeight ? options.frameHeight : header.Height;
    }
    writer.Add(header, data, compress);
}

// args[0] is "create" and args[1] is the output path. A command with no files is accepted and
// writes an empty package.
int Create(const std::vector<std::string>& args) {
    PackageWriter writer;
    CreateOptions options;
    std::vector<std::string> names;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--compress") {
            options.compress = true;
        } else if (args[i] == "--frame") {
            // The increment consumes the value, so the loop carries on after it.
            if (++i == args.size()) throw ToolError("--frame needs WIDTHxHEIGHT");
            ParseFrame(args[i], options);
        } else if (args[i].rfind("--", 0) == 0) {
            throw ToolError("unknown option " + args[i]);
        } else {
            AddFile(args[i], options, writer, names);
        }
    }
    if (!writer.Write(args[1])) throw ToolError("cannot write " + args[1]);
    return 0;
}

// The message of a FileOpenError is passed through as it is; the tests expect "Cannot open file
// nothere.vtr".
std::unique_ptr<PackageScanner> OpenPackage(const std::string& path) {
    try {
        auto scanner = std::make_unique<PackageScanner>(path, path);
        if (!scanner->MagicOk()) throw ToolError(path + " is not a package");
        scanner->Rewind();
        return scanner;
    } catch (const FileOpenError& e) {
        throw ToolError(e.what());
    }
}

// Calls visit(header) for each entry with the file at its stored data; visit returns false to stop.
template <class Visit>
void ForEachEntry(PackageScanner& scanner, const std::string& path, Visit visit) {
    // A visitor that returns false ends the walk at once, without skipping that entry's data and
    // without the truncation check below.
    TVTResourceHeader header;
    while (scanner.NextHeader(header)) {
        if (!visit(header)) return;
        if (!scanner.SkipData(header))
            throw ToolError(path + ": damaged package (entry " + Cp1250ToUtf8(header.NameString()) + ")");
    }
    // NextHeader returning false before EntryCount headers have been read means the file stops
    // short of what its count promised.
    if (scanner.EntriesRead() < scanner.EntryCount())
        throw ToolError(path + ": package ends after " + std::to_string(scanner.EntriesRead()) + " of " +
                        std::to_string(scanner.EntryCount()) + " entries");
}

// Prints one tab-separated line per entry, with the name converted back to UTF-8.
int List(const std::string& path, std::ostream& out) {
    const auto scanner = OpenPackage(path);
    ForEachEntry(*scanner, path, [&](const TVTResourceHeader& h) {
        out << Cp1250ToUtf8(h.NameString()) << "\tkind=" << int(h.Kind) << "\tsize=" << h.Size
            << "\tpacked=" << h.PackedSize << "\tcompressed=" << (h.Compressed ? 1 : 0) << "\twidth=" << h.Width
            << "\theight=" << h.Height << "\tdisplay_width=" << h.DisplayWidth
            << "\tdisplay_height=" << h.DisplayHeight << '\n';
        return true;
    });
    return 0;
}

int Extract(const std::string& path, const std::string& entryName, const std::string* outPath, std::ostream& out) {
    const auto scanner = OpenPackage(path);
    // The name is converted without a lossless check. The first entry whose name matches ends the
    // walk.
    const std::string wanted = Utf8ToCp1250(entryName);
    std::vector<uint8_t> data;
    bool found = false;
    ForEachEntry(*scanner, path, [&](const TVTResourceHeader& h) {
        if (!package::NamesMatch(h.NameString(), wanted)) return true;
        try {
            // ReadPayload fills data with the stored bytes, inflated when the entry is compressed.
            // A broken zlib stream arrives as DecompressionError.
            if (!scanner->ReadPayload(h, data)) throw ToolError(path + ": entry " + entryName + " is damaged");
        } catch (const DecompressionError&) {
            throw ToolError(path + ": entry " + entryName + " has a damaged zlib stream");
        }
        found = true;
        return false;
    });
    if (!found) throw ToolError("no entry " + entryName + " in " + path);
    // With OUT the bytes go to that file; without it they go raw to out.
    if (outPath) {
        std::ofstream file(*outPath, std::ios::binary);
        // A file that could not be opened also fails the write, so it gives the same "cannot
        // write" message.
        if (!file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size())) || !file.flush())
            throw ToolError("cannot write " + *outPath);
    } else {
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        out.flush();
    }
    return 0;
}

}  // namespace

int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No arguments give an empty command, which fails the usage check below and returns 2.
    const std::string command = args.empty() ? "" : args[0];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return 0;
    }
    const bool usageOk = (command == "create" && args.size() >= 2) || (command == "list" && args.size() == 2) ||
                         (command == "extract" && (args.size() == 3 || args.size() == 4));
    if (!usageOk) {
        err << kUsage;
        return 2;
    }
    // Only ToolError is caught; any other exception reaches the caller.
    try {
        if (command == "create") return Create(args);
        if (command == "list") return List(args[1], out);
        return Extract(args[1], args[2], args.size() == 4 ? &args[3] : nullptr, out);
    } catch (const ToolError& e) {
        err << "quarn-pack: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace quarn
