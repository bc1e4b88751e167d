#include "game/ui/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "engine/app/InputNames.h"

namespace Ruckmoor {

namespace {

using Event = InputScriptEvent;

constexpr float kMaxPixel = 100000;  ///< beyond any screen: a typo rather than a place

/// A refused line; the message says what the line should have looked like.
struct LineError {
    std::string message;
};

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

float Number(std::string_view token, const char* what, float lowest, float highest) {
    float v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v) || v < lowest || v > highest)
        throw LineError{"\"" + std::string(token) + "\" is not " + what};
    return v;
}

Event::Phase Phase(std::string_view token, bool allowMove, const char* form) {
    if (token == "down") return Event::Phase::Down;
    if (token == "up") return Event::Phase::Up;
    if (allowMove && token == "move") return Event::Phase::Move;
    throw LineError{std::string("expected \"") + form + "\""};
}

void Expect(bool ok, const char* form) {
    if (!ok) throw LineError{std::string("expected \"") + form + "\""};
}

Engine::Vec2 Pixels(std::string_view x, std::string_view y) {
    return {Number(x, "a pixel position", -kMaxPixel, kMaxPixel), Number(y, "a pixel position", -kMaxPixel, kMaxPixel)};
}

void ParseKey(const std::vector<std::string_view>& t, Event& e) {
    constexpr const char* form = "TIME key down|up NAME";
    Expect(t.size() >= 4, form);
    e.kind = Event::Kind::Key;
    e.phase = Phase(t[2], false, form);
    std::string name(t[3]);
    for (size_t i = 4; i < t.size(); ++i) {  // "Left Shift"
        name += ' ';
        name += t[i];
    }
    e.code = Engine::InputNames::Scancode(name);
    if (e.code < 0) throw LineError{"unknown key \"" + name + "\""};
}

void ParseStick(const std::vector<std::string_view>& t, Event& e, Event::Kind kind) {
    Expect(t.size() == 4, kind == Event::Kind::Move ? "TIME move X Y" : "TIME aim X Y");
    e.kind = kind;
    e.vector = {Number(t[2], "a stick value from -1 to 1", -1, 1), Number(t[3], "a stick value from -1 to 1", -1, 1)};
}

void ParsePointer(const std::vector<std::string_view>& t, Event& e) {
    constexpr const char* form = "TIME pointer down|move|up ID X Y";
    Expect(t.size() == 6, form);
    e.kind = Event::Kind::Pointer;
    e.phase = Phase(t[2], true, form);
    int64_t id = -1;
    const auto [end, ec] = std::from_chars(t[3].data(), t[3].data() + t[3].size(), id);
    if (ec != std::errc() || end != t[3].data() + t[3].size() || id < 0)
        throw LineError{"\"" + std::string(t[3]) + "\" is not a touch id (a whole number from 0)"};
    e.pointer = id;
    e.vector = Pixels(t[4], t[5]);
}

void ParseMouse(const std::vector<std::string_view>& t, Event& e) {
    constexpr const char* form = "TIME mouse down|up BUTTON X Y, or TIME mouse move X Y";
    Expect(t.size() >= 3, form);
    if (t[2] == "move") {
        Expect(t.size() == 5, form);
        e.kind = Event::Kind::MouseMove;
        e.vector = Pixels(t[3], t[4]);
        return;
    }
    Expect(t.size() == 6, form);
    e.kind = Event::Kind::Mouse;
    e.phase = Phase(t[2], false, form);
    e.code = Engine::InputNames::MouseButton(t[3]);
    if (e.code < 0) throw LineError{"unknown mouse button \"" + std::string(t[3]) + "\" (left, middle, right, x1, x2)"};
    e.vector = Pixels(t[4], t[5]);
}

void ParseController(const std::vector<std::string_view>& t, Event& e) {
    constexpr const char* form = "TIME controller axis NAME VALUE, or TIME controller button down|up NAME";
    Expect(t.size() >= 3, form);
    if (t[2] == "axis") {
        Expect(t.size() == 5, form);
        e.kind = Event::Kind::ControllerAxis;
        e.code = Engine::InputNames::ControllerAxis(t[3]);
        if (e.code < 0) throw LineError{"unknown controller axis \"" + std::string(t[3]) + "\""};
        e.value = Number(t[4], "an axis value from -1 to 1", -1, 1);
        return;
    }
    Expect(t[2] == "button" && t.size() == 5, form);
    e.kind = Event::Kind::ControllerButton;
    e.phase = Phase(t[3], false, form);
    e.code = Engine::InputNames::ControllerButton(t[4]);
    if (e.code < 0) throw LineError{"unknown controller button \"" + std::string(t[4]) + "\""};
}

/// The event of one line, or none for a comment or blank line.
std::optional<Event> ParseLine(std::string_view line) {
    if (line.size() > InputScript::kMaxLineLength) throw LineError{"longer than 1000 characters"};
    line = line.substr(0, line.find('#'));
    for (char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r') throw LineError{"holds a control character"};
    const auto t = Split(line.substr(0, line.find('\r')));
    if (t.empty()) return std::nullopt;
    Event e;
    e.time = Number(t[0], "a time in seconds from 0", 0, 1e7f);
    Expect(t.size() >= 2, "TIME EVENT ...");
    if (t[1] == "key") ParseKey(t, e);
    else if (t[1] == "move") ParseStick(t, e, Event::Kind::Move);
    else if (t[1] == "aim") ParseStick(t, e, Event::Kind::Aim);
    else if (t[1] == "pointer") ParsePointer(t, e);
    else if (t[1] == "mouse") ParseMouse(t, e);
    else if (t[1] == "controller") ParseController(t, e);
    else throw LineError{"unknown event \"" + std::string(t[1]) + "\" (key, move, aim, pointer, mouse, controller)"};
    return e;
}

}  // namespace

InputScript InputScript::Parse(std::string_view text) {
    InputScript script;
    if (text.size() > kMaxBytes) {
        script.errors.push_back("the script is larger than 1 MiB");
        return script;
    }
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        ++number;
        try {
            if (auto e = ParseLine(text.substr(start, end - start))) {
                e->line = number;
                script.events.push_back(*e);
            }
        } catch (const LineError& error) {
            script.errors.push_back("line " + std::to_string(number) + ": " + error.message);
        }
        start = end + 1;
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        InputScript script;
        script.errors.push_back("cannot read " + file.string());
        return script;
    }
    std::string text;
    char chunk[1 << 14];
    // reading one chunk past the limit is enough to refuse a file that is too large
    while (in && text.size() <= kMaxBytes) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<size_t>(in.gcount()));
    }
    return Parse(text);
}

}  // namespace Ruckmoor
