/*
 * Reads a replay file into frame-numbered events, in file order. While parsing it keeps a running
 * mouse position and button state and copies it into every event. TakeEventsFor then hands events
 * out through a cursor that only moves forward.
 */
#include "run/InputScript.h"

#include <fstream>
#include <sstream>

namespace quarn {
namespace {

// Accepts an optional minus sign followed by decimal digits only; no plus sign, no spaces, and a
// lone "-" fails. The magnitude may reach max + 1 before the range check, so -32768 passes with
// max 32767, and the early stop keeps long digit strings from overflowing.
bool ParseNumber(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        if (v > max + 1) return false;
    }
    if (s[0] == '-') v = -v;
    if (v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open input file " + path;
        return std::nullopt;
    }
    return Parse(in, path, error);
}

std::optional<InputScript> InputScript::Parse(std::istream& in, const std::string& name, std::string& error) {
    InputScript script;
    MouseState mouse;
    std::string line;
    int lineNo = 0;
    uint32_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything from '#' on is dropped, so a comment may follow an event on the same line.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = name + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        long long frame;
        // Frame 0 is rejected, so the first frame an event can reach is 1.
        if (!ParseNumber(w[0], 1, 0xFFFFFFFFll, frame)) return fail("bad frame number \"" + w[0] + "\"");
        // Equal numbers are allowed, so several events may share a frame and keep their file
        // order.
        if (frame < lastFrame) return fail("frame numbers must not go down");
        lastFrame = static_cast<uint32_t>(frame);
        if (w.size() < 2) return fail("missing event");
        InputEvent ie;
        ie.Frame = lastFrame;
        const std::string& ev = w[1];
        if (ev == "move") {
            long long x, y;
            if (w.size() != 4 || !ParseNumber(w[2], -32768, 32767, x) || !ParseNumber(w[3], -32768, 32767, y))
                return fail("move needs X and Y");
            mouse.X = static_cast<int32_t>(x);
            mouse.Y = static_cast<int32_t>(y);
            ie.Ev.Type = EventType::MouseMove;
        } else if (ev == "down" || ev == "up") {
            if (w.size() != 3 || (w[2] != "left" && w[2] != "right")) return fail(ev + " needs left or right");
            const bool left = w[2] == "left";
            (left ? mouse.Left : mouse.Right) = ev == "down" ? 1 : 0;
            ie.Ev.Type = ev == "down" ? EventType::MouseDown : EventType::MouseUp;
            ie.Ev.Button = left ? MouseButton::Left : MouseButton::Right;
        } else if (ev == "key") {
            if (w.size() != 3 || w[2] != "escape") return fail("key needs escape");
            ie.Ev.Type = EventType::KeyEscape;
        } else if (ev == "close") {
            if (w.size() != 2) return fail("close takes no arguments");
            ie.Ev.Type = EventType::Close;
        } else {
            return fail("unknown event \"" + ev + "\"");
        }
        // Key and close events carry the mouse state too, the one left by every event up to and
        // including this one.
        ie.Ev.Mouse = mouse;
        script.events_.push_back(ie);
    }
    return script;
}

std::vector<Event> InputScript::TakeEventsFor(uint32_t frame) {
    std::vector<Event> out;
    while (next_ < events_.size() && events_[next_].Frame <= frame) out.push_back(events_[next_++].Ev);
    return out;
}

}  // namespace quarn
