#include "Options.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string_view>

#include <CLI/CLI.hpp>

#include "engine/core/Utf8.h"
#include "engine/io/HostAddress.h"
#include "game/core/Enums.h"
#include "game/core/MatchRules.h"

namespace Ruckmoor {

namespace {

// "nan" and "inf" read as numbers and slip past every range check (a comparison with NaN is
// false), so each number flag is checked for a finite value first.
const CLI::Validator kFinite(
    [](std::string& text) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        return end != text.c_str() && std::isfinite(v) ? std::string() : "expected a finite number, got " + text;
    },
    "FINITE");

const CLI::Validator kPlayerName(
    [](std::string& text) {
        if (!Engine::IsValidUtf8(text)) return std::string("the name is not valid UTF-8");
        if (!text.empty() && Engine::CleanName(text).empty()) return std::string("the name has no printable character");
        return std::string();
    },
    "NAME");

void AddRunFlags(CLI::App& app, Options& o) {
    app.add_flag("--headless", o.headless, "Run without window, audio or input");
    app.add_option("--seconds", o.seconds, "Stop after this many seconds of game time")
        ->check(kFinite)
        ->check(CLI::PositiveNumber);
    app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", o.limits.fixedDt, "Frame time of headless runs in seconds")
        ->check(kFinite)
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--speed", o.limits.speed, "Headless pace as a multiple of real time; 0 runs unpaced")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber);
    app.add_option("--seed", o.seed, "Seed of the random generator (default: a fresh one each run)");
    app.add_option("--prefs", o.prefsPath, "Preferences file (default: the user's config folder)");
    app.add_option("--config", o.configPath, "Settings file (default: config.json beside the preferences)");
    app.add_option("--log-level", o.logLevel, "Lowest level written to standard error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    app.add_option("--assets", o.assets, "Folder holding scenes/")->check(CLI::ExistingDirectory);
}

void AddMatchFlags(CLI::App& app, Options& o) {
    auto* play = app.add_option("--play", o.play,
                                "Start playing at once: offline, online (list, join or host), or lan (find a host on the "
                                "local network or host)")
                     ->check(CLI::IsMember({"offline", "online", "lan"}));
    auto* join = app.add_option("--join", o.join, "Join the host at HOST:PORT")->excludes(play)->check([](const std::string& v) {
        std::string host;
        uint16_t port = 0;
        return SplitHostPort(v, host, port) ? std::string() : std::string("expected HOST:PORT");
    });
    app.add_option("--menu-action", o.menuAction, "Press a play button of the menu on its first frame")
        ->excludes(play)
        ->excludes(join)
        ->check(CLI::IsMember({"play-offline", "play-lan", "play-online"}));
    app.add_option("--name", o.name, "Player name (stored; UTF-8, control characters are dropped)")
        ->check(kPlayerName);
    app.add_option("--game-mode", o.gameMode, "Game mode to host (stored): TDM or CTF")
        ->check([](const std::string& v) { return ParseGameMode(v) ? std::string() : std::string("unknown game mode"); });
    app.add_option("--port", o.port, "Port a host listens on")->check(CLI::Range(0, 65535));
    app.add_option("--scene", o.scene, "Match scene a host loads (a name of the build list) instead of a random one");
    app.add_option("--bots", o.bots, "Bots an offline host creates instead of the arena's number (0 for none)")
        ->check(CLI::Range(0, 64));
    app.add_flag("--autopilot", o.autopilot, "Drive the local player with the bots' decision loop");
    app.add_option("--report", o.report, "Write a JSON summary of the session and match here at exit");
    app.add_option("--max-score", o.maxScore, "Score that ends the matches this device hosts (overrides the scene)")
        ->check(CLI::Range(MatchRules::kLowestMaxScore, 1000000));
    app.add_option("--respawn-time", o.respawnTime, "Whole seconds a dead player waits in the matches this device hosts")
        ->check(CLI::Range(0, MatchRules::kHighestRespawnTime));
    app.add_option("--friendly-fire", o.friendlyFire, "Area damage hurts teammates in the matches this device hosts: on or off")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_flag("--exit-on-game-over", o.exitOnGameOver, "Stop once the session has ended after a game over");
}

void AddWindowFlags(CLI::App& app, Options& o) {
    app.add_option("--screenshot", o.screenshot, "Write the last frame of a windowed run as PNG (with --frames or --seconds)");
    app.add_option("--screenshot-when", o.screenshotWhen,
                   "Write --screenshot once the HUD has shown this screen for half a second: death, game-over, "
                   "game-over-menu or notice (a notice over the match)")
        ->check(CLI::IsMember({"death", "game-over", "game-over-menu", "notice"}));
    app.add_flag("--exit-after-screenshot", o.exitAfterScreenshot,
                 "With --screenshot-when: end the run as soon as that screenshot is written");
    app.add_option("--game-over-action", o.gameOverAction,
                   "Press a button of the game-over menu whenever it shows: play-again or main-menu")
        ->check(CLI::IsMember({"play-again", "main-menu"}));
    app.add_option("--width", o.width, "Window width, or the screen width of a headless run")->check(CLI::Range(64, 8192));
    app.add_option("--height", o.height, "Window height, or the screen height of a headless run")->check(CLI::Range(64, 8192));
    app.add_flag("--gles", o.gles, "Render through an OpenGL ES 3.0 context, as phones do (setting render.gles)");
    app.add_flag("--debug-overlay", o.debugOverlay, "Show the box of collected debug messages");
    app.add_option("--input-script", o.inputScript, "Replay this script of timed input against game time");
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    // every run draws its own seed (player names, spawn points, bots) unless one is given to repeat it
    options.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    options.assets = RUCKMOOR_DEFAULT_ASSETS;
    CLI::App app{"Ruckmoor - a multiplayer team shooter"};
    // the flags in the order the help has always listed them
    AddRunFlags(app, options);
    AddMatchFlags(app, options);
    AddWindowFlags(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (options.frames > 0) options.limits.frames = options.frames;
    if (options.seconds > 0) options.limits.seconds = options.seconds;
    return std::nullopt;
}

bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port) {
    const auto colon = text.find_last_of(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::optional<uint16_t> parsed = Engine::ParsePort(std::string_view(text).substr(colon + 1));
    if (!parsed) return false;
    port = *parsed;
    host = text.substr(0, colon);
    return true;
}

std::string SessionStartName(const Options& options) {
    const std::string began =
        options.menuAction.empty() ? options.play : options.menuAction.substr(std::string("play-").size());
    return began == "lan"             ? "LAN"
           : began == "online"        ? "Online"
           : !began.empty()           ? "Offline"
           : !options.join.empty()    ? "Join"
                                      : "Menu";
}

}  // namespace Ruckmoor
