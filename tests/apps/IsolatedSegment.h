#pragma once
// A network segment of the test's own: a bridge in one network namespace and one namespace per
// machine, each joined to the bridge by a veth pair and given 10.77.0.(i+1)/24. Nothing changes
// in the namespace the test runs in, so broadcasts stay on this segment. The namespaces go when
// the segment does, and at set-up any left behind by runs that died are removed.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "AbandonedNamespaces.h"
#include "ChildProcess.h"

namespace Ruckmoor::Testing {

class IsolatedSegment {
public:
    explicit IsolatedSegment(int machines) : prefix_("rkl" + std::to_string(getpid()) + "-") {
        RemoveAbandoned();
        if (geteuid() != 0) {
            error_ = "network namespaces need root";
            return;
        }
        const std::string bridge = prefix_ + "bridge";
        if (!Run({"ip", "netns", "add", bridge})) {
            error_ = "`ip netns add` failed (no ip tool, or namespaces are not allowed here)";
            return;
        }
        names_.push_back(bridge);
        ok_ = Run({"ip", "-n", bridge, "link", "add", "br0", "type", "bridge"}) &&
              Run({"ip", "-n", bridge, "link", "set", "br0", "up"});
        for (int i = 0; ok_ && i < machines; ++i) {
            const std::string ns = prefix_ + std::to_string(i), port = "p" + std::to_string(i);
            ok_ = Run({"ip", "netns", "add", ns});
            if (ok_) names_.push_back(ns);
            ok_ = ok_ && Run({"ip", "-n", bridge, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns}) &&
                  Run({"ip", "-n", bridge, "link", "set", port, "master", "br0", "up"}) &&
                  Run({"ip", "-n", ns, "addr", "add", Address(i) + "/24", "brd", "+", "dev", "eth0"}) &&
                  Run({"ip", "-n", ns, "link", "set", "eth0", "up"}) && Run({"ip", "-n", ns, "link", "set", "lo", "up"});
        }
        if (!ok_) error_ = "the namespaces could not be wired together";
    }
    ~IsolatedSegment() {
        for (const auto& ns : names_) Run({"ip", "netns", "del", ns});
    }
    IsolatedSegment(const IsolatedSegment&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::string Namespace(int i) const { return prefix_ + std::to_string(i); }
    static std::string Address(int i) { return "10.77.0." + std::to_string(i + 1); }
    static std::string BroadcastAddress() { return "10.77.0.255"; }

    /// `args` run inside machine i.
    std::vector<std::string> Inside(int i, std::vector<std::string> args) const {
        args.insert(args.begin(), {"ip", "netns", "exec", Namespace(i)});
        return args;
    }
    /// Runs `fn` on a thread whose sockets belong to machine i.
    template <class Fn>
    bool RunInside(int i, Fn&& fn) const {
        bool entered = false;
        std::thread t([&] {
            const int fd = open(("/var/run/netns/" + Namespace(i)).c_str(), O_RDONLY | O_CLOEXEC);
            entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0) close(fd);
            if (entered) fn();
        });
        t.join();
        return entered;
    }

private:
    static bool Run(const std::vector<std::string>& args) {
        ChildProcess p(args, "/dev/null");
        return p.Wait(std::chrono::seconds(30)) == 0;
    }
    // Namespaces named after a test process that is gone.
    static void RemoveAbandoned() {
        for (const auto& name : AbandonedNamespaces("rkl")) Run({"ip", "netns", "del", name});
    }

    std::string prefix_;
    std::vector<std::string> names_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace Ruckmoor::Testing
