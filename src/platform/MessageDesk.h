#pragma once
// Where each message goes: standard error always, then the system's box, or the queue of messages
// that wait for the player's own window when that box cannot show it.
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/MessagePlace.h"
#include "platform/PendingMessages.h"

namespace quarn {

// The system's own message box. Show waits until the box is closed.
class SystemMessageBox {
public:
    virtual ~SystemMessageBox() = default;
    // False when this box cannot show this message; nothing was shown then.
    virtual bool Show(const Message& message) = 0;
};

// SDL's box, parented to the presentation window while there is one (sdl/SdlDialogs.cpp).
std::unique_ptr<SystemMessageBox> MakeSdlMessageBox();

class MessageDesk {
public:
    // box: the system's box; null for no boxes at all (dialogs off).
    explicit MessageDesk(std::unique_ptr<SystemMessageBox> box);

    // The desk that MessageBox and ShowMessage use, with SDL's box until dialogs are switched off.
    static MessageDesk& Process();

    // Replaces the system's box (null: dialogs off). Before any message is shown.
    void SetSystemBox(std::unique_ptr<SystemMessageBox> box);

    // The message's lines on standard error; then, with boxes on, the box: the system's, or a place
    // in Waiting() when it cannot show the message. A notice whose text was shown as a box before
    // (in either way) is not shown again; a fatal message always is. A message without a place
    // line, shown on the thread of a PlacesLink, gets one from its places.
    void Show(const Message& message);
    // A notice that belongs over the presentation (a live reload's fault): its lines on standard
    // error, then, with boxes on, a place in Waiting() every time it comes, never the system's box.
    void ShowInWindow(const Message& message);

    // While it lives, the messages shown on the thread that made it are placed by places: the
    // script engine's work under way. Messages of other threads are not: what places would tell
    // belongs to the thread that plays. With a glossary, standard error has each text's meaning
    // after it. A link made while another lives stands in for it until it goes.
    class PlacesLink {
    public:
        PlacesLink(MessageDesk& desk, const MessagePlaces& places, const MessageGlossary* glossary = nullptr);
        ~PlacesLink();
        PlacesLink(const PlacesLink&) = delete;
        PlacesLink& operator=(const PlacesLink&) = delete;

    private:
        MessageDesk& desk_;
        const MessagePlaces* previous_;
        const MessageGlossary* previousGlossary_;
        std::thread::id previousThread_;
    };

    // What waits for the player's window (MessageScreen.h).
    PendingMessages& Waiting() { return waiting_; }

private:
    // True when the message is to be shown as a box, remembering a notice's text as shown.
    bool FirstShowing(const Message& message);
    // The message with the place line its places give, when it has none and comes from their thread.
    Message Placed(const Message& message);
    // The message with its meaning after its text, for standard error, when a glossary is linked.
    Message Glossed(const Message& message);

    std::unique_ptr<SystemMessageBox> box_;
    std::mutex mutex_;
    std::set<std::string> shownTexts_;
    PendingMessages waiting_;
    const MessagePlaces* places_ = nullptr;
    const MessageGlossary* glossary_ = nullptr;
    std::thread::id placesThread_;
};

// The lines standard error shows for a message.
std::string MessageLines(const Message& message);

}  // namespace quarn
