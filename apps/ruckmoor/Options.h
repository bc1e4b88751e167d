#pragma once
// The command line of `ruckmoor`, as one record read in one place. Every flag keeps its name,
// its checks and its help text; README.md lists them.
#include <cstdint>
#include <optional>
#include <string>

#include "RunLoop.h"

namespace Ruckmoor {

/// What the command line asks of one run.
struct Options {
    // the run
    bool headless = false;
    RunLimits limits;     ///< --frames, --seconds, --fixed-dt, --speed
    uint64_t frames = 0;  ///< 0: no frame limit
    double seconds = 0;   ///< [Units: s of game time] 0: no time limit
    uint64_t seed = 0;    ///< a fresh one each run unless given
    std::string prefsPath, configPath;  ///< empty: the user's config folder
    std::string logLevel = "info";
    std::string assets;   ///< the folder holding scenes/
    // the window and what it shows
    int width = 1280, height = 720;
    bool gles = false;
    bool debugOverlay = false;
    std::string screenshot, screenshotWhen, gameOverAction;
    bool exitAfterScreenshot = false;  ///< with screenshotWhen: end the run once it is written
    std::string inputScript;
    // the match
    std::string play;        ///< "offline", "online" or "lan"
    std::string join;        ///< HOST:PORT
    std::string menuAction;  ///< a play button of the menu: play-offline, play-lan, play-online
    std::string name;        ///< stored as the player name
    std::string gameMode;    ///< TDM or CTF, stored as the game mode
    int port = -1;           ///< listen and connect port
    std::string report;      ///< JSON summary written at exit
    std::string scene;       ///< the match scene a host loads
    int bots = -1;           ///< bots of an offline host instead of the scene's number
    bool autopilot = false;  ///< the local player is driven like a bot
    // a host's match rules for this run (unset: the scene's)
    std::optional<int> maxScore;
    std::optional<int> respawnTime;  ///< [Units: s]
    std::string friendlyFire;        ///< "on" or "off"
    bool exitOnGameOver = false;     ///< stop once the session has ended after a game over
};

/// Reads the command line into `options`. Returns the exit code when the run ends here (the help
/// was asked for, or a flag was refused: the reason is printed), none when the run goes on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

/// HOST:PORT split at its last colon; false when either part is missing or the port is no port.
bool SplitHostPort(const std::string& text, std::string& host, uint16_t& port);

/// How the session began, as the report names it: a menu press counts as the mode of its button.
std::string SessionStartName(const Options& options);

}  // namespace Ruckmoor
