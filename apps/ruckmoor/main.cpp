// ruckmoor: the game. Headless runs serve tests, servers and simulations.
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "HudCues.h"
#include "MatchReport.h"
#include "Options.h"
#include "RunLoop.h"
#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/core/Utf8.h"
#include "engine/net/NetworkManager.h"
#include "game/GameSetup.h"
#include "game/combat/Autopilot.h"
#include "game/combat/BotSpawner.h"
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

/// Renders through OpenGL ES 3.0 instead of OpenGL 3.3 (the flag --gles sets it for one run).
constexpr const char* kGlesSetting = "render.gles";
constexpr const char* kShadowMapSetting = "render.shadowMapSize";

// Longest wait of an Online start from the command line for the menu's first answers (the
// matchmaking connection, the backup host) [Units: s of real time].
constexpr float kOnlineSettleLimit = 5.0f;

// Longest wait at exit for the clients to take the host's goodbye [Units: s of real time].
constexpr double kFarewellLimit = 1.0;


// The host's overrides of the scene's match rules, as settings the match manager reads.
void ApplyMatchRuleFlags(Engine::Settings& settings, const Ruckmoor::Options& options) {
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

std::optional<Ruckmoor::NetworkMode> PlayMode(const std::string& play) {
    if (play == "offline") return Ruckmoor::NetworkMode::Offline;
    if (play == "lan") return Ruckmoor::NetworkMode::LAN;
    if (play == "online") return Ruckmoor::NetworkMode::Online;
    return std::nullopt;
}

// Once the menu has started: play as the command line asks, or press a menu button. An Online
// start from --play is pressed as a player would, once the menu has its first answers.
void BeginPlay(Engine::Device& device, const Ruckmoor::Options& options, bool& onlinePending) {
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
        Ruckmoor::SplitHostPort(options.join, host, port);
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

/// The device of this run: its name, seed, preferences file, assets and log level.
Engine::DeviceConfig DeviceConfigOf(const Ruckmoor::Options& options) {
    Engine::DeviceConfig config;
    config.name = "ruckmoor";
    config.seed = options.seed;
    config.prefsFile = options.prefsPath.empty() ? Engine::Prefs::DefaultFile() : std::filesystem::path(options.prefsPath);
    config.assetRoot = options.assets;
    config.stderrLevel = ParseLogLevel(options.logLevel);
    return config;
}

/// The settings file (config.json beside the preferences unless named), then the flags that
/// are settings for this run.
void LoadSettings(Engine::Device& device, const Ruckmoor::Options& options, const std::filesystem::path& prefsFile) {
    const std::filesystem::path configFile =
        options.configPath.empty() ? prefsFile.parent_path() / "config.json" : std::filesystem::path(options.configPath);
    device.settings.LoadFile(configFile);
    if (options.debugOverlay) device.settings.Set(Ruckmoor::DebugGui::kOverlaySetting, true);
}

/// The HUD cues of the run, or the exit code when the screenshot flags do not fit together.
std::optional<int> MakeHudCues(Engine::Device& device, const Ruckmoor::Options& options, Ruckmoor::HudCues& cues) {
    cues.screenshotWhen = Ruckmoor::ParseHudScreenName(options.screenshotWhen);
    cues.screenshotOnNotice = options.screenshotWhen == "notice";
    cues.screenshot = options.screenshot;
    cues.gameOverAction = Ruckmoor::ParseGameOverChoice(options.gameOverAction);
    cues.exitAfterScreenshot = options.exitAfterScreenshot;
    if (options.exitAfterScreenshot && options.screenshotWhen.empty()) {
        device.log.Error("--exit-after-screenshot needs --screenshot-when");
        return 2;
    }
    if (!options.screenshotWhen.empty() && options.screenshot.empty()) {
        device.log.Error("--screenshot-when needs --screenshot FILE");
        return 2;
    }
    const bool timed = options.frames != 0 || options.seconds != 0 || !options.screenshotWhen.empty();
    if (!options.screenshot.empty() && (options.headless || !timed)) {
        device.log.Error("--screenshot needs a window and --frames N, --seconds S or --screenshot-when");
        return 2;
    }
    return std::nullopt;
}

/// The input script of --input-script, or the exit code when a line of it is bad (every bad line
/// is named before anything runs).
std::optional<int> LoadInputScript(Engine::Device& device, const Ruckmoor::Options& options,
                                   std::optional<Ruckmoor::InputScript>& script) {
    if (options.inputScript.empty()) return std::nullopt;
    script = Ruckmoor::InputScript::Load(options.inputScript);
    for (const std::string& error : script->errors) device.log.Error("Input script " + options.inputScript + ": " + error);
    return script->ok() ? std::nullopt : std::optional<int>(2);
}

Engine::Presentation& InstallPresentation(Engine::Device& device, const Ruckmoor::Options& options) {
    Engine::PresentationConfig config;
    config.headless = options.headless;
    config.window.width = config.headlessWidth = options.width;
    config.window.height = config.headlessHeight = options.height;
    config.window.gles = options.gles || device.settings.GetBool(kGlesSetting, false);
    config.shadowMapSize = ShadowMapSize(device);
    return Engine::Presentation::Install(device, config);
}

/// What the match flags change for this run: settings a host reads, preferences the menu shows
/// (stored before the menu starts, so a press keeps them), and the game's services.
void ApplyMatchOptions(Engine::Device& device, const Ruckmoor::Options& options) {
    if (options.port >= 0) device.settings.Set(Ruckmoor::NetworkManagerCustom::kPortSetting, options.port);
    if (!options.scene.empty()) device.settings.Set(Ruckmoor::NetworkManagerCustom::kSceneSetting, options.scene);
    ApplyMatchRuleFlags(device.settings, options);
    if (!options.gameMode.empty())
        device.prefs.SetInt(Ruckmoor::PrefsKeys::gameMode, static_cast<int>(*Ruckmoor::ParseGameMode(options.gameMode)));
    if (!options.name.empty()) device.prefs.SetString(Ruckmoor::PrefsKeys::playerName, Engine::CleanName(options.name));
    if (options.bots >= 0) device.settings.Set(Ruckmoor::BotSpawner::kCountSetting, options.bots);
    Ruckmoor::InstallGameServices(device);
    if (options.autopilot) Ruckmoor::Autopilot::Install(device);
}

/// Runs the frames: frame 1 loads the menu, frame 2 starts its components, play begins before
/// frame 3. Returns the number of frames run.
uint64_t RunFrames(Engine::Device& device, Ruckmoor::Options& options, Engine::Presentation& presentation,
                   Ruckmoor::HudCues& cues) {
    bool onlinePending = false;
    options.limits.beforeFrame = [&](uint64_t framesRun) {
        if (framesRun == 2) BeginPlay(device, options, onlinePending);
        if (onlinePending) PressOnlineWhenSettled(device, onlinePending);
        cues.BeforeFrame(device, presentation);
        if (!options.report.empty()) Ruckmoor::ObserveMatchForReport(device);
        if (options.exitOnGameOver && SessionEndedAfterGameOver(device)) {
            device.log.Info("The match is over and its session has ended: stopping");
            device.RequestQuit();
        }
    };
    if (!presentation.windowed()) return Ruckmoor::RunHeadless(device, options.limits);
    const bool lastFrameShot = !options.screenshot.empty() && options.screenshotWhen.empty();
    return Ruckmoor::RunWindowed(device, options.limits, presentation,
                                 lastFrameShot ? std::optional<std::filesystem::path>(options.screenshot) : std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
    Ruckmoor::Options options;
    if (const auto exit = Ruckmoor::ParseOptions(argc, argv, options)) return *exit;

    const Engine::DeviceConfig config = DeviceConfigOf(options);
    Engine::Device device(config);
    Engine::Device::Scope scope(device);
    LoadSettings(device, options, config.prefsFile);

    Ruckmoor::HudCues cues;
    if (const auto exit = MakeHudCues(device, options, cues)) return *exit;
    std::optional<Ruckmoor::InputScript> script;
    if (const auto exit = LoadInputScript(device, options, script)) return *exit;

    Ruckmoor::RegisterGameTypes();  // scene-file loaders and templates, the presentation's included
    Engine::Presentation& presentation = InstallPresentation(device, options);
    if (!options.screenshot.empty() && !presentation.windowed()) {
        device.log.Error("--screenshot: no window could be opened");
        return 1;
    }
    if (script) Ruckmoor::InputScriptPlayer::Install(device, presentation, std::move(*script));
    ApplyMatchOptions(device, options);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!device.scenes.LoadBuildList(std::filesystem::path(options.assets) / "scenes" / "build.json")) return 1;
    device.scenes.LoadScene(0);
    const uint64_t ran = RunFrames(device, options, presentation, cues);
    device.log.Info("Stopped after " + std::to_string(ran) + " frames");

    const std::string began = Ruckmoor::SessionStartName(options);
    const bool reported = options.report.empty() || Ruckmoor::WriteMatchReport(device, began, options.report);
    // a host that quits tells its players before the program ends
    if (auto* net = device.FindService<Engine::NetworkManager>()) net->ShutdownBeforeExit(kFarewellLimit);
    if (!reported) return 1;
    if (!cues.screenshotTaken()) {
        device.log.Error("--screenshot-when " + options.screenshotWhen + ": the HUD never showed that screen; no screenshot");
        return 1;
    }
    return presentation.screenshotOk() ? 0 : 1;
}
