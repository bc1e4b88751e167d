// ruckmoor: the game. Headless runs serve tests, servers and simulations.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "HudCues.h"
#include "MatchReport.h"
#include "RunLoop.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/core/Utf8.h"
#include "engine/io/HostAddress.h"
#include "engine/net/NetworkManager.h"
#include "game/GameSetup.h"
#include "game/combat/Autopilot.h"
#include "game/combat/BotSpawner.h"
#include "game/core/Enums.h"
#include "game/core/GameManager.h"
#include "game/core/MatchRules.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/ui/DebugGui.h"
#include "game/ui/InputScript.h"
#include "game/ui/InputScriptPlayer.h"
#include "game/ui/MenuDefaults.h"
#include "game/ui/MenuRecord.h"
#include "game/ui/UIMain.h"

namespace {

std::optional<Engine::LogLevel> ParseLogLevel(const std::string& text) {
    if (text == "info") return Engine::LogLevel::Info;
    if (text == "warning") return Engine::LogLevel::Warning;
    if (text == "error") return Engine::LogLevel::Error;
    return std::nullopt;
}

void OnSignal(int) { Ruckmoor::RequestStop(); }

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

/// Renders through OpenGL ES 3.0 instead of OpenGL 3.3 (the flag --gles sets it for one run).
constexpr const char* kGlesSetting = "render.gles";
constexpr const char* kShadowMapSetting = "render.shadowMapSize";

// Longest wait of an Online start from the command line for the menu's first answers (the
// matchmaking connection, the backup host) [Units: s of real time].
constexpr float kOnlineSettleLimit = 5.0f;

// Longest wait at exit for the clients to take the host's goodbye [Units: s of real time].
constexpr double kFarewellLimit = 1.0;

struct MatchOptions {
    std::string play;        ///< "offline", "online" or "lan"
    std::string join;        ///< HOST:PORT
    std::string menuAction;  ///< a play button of the menu: play-offline, play-lan, play-online
    std::string name;      ///< stored as the player name
    std::string gameMode;  ///< TDM or CTF, stored as the game mode
    int port = -1;         ///< listen and connect port
    std::string report;    ///< JSON summary written at exit
    std::string scene;     ///< the match scene a host loads
    int bots = -1;         ///< bots of an offline host instead of the scene's number
    bool autopilot = false;  ///< the local player is driven like a bot
    // a host's match rules for this run (unset: the scene's)
    std::optional<int> maxScore;
    std::optional<int> respawnTime;  ///< [Units: s]
    std::string friendlyFire;        ///< "on" or "off"
    bool exitOnGameOver = false;     ///< stop once the session has ended after a game over
};

// The host's overrides of the scene's match rules, as settings the match manager reads.
void ApplyMatchRuleFlags(Engine::Settings& settings, const MatchOptions& options) {
    if (options.maxScore) settings.Set(Ruckmoor::MatchRules::kMaxScoreSetting, *options.maxScore);
    if (options.respawnTime) settings.Set(Ruckmoor::MatchRules::kRespawnTimeSetting, *options.respawnTime);
    if (!options.friendlyFire.empty()) settings.Set(Ruckmoor::MatchRules::kFriendlyFireSetting, options.friendlyFire == "on");
}

// Whether the match of this device is over and its session has ended since.
bool SessionEndedAfterGameOver(Engine::Device& device) {
    Engine::Device::Scope scope(device);
    const Ruckmoor::GameManager* match = Ruckmoor::GameManager::GetInstance();
    const Engine::NetworkManager* net = device.FindService<Engine::NetworkManager>();
    return match && match->NetworkClosedAfterGameOver() && !(net && net->IsListening());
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

std::optional<Ruckmoor::NetworkMode> PlayMode(const std::string& play) {
    if (play == "offline") return Ruckmoor::NetworkMode::Offline;
    if (play == "lan") return Ruckmoor::NetworkMode::LAN;
    if (play == "online") return Ruckmoor::NetworkMode::Online;
    return std::nullopt;
}

// Once the menu has started: play as the command line asks, or press a menu button. An Online
// start from --play is pressed as a player would, once the menu has its first answers.
void BeginPlay(Engine::Device& device, const MatchOptions& options, bool& onlinePending) {
    Ruckmoor::WriteMissingPreferenceDefaults(device.prefs, device.random);
    if (const auto button = Ruckmoor::ParsePlayButtonName(options.menuAction)) {
        Ruckmoor::UIMain* menu = Ruckmoor::UIMain::Find(device);
        if (!menu) throw std::runtime_error("--menu-action: the first scene has no main menu");
        menu->PressPlay(*button);
    } else if (const auto mode = PlayMode(options.play)) {
        device.prefs.SetInt(Ruckmoor::PrefsKeys::networkMode, static_cast<int>(*mode));
        if (*mode == Ruckmoor::NetworkMode::Online) onlinePending = true;
        else Ruckmoor::NetworkManagerCustom::StartMatch(*mode);
    } else if (!options.join.empty()) {
        std::string host;
        uint16_t port = 0;
        SplitHostPort(options.join, host, port);
        Ruckmoor::NetworkManagerCustom* session = Ruckmoor::NetworkManagerCustom::GetInstance();
        if (!session) throw std::runtime_error("there is no session manager to join with");
        session->JoinMatchAt(host, port);
    }
}

void PressOnlineWhenSettled(Engine::Device& device, bool& onlinePending) {
    Ruckmoor::NetworkManagerCustom* session = Ruckmoor::NetworkManagerCustom::GetInstance();
    if (!session) throw std::runtime_error("there is no session manager to play online with");
    if (!session->OnlineStartSettled() && device.time.realtimeSinceStartup < kOnlineSettleLimit) return;
    onlinePending = false;
    Ruckmoor::NetworkManagerCustom::StartMatch(Ruckmoor::NetworkMode::Online);
}

/// The shadow map edge the settings ask for: 0 (no shadows) or a power of two from 256 to 4096.
int ShadowMapSize(Engine::Device& device) {
    const int fallback = Engine::GlRenderer::kDefaultShadowResolution;
    const int size = device.settings.GetInt(kShadowMapSetting, fallback);
    const bool powerOfTwo = size > 0 && (size & (size - 1)) == 0;
    if (size == 0 || (powerOfTwo && size >= 256 && size <= 4096)) return size;
    device.log.Warning(std::string(kShadowMapSetting) + " must be 0 or a power of two from 256 to 4096, not " +
                       std::to_string(size) + "; using " + std::to_string(fallback));
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ruckmoor - a multiplayer team shooter"};
    bool headless = false;
    Ruckmoor::RunLimits limits;
    uint64_t frames = 0;
    double seconds = 0;
    // every run draws its own seed (player names, spawn points, bots) unless one is given to repeat it
    uint64_t seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    std::string prefsPath, configPath, logLevel = "info";
    std::string assets = RUCKMOOR_DEFAULT_ASSETS;
    std::string screenshot, inputScript, screenshotWhen, gameOverAction;
    int width = 1280, height = 720;
    bool gles = false;
    bool debugOverlay = false;
    bool exitAfterScreenshot = false;

    app.add_flag("--headless", headless, "Run without window, audio or input");
    app.add_option("--seconds", seconds, "Stop after this many seconds of game time")
        ->check(kFinite)
        ->check(CLI::PositiveNumber);
    app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", limits.fixedDt, "Frame time of headless runs in seconds")
        ->check(kFinite)
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--speed", limits.speed, "Headless pace as a multiple of real time; 0 runs unpaced")
        ->check(kFinite)
        ->check(CLI::NonNegativeNumber);
    app.add_option("--seed", seed, "Seed of the random generator (default: a fresh one each run)");
    app.add_option("--prefs", prefsPath, "Preferences file (default: the user's config folder)");
    app.add_option("--config", configPath, "Settings file (default: config.json beside the preferences)");
    app.add_option("--log-level", logLevel, "Lowest level written to standard error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    app.add_option("--assets", assets, "Folder holding scenes/")->check(CLI::ExistingDirectory);
    MatchOptions match;
    auto* play = app.add_option("--play", match.play,
                                "Start playing at once: offline, online (list, join or host), or lan (find a host on the "
                                "local network or host)")
                     ->check(CLI::IsMember({"offline", "online", "lan"}));
    auto* join = app.add_option("--join", match.join, "Join the host at HOST:PORT")->excludes(play)->check([](const std::string& v) {
        std::string host;
        uint16_t port = 0;
        return SplitHostPort(v, host, port) ? std::string() : std::string("expected HOST:PORT");
    });
    app.add_option("--menu-action", match.menuAction, "Press a play button of the menu on its first frame")
        ->excludes(play)
        ->excludes(join)
        ->check(CLI::IsMember({"play-offline", "play-lan", "play-online"}));
    app.add_option("--name", match.name, "Player name (stored; UTF-8, control characters are dropped)")
        ->check(kPlayerName);
    app.add_option("--game-mode", match.gameMode, "Game mode to host (stored): TDM or CTF")
        ->check([](const std::string& v) { return Ruckmoor::ParseGameMode(v) ? std::string() : std::string("unknown game mode"); });
    app.add_option("--port", match.port, "Port a host listens on")->check(CLI::Range(0, 65535));
    app.add_option("--scene", match.scene, "Match scene a host loads (a name of the build list) instead of a random one");
    app.add_option("--bots", match.bots, "Bots an offline host creates instead of the arena's number (0 for none)")
        ->check(CLI::Range(0, 64));
    app.add_flag("--autopilot", match.autopilot, "Drive the local player with the bots' decision loop");
    app.add_option("--report", match.report, "Write a JSON summary of the session and match here at exit");
    app.add_option("--max-score", match.maxScore, "Score that ends the matches this device hosts (overrides the scene)")
        ->check(CLI::Range(Ruckmoor::MatchRules::kLowestMaxScore, 1000000));
    app.add_option("--respawn-time", match.respawnTime, "Whole seconds a dead player waits in the matches this device hosts")
        ->check(CLI::Range(0, Ruckmoor::MatchRules::kHighestRespawnTime));
    app.add_option("--friendly-fire", match.friendlyFire, "Area damage hurts teammates in the matches this device hosts: on or off")
        ->check(CLI::IsMember({"on", "off"}));
    app.add_flag("--exit-on-game-over", match.exitOnGameOver, "Stop once the session has ended after a game over");
    app.add_option("--screenshot", screenshot, "Write the last frame of a windowed run as PNG (with --frames or --seconds)");
    app.add_option("--screenshot-when", screenshotWhen,
                   "Write --screenshot once the HUD has shown this screen for half a second: death, game-over, "
                   "game-over-menu or notice (a notice over the match)")
        ->check(CLI::IsMember({"death", "game-over", "game-over-menu", "notice"}));
    app.add_flag("--exit-after-screenshot", exitAfterScreenshot,
                 "With --screenshot-when: end the run as soon as that screenshot is written");
    app.add_option("--game-over-action", gameOverAction,
                   "Press a button of the game-over menu whenever it shows: play-again or main-menu")
        ->check(CLI::IsMember({"play-again", "main-menu"}));
    app.add_option("--width", width, "Window width, or the screen width of a headless run")->check(CLI::Range(64, 8192));
    app.add_option("--height", height, "Window height, or the screen height of a headless run")->check(CLI::Range(64, 8192));
    app.add_flag("--gles", gles, "Render through an OpenGL ES 3.0 context, as phones do (setting render.gles)");
    app.add_flag("--debug-overlay", debugOverlay, "Show the box of collected debug messages");
    app.add_option("--input-script", inputScript, "Replay this script of timed input against game time");
    CLI11_PARSE(app, argc, argv);

    if (frames > 0) limits.frames = frames;
    if (seconds > 0) limits.seconds = seconds;

    Engine::DeviceConfig config;
    config.name = "ruckmoor";
    config.seed = seed;
    config.prefsFile = prefsPath.empty() ? Engine::Prefs::DefaultFile() : std::filesystem::path(prefsPath);
    config.assetRoot = assets;
    config.stderrLevel = ParseLogLevel(logLevel);
    Engine::Device device(config);
    Engine::Device::Scope scope(device);

    const std::filesystem::path configFile =
        configPath.empty() ? config.prefsFile.parent_path() / "config.json" : std::filesystem::path(configPath);
    device.settings.LoadFile(configFile);
    if (debugOverlay) device.settings.Set(Ruckmoor::DebugGui::kOverlaySetting, true);

    Ruckmoor::HudCues cues;
    cues.screenshotWhen = Ruckmoor::ParseHudScreenName(screenshotWhen);
    cues.screenshotOnNotice = screenshotWhen == "notice";
    cues.screenshot = screenshot;
    cues.gameOverAction = Ruckmoor::ParseGameOverChoice(gameOverAction);
    cues.exitAfterScreenshot = exitAfterScreenshot;
    if (exitAfterScreenshot && screenshotWhen.empty()) {
        device.log.Error("--exit-after-screenshot needs --screenshot-when");
        return 2;
    }
    if (!screenshotWhen.empty() && screenshot.empty()) {
        device.log.Error("--screenshot-when needs --screenshot FILE");
        return 2;
    }
    if (!screenshot.empty() && (headless || (frames == 0 && seconds == 0 && screenshotWhen.empty()))) {
        device.log.Error("--screenshot needs a window and --frames N, --seconds S or --screenshot-when");
        return 2;
    }
    std::optional<Ruckmoor::InputScript> script;
    if (!inputScript.empty()) {
        // every bad line is named before anything runs
        script = Ruckmoor::InputScript::Load(inputScript);
        for (const std::string& error : script->errors) device.log.Error("Input script " + inputScript + ": " + error);
        if (!script->ok()) return 2;
    }
    Ruckmoor::RegisterGameTypes();  // scene-file loaders and templates, the presentation's included
    Engine::PresentationConfig presentationConfig;
    presentationConfig.headless = headless;
    presentationConfig.window.width = presentationConfig.headlessWidth = width;
    presentationConfig.window.height = presentationConfig.headlessHeight = height;
    presentationConfig.window.gles = gles || device.settings.GetBool(kGlesSetting, false);
    presentationConfig.shadowMapSize = ShadowMapSize(device);
    Engine::Presentation& presentation = Engine::Presentation::Install(device, presentationConfig);
    if (!screenshot.empty() && !presentation.windowed()) {
        device.log.Error("--screenshot: no window could be opened");
        return 1;
    }
    if (script) Ruckmoor::InputScriptPlayer::Install(device, presentation, std::move(*script));
    if (match.port >= 0) device.settings.Set(Ruckmoor::NetworkManagerCustom::kPortSetting, match.port);
    if (!match.scene.empty()) device.settings.Set(Ruckmoor::NetworkManagerCustom::kSceneSetting, match.scene);
    ApplyMatchRuleFlags(device.settings, match);
    if (!match.gameMode.empty())
        device.prefs.SetInt(Ruckmoor::PrefsKeys::gameMode, static_cast<int>(*Ruckmoor::ParseGameMode(match.gameMode)));
    // stored before the menu starts, so the menu shows it and a press keeps it
    if (!match.name.empty()) device.prefs.SetString(Ruckmoor::PrefsKeys::playerName, Engine::CleanName(match.name));

    if (match.bots >= 0) device.settings.Set(Ruckmoor::BotSpawner::kCountSetting, match.bots);
    Ruckmoor::InstallGameServices(device);
    if (match.autopilot) Ruckmoor::Autopilot::Install(device);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!device.scenes.LoadBuildList(std::filesystem::path(assets) / "scenes" / "build.json")) return 1;
    device.scenes.LoadScene(0);
    // frame 1 loads the menu, frame 2 starts its components; play begins before frame 3
    bool onlinePending = false;
    limits.beforeFrame = [&](uint64_t framesRun) {
        if (framesRun == 2) BeginPlay(device, match, onlinePending);
        if (onlinePending) PressOnlineWhenSettled(device, onlinePending);
        cues.BeforeFrame(device, presentation);
        if (!match.report.empty()) Ruckmoor::ObserveMatchForReport(device);
        if (match.exitOnGameOver && SessionEndedAfterGameOver(device)) {
            device.log.Info("The match is over and its session has ended: stopping");
            device.RequestQuit();
        }
    };
    const uint64_t ran = presentation.windowed()
                             ? Ruckmoor::RunWindowed(device, limits, presentation,
                                                     screenshot.empty() || !screenshotWhen.empty()
                                                         ? std::nullopt
                                                         : std::optional<std::filesystem::path>(screenshot))
                             : Ruckmoor::RunHeadless(device, limits);
    device.log.Info("Stopped after " + std::to_string(ran) + " frames");
    // how the session began: a menu press counts as the mode of its button
    const std::string began = match.menuAction.empty() ? match.play : match.menuAction.substr(std::string("play-").size());
    const std::string mode = began == "lan"         ? "LAN"
                             : began == "online"    ? "Online"
                             : !began.empty()       ? "Offline"
                             : !match.join.empty()  ? "Join"
                                                    : "Menu";
    const bool reported = match.report.empty() || Ruckmoor::WriteMatchReport(device, mode, match.report);
    // a host that quits tells its players before the program ends
    if (auto* net = device.FindService<Engine::NetworkManager>()) net->ShutdownBeforeExit(kFarewellLimit);
    if (!reported) return 1;
    if (!cues.screenshotTaken()) {
        device.log.Error("--screenshot-when " + screenshotWhen + ": the HUD never showed that screen; no screenshot");
        return 1;
    }
    return presentation.screenshotOk() ? 0 : 1;
}
