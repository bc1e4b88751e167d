// ruckmoor: the game. Headless runs serve tests, servers and simulations.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "RunLoop.h"
#include "engine/app/Presentation.h"
#include "engine/app/PresentationComponents.h"
#include "engine/core/Device.h"
#include "engine/core/Prefs.h"

namespace {

std::optional<Engine::LogLevel> ParseLogLevel(const std::string& text) {
    if (text == "info") return Engine::LogLevel::Info;
    if (text == "warning") return Engine::LogLevel::Warning;
    if (text == "error") return Engine::LogLevel::Error;
    return std::nullopt;
}

void OnSignal(int) { Ruckmoor::RequestStop(); }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ruckmoor - a multiplayer team shooter"};
    bool headless = false;
    Ruckmoor::RunLimits limits;
    uint64_t frames = 0;
    double seconds = 0;
    uint64_t seed = 0x5eed;
    std::string prefsPath, configPath, logLevel = "info";
    std::string assets = RUCKMOOR_DEFAULT_ASSETS;
    std::string screenshot;
    int width = 1280, height = 720;

    app.add_flag("--headless", headless, "Run without window, audio or input");
    app.add_option("--seconds", seconds, "Stop after this many seconds of game time")->check(CLI::PositiveNumber);
    app.add_option("--frames", frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", limits.fixedDt, "Frame time of headless runs in seconds")
        ->check(CLI::Range(0.0001f, 1.0f));
    app.add_option("--speed", limits.speed, "Headless pace as a multiple of real time; 0 runs unpaced")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--seed", seed, "Seed of the random generator");
    app.add_option("--prefs", prefsPath, "Preferences file (default: the user's config folder)");
    app.add_option("--config", configPath, "Settings file (default: config.json beside the preferences)");
    app.add_option("--log-level", logLevel, "Lowest level written to standard error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    app.add_option("--assets", assets, "Folder holding scenes/")->check(CLI::ExistingDirectory);
    app.add_option("--screenshot", screenshot, "Write the last frame of a windowed run as PNG (with --frames)");
    app.add_option("--width", width, "Window width, or the screen width of a headless run")->check(CLI::Range(64, 8192));
    app.add_option("--height", height, "Window height, or the screen height of a headless run")->check(CLI::Range(64, 8192));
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

    if (!screenshot.empty() && (headless || frames == 0)) {
        device.log.Error("--screenshot needs a window and --frames N");
        return 2;
    }
    Engine::RegisterPresentationComponents();
    Engine::PresentationConfig presentationConfig;
    presentationConfig.headless = headless;
    presentationConfig.window.width = presentationConfig.headlessWidth = width;
    presentationConfig.window.height = presentationConfig.headlessHeight = height;
    Engine::Presentation& presentation = Engine::Presentation::Install(device, presentationConfig);
    if (!screenshot.empty() && !presentation.windowed()) {
        device.log.Error("--screenshot: no window could be opened");
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!device.scenes.LoadBuildList(std::filesystem::path(assets) / "scenes" / "build.json")) return 1;
    device.scenes.LoadScene(0);
    const uint64_t ran = presentation.windowed()
                             ? Ruckmoor::RunWindowed(device, limits, presentation,
                                                     screenshot.empty() ? std::nullopt
                                                                        : std::optional<std::filesystem::path>(screenshot))
                             : Ruckmoor::RunHeadless(device, limits);
    device.log.Info("Stopped after " + std::to_string(ran) + " frames");
    return presentation.screenshotOk() ? 0 : 1;
}
