#pragma once
// Network namespaces that test fixtures named "<start><pid>..." and left behind when their process
// died: a later run removes them before it builds its own, and never touches a living run's.
#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace Ruckmoor::Testing {

/// The namespaces whose names begin with `start`, then the id of a process that is gone.
inline std::vector<std::string> AbandonedNamespaces(const std::string& start) {
    std::vector<std::string> stale;
    DIR* dir = opendir("/var/run/netns");
    if (!dir) return stale;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(start, 0) != 0) continue;
        const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str() + start.size()));
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) stale.push_back(name);
    }
    closedir(dir);
    return stale;
}

}  // namespace Ruckmoor::Testing
