// Real processes replaying input scripts: a headless run applies every line and reports it; a
// script with a bad line stops the run before it starts and names the line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

/// Runs the game to its end with standard error in `errFile`; returns its exit status.
int RunGame(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ScriptRun : ::testing::Test {
    const std::string dir = ::testing::TempDir() + "ruckmoor-script-" + std::to_string(getpid()) + "/";
    void SetUp() override {
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        // every socket of the run stays on loopback
        std::ofstream(dir + "config.json") << R"({"net.listenAddress": "127.0.0.1", "net.advertiseAddress": "127.0.0.1"})";
    }
    void TearDown() override { system(("rm -rf " + dir).c_str()); }
    std::vector<std::string> Args(const std::string& script) const {
        return {RUCKMOOR_BINARY, "--headless", "--play", "offline", "--bots", "0", "--port", "0", "--seconds", "2.5", "--speed", "0",
                "--prefs", dir + "prefs.json", "--config", dir + "config.json", "--log-level", "warning",
                "--input-script", script, "--report", dir + "report.json"};
    }
};

}  // namespace

TEST_F(ScriptRun, AHeadlessRunAppliesEveryLineAndReportsIt) {
    // 16 events of every kind; at the end key D holds the move stick and finger 2 the aim stick,
    // whose centre is 180 px in from the right and the bottom of the 1280 x 720 screen
    std::ofstream(dir + "play.txt") << "# a lap of every input\n"
                                       "0.2 key down W\n0.3 key up W\n"
                                       "0.4 move 0 1\n0.5 move 0 0\n"
                                       "0.6 aim 1 0\n0.7 aim 0 0   # held = firing\n"
                                       "\n"
                                       "0.8 mouse move 700 300\n0.9 mouse down left 640 200\n1.0 mouse up left 640 200\n"
                                       "1.1 controller axis leftx -1\n1.2 controller axis leftx 0\n"
                                       "1.3 controller button down rightstick\n1.4 controller button up rightstick\n"
                                       "1.5 pointer down 2 1100 540\n1.6 pointer move 2 1100 400\n"
                                       "1.7 key down D\n";
    ASSERT_EQ(RunGame(Args(dir + "play.txt"), dir + "stderr.txt"), 0) << Read(dir + "stderr.txt");
    std::ifstream in(dir + "report.json");
    ASSERT_TRUE(in) << "no report";
    const auto report = nlohmann::json::parse(in);
    ASSERT_TRUE(report.contains("input")) << report.dump();
    EXPECT_EQ(report["input"]["scriptLines"], 16);
    EXPECT_EQ(report["input"]["eventsApplied"], 16);
    std::map<std::string, nlohmann::json> sticks;
    for (const auto& s : report["input"]["joysticks"]) sticks[s["name"]] = s;
    ASSERT_EQ(sticks.size(), 2u) << report.dump();
    EXPECT_TRUE(sticks["MoveStick"]["isDragging"].get<bool>());
    EXPECT_EQ(sticks["MoveStick"]["position"], nlohmann::json({1.0, 0.0}));
    EXPECT_TRUE(sticks["AimStick"]["isDragging"].get<bool>());
    EXPECT_EQ(sticks["AimStick"]["position"], nlohmann::json({0.0, 1.0}));
}

TEST_F(ScriptRun, ABadLineStopsTheRunBeforeItStartsAndIsNamed) {
    std::ofstream(dir + "bad.txt") << "0.5 key down W\n# fine so far\n1.0 key dwn W\n";
    const int status = RunGame(Args(dir + "bad.txt"), dir + "stderr.txt");
    EXPECT_NE(status, 0);
    const std::string err = Read(dir + "stderr.txt");
    EXPECT_NE(err.find("line 3: expected \"TIME key down|up NAME\""), std::string::npos) << err;
    EXPECT_EQ(err.find("Stopped after"), std::string::npos) << "no frame ran";
    std::ifstream report(dir + "report.json");
    EXPECT_FALSE(report) << "nothing was reported either";
}
