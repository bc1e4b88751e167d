#pragma once
// A small internet of the test's own, built by scripts/netsim.sh (the same steps a developer runs
// by hand): a "wan" bridge 10.90.0.0/24 with a services host and a relay host, two home routers
// that NAT their own LAN out of their wan leg, one player behind each router and one player
// directly on the wan. All of it lives in network namespaces named after this process; nothing
// changes in the namespace the test runs in, and no namespace has a route beyond the wan and its
// own LAN; on request a second player behind router A, on the same LAN as the first. Torn down with the object; at set-up whatever runs that died left behind is removed.
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AbandonedNamespaces.h"
#include "ChildProcess.h"

namespace Ruckmoor::Testing {

class SimulatedInternet {
public:
    enum class Host { Services, Relay, RouterA, RouterB, PlayerA, PlayerB, WanPlayer, SecondPlayerA };
    /// How the home routers map their LAN's flows: cone keeps one public port per inside socket,
    /// symmetric picks a fresh random one for every destination.
    enum class Nat { Cone, Symmetric };

    static constexpr const char* kServicesAddress = "10.90.0.2";
    static constexpr const char* kRelayAddress = "10.90.0.3";
    static constexpr const char* kRouterAAddress = "10.90.0.11";
    static constexpr const char* kRouterBAddress = "10.90.0.12";
    static constexpr const char* kWanPlayerAddress = "10.90.0.20";
    static constexpr const char* kPlayerAAddress = "192.168.1.2";
    static constexpr const char* kPlayerBAddress = "192.168.2.2";
    static constexpr const char* kSecondPlayerAAddress = "192.168.1.3";

    /// `delayMs` holds every datagram on each wan leg that long each way (0: none); `secondPlayerA`
    /// adds Host::SecondPlayerA.
    explicit SimulatedInternet(Nat nat = Nat::Cone, int delayMs = 0, bool secondPlayerA = false)
        : prefix_(std::string(kPrefixStart) + std::to_string(getpid()) + "-" + std::to_string(NextIndex()) + "-") {
        RemoveAbandoned();
        if (geteuid() != 0) {
            error_ = "network namespaces need root";
            return;
        }
        std::vector<std::string> up = {"up", prefix_};
        if (nat == Nat::Symmetric) up.push_back("--symmetric");
        if (delayMs > 0) up.insert(up.end(), {"--delay", std::to_string(delayMs)});
        if (secondPlayerA) up.push_back("--second-a");
        if (!Script(up, setUpLog_)) {
            error_ = "scripts/netsim.sh up failed (no ip or nft tool, or namespaces are not allowed here): " +
                     ReadFile(setUpLog_);
            return;
        }
        ok_ = true;
    }
    ~SimulatedInternet() {
        if (geteuid() == 0) Script({"down", prefix_}, "/dev/null");  // also what a failed set-up left
        unlink(setUpLog_.c_str());
    }
    SimulatedInternet(const SimulatedInternet&) = delete;
    SimulatedInternet& operator=(const SimulatedInternet&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& prefix() const { return prefix_; }
    std::string Namespace(Host host) const { return prefix_ + HostName(host); }

    /// `args` run inside `host`.
    std::vector<std::string> Inside(Host host, std::vector<std::string> args) const {
        args.insert(args.begin(), {"ip", "netns", "exec", Namespace(host)});
        return args;
    }
    /// Runs `args` inside `host` to its end (bounded); true when it exited with 0.
    bool RunInside(Host host, const std::vector<std::string>& args, const std::string& output = "/dev/null") const {
        ChildProcess p(Inside(host, args), output, output);
        return p.Wait(std::chrono::seconds(30)) == 0;
    }

    /// A UDP socket bound to `port` (0: any) that belongs to `host` (a socket keeps the namespace it
    /// was made in, whichever thread uses it later); -1 when it could not be made.
    int UdpSocketIn(Host host, uint16_t port) const {
        int fd = -1;
        std::thread([&] {
            const int ns = open(("/var/run/netns/" + Namespace(host)).c_str(), O_RDONLY | O_CLOEXEC);
            const bool entered = ns >= 0 && setns(ns, CLONE_NEWNET) == 0;
            if (ns >= 0) close(ns);
            if (!entered) return;
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(fd);
                fd = -1;
            }
        }).join();
        return fd;
    }
    /// Silent loss between the two routers only (what they let through to each other), or none.
    bool CutBetweenRouters(bool cut) const { return Script({cut ? "cut" : "heal", prefix_}, "/dev/null"); }

    static std::string ScriptPath(const std::string& name) { return std::string(RUCKMOOR_SOURCE_DIR) + "/scripts/" + name; }

private:
    static constexpr const char* kPrefixStart = "rkn";

    static const char* HostName(Host host) {
        switch (host) {
            case Host::Services: return "svc";
            case Host::Relay: return "relay";
            case Host::RouterA: return "rta";
            case Host::RouterB: return "rtb";
            case Host::PlayerA: return "pa";
            case Host::PlayerB: return "pb";
            case Host::WanPlayer: return "pw";
            case Host::SecondPlayerA: return "pa2";
        }
        return "";
    }
    static int NextIndex() {
        static std::atomic<int> next{0};
        return next++;
    }
    static bool Script(std::vector<std::string> args, const std::string& log) {
        args.insert(args.begin(), ScriptPath("netsim.sh"));
        ChildProcess p(args, log, log);
        return p.Wait(std::chrono::seconds(60)) == 0;
    }
    // The prefixes of test processes that are gone: "rkn<pid>-<n>-" taken from their wan namespace.
    static void RemoveAbandoned() {
        for (const auto& name : AbandonedNamespaces(kPrefixStart)) {
            const std::string wan = "-wan";
            if (name.size() > wan.size() && name.compare(name.size() - wan.size(), wan.size(), wan) == 0)
                Script({"down", name.substr(0, name.size() - 3)}, "/dev/null");
        }
    }

    std::string prefix_;
    std::string setUpLog_ = (std::filesystem::temp_directory_path() / (prefix_ + "netsim.log")).string();
    bool ok_ = false;
    std::string error_;
};

}  // namespace Ruckmoor::Testing
