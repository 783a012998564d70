/*
 * Sends each message to standard error first, then either to the system's box or to the queue that
 * waits for the player's window, through one desk per process that is made on first use with SDL's
 * box. Show runs Placed, then Glossed for the standard-error lines only, then FirstShowing, which
 * lets each notice text through once. PlacesLink swaps in its places, glossary and thread under
 * mutex_ and puts back the ones it replaced, so links made inside one another undo in reverse
 * order. mutex_ guards places_, glossary_, placesThread_ and shownTexts_.
 */
#include "platform/MessageDesk.h"

#include <atomic>
#include <cstdio>
#include <utility>

namespace quarn {
namespace {

// Atomic so that setting it and reading it from different threads is defined.
std::atomic<bool> gDebug{false};
std::mutex gStderr;

// Whole lines at once, so that lines of other threads never land inside them.
void WriteLines(const std::string& lines) {
    // One lock for every writer in this file, so the text of one call and its newline come out
    // together.
    std::lock_guard lock(gStderr);
    std::fprintf(stderr, "%s\n", lines.c_str());
    std::fflush(stderr);
}

}  // namespace

// Caption "Load" with text "No file" and place "  at show.qrn:9" gives "Load: No file\n  at
// show.qrn:9"; an empty caption leaves only the text.
std::string MessageLines(const Message& message) {
    std::string lines = message.Caption.empty() ? message.Text : message.Caption + ": " + message.Text;
    if (!message.Place.empty()) lines += "\n" + message.Place;
    return lines;
}

MessageDesk::MessageDesk(std::unique_ptr<SystemMessageBox> box) : box_(std::move(box)) {}

MessageDesk& MessageDesk::Process() {
    // A function-local static, so the language makes it once on the first call, even when several
    // threads call at once.
    static MessageDesk desk(MakeSdlMessageBox());
    return desk;
}

void MessageDesk::SetSystemBox(std::unique_ptr<SystemMessageBox> box) { box_ = std::move(box); }

MessageDesk::PlacesLink::PlacesLink(MessageDesk& desk, const MessagePlaces& places, const MessageGlossary* glossary)
    : desk_(desk) {
    std::lock_guard lock(desk_.mutex_);
    // std::exchange keeps what was linked before, and the destructor restores it.
    previous_ = std::exchange(desk_.places_, &places);
    previousGlossary_ = std::exchange(desk_.glossary_, glossary);
    previousThread_ = std::exchange(desk_.placesThread_, std::this_thread::get_id());
}

MessageDesk::PlacesLink::~PlacesLink() {
    std::lock_guard lock(desk_.mutex_);
    desk_.places_ = previous_;
    desk_.glossary_ = previousGlossary_;
    desk_.placesThread_ = previousThread_;
}

// The glossary is read under mutex_, so a link that is going cannot swap it during the call;
// meaning "x" turns "No file" into "No file (x)".
Message MessageDesk::Glossed(const Message& message) {
    Message glossed = message;
    std::lock_guard lock(mutex_);
    if (!glossary_) return glossed;
    if (const std::string meaning = glossary_->Meaning(message.Text); !meaning.empty())
        glossed.Text += " (" + meaning + ")";
    return glossed;
}

Message MessageDesk::Placed(const Message& message) {
    Message placed = message;
    // A place line that is already set wins, and then no lock is taken.
    if (!placed.Place.empty()) return placed;
    std::lock_guard lock(mutex_);
    if (places_ && placesThread_ == std::this_thread::get_id()) placed.Place = PlaceLine(places_->Where(), placed.File);
    return placed;
}

void MessageDesk::Show(const Message& shown) {
    // The place is added before the standard-error write and the dedupe, but FirstShowing keys on
    // Text alone, so the same text at another place still counts as shown.
    const Message message = Placed(shown);
    // First, so a terminal has the message even while its box waits for a click.
    WriteLines(MessageLines(Glossed(message)));
    if (!box_ || !FirstShowing(message)) return;
    // A refused message goes to the queue; its text was already recorded as shown.
    if (!box_->Show(message)) waiting_.Add(message);
}

void MessageDesk::ShowInWindow(const Message& shown) {
    const Message message = Placed(shown);
    WriteLines(MessageLines(Glossed(message)));
    // This path skips FirstShowing, so every repeat is queued and no text is recorded.
    if (box_) waiting_.Add(message);
}

bool MessageDesk::FirstShowing(const Message& message) {
    if (message.Kind == MessageKind::Fatal) return true;
    std::lock_guard lock(mutex_);
    // insert's second is true only the first time the text goes in.
    return shownTexts_.insert(message.Text).second;
}

std::string PlaceLine(const std::string& where, const std::string& file) {
    if (where.empty()) return {};
    return "  at " + where + (file.empty() ? "" : ", file " + file);
}

void ShowMessage(const Message& message) { MessageDesk::Process().Show(message); }

void WindowMessage(const std::string& caption, const std::string& text) {
    MessageDesk::Process().ShowInWindow({caption, text, "", MessageKind::Notice});
}

void MessageBox(const std::string& caption, const std::string& text, const std::string& file) {
    ShowMessage({caption, text, "", MessageKind::Notice, file});
}

void FatalMessageBox(const std::string& caption, const std::string& text) {
    ShowMessage({caption, text, "", MessageKind::Fatal});
}

// Switching dialogs on makes a new SDL box each time.
void SetDialogsEnabled(bool enabled) { MessageDesk::Process().SetSystemBox(enabled ? MakeSdlMessageBox() : nullptr); }

void DebugOutput(const std::string& text) {
    if (gDebug) WriteLines(text);
}

void SetDebugOutputEnabled(bool enabled) { gDebug = enabled; }

}  // namespace quarn
