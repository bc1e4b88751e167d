// The reference server: pipelined GET_MATCH_LIST requests over loopback, and memory per match.
// The counting operator new below is malloc-backed on purpose; g++ 12 cannot see that once it
// inlines it, and its -Wrestrict check misfires on inlined string concatenation.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Wrestrict"
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "services/MatchmakerServer.h"
#include "services/MatchmakerService.h"

namespace {

std::atomic<size_t> allocatedBytes{0};

}  // namespace

// Counts every allocation so that the bytes held per stored match can be measured.
void* operator new(size_t size) {
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t size) noexcept {
    allocatedBytes.fetch_sub(size, std::memory_order_relaxed);
    std::free(p);
}

namespace {

using namespace Services;

std::string CreateRequest(int i) {
    return "2|c" + std::to_string(i) + "|\"\",10|0,name,\"Room " + std::to_string(i) +
           "\"|1,port,7777|0,internalIP,\"192.168.1.20\"|0,externalIP,\"203.0.113.7\"|0,applicationID,\"Demo\"|1,PlayerCount,3";
}

void MemoryPerStoredMatch(benchmark::State& state) {
    for (auto _ : state) {
        MatchmakerService service(MatchmakerLimits{.maxMatchesPerConnection = 100000});
        const size_t before = allocatedBytes.load();
        for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(service.HandleLine(1, CreateRequest(i)));
        state.counters["bytes_per_match"] = static_cast<double>(allocatedBytes.load() - before) / 1000.0;
    }
}
BENCHMARK(MemoryPerStoredMatch)->Iterations(3);

int Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// Reads until every connection has had `depth` answer lines; false (with `error` set) as soon as
// one closes, fails or the answers stop coming, so a server that refuses the load ends the
// measurement at once instead of leaving it waiting on a socket that will never answer.
bool ReadAnswers(const std::vector<int>& clients, int depth, std::string& error) {
    std::vector<int> missing(clients.size(), depth);
    size_t left = clients.size();
    std::vector<pollfd> fds;
    for (int fd : clients) fds.push_back({fd, POLLIN, 0});
    char chunk[65536];
    while (left > 0) {
        const int ready = ::poll(fds.data(), fds.size(), 5000);
        if (ready <= 0) {
            error = ready == 0 ? "no answer for 5 s" : "poll failed";
            return false;
        }
        for (size_t i = 0; i < clients.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(clients[i], chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0) {
                error = "connection " + std::to_string(i) + (n == 0 ? " was closed by the server" : " failed");
                return false;
            }
            for (ssize_t k = 0; k < n; ++k)
                if (chunk[k] == '\n' && --missing[i] == 0) --left;
            if (missing[i] <= 0) fds[i].events = 0;
        }
    }
    return true;
}

// 64 connections keep `depth` requests each in flight; the server runs on its own thread (one core).
// With the creator's connection they are 65 from one address: the server is told to take them all.
void PipelinedMatchLists(benchmark::State& state) {
    constexpr int kConnections = 64, kDepth = 8;
    MatchmakerServer server("127.0.0.1", 0,
                            MatchmakerLimits{.maxMatchesPerConnection = 100000, .maxConnectionsPerAddress = kConnections + 1});
    std::thread loop([&] { server.Run(); });
    const int creator = Connect(server.port());
    std::string creates;
    for (int i = 0; i < 1000; ++i) creates += CreateRequest(i) + "\n";
    ::send(creator, creates.data(), creates.size(), 0);
    std::string error;
    std::vector<int> clients;
    if (!ReadAnswers({creator}, 1000, error)) {
        state.SkipWithError(("creating the matches: " + error).c_str());
    } else {
        for (int i = 0; i < kConnections; ++i) clients.push_back(Connect(server.port()));
    }
    const std::string request = "1|abcdefghijklmnop|0,10,1|0,applicationID,\"Demo\",0\n";
    std::string burst;
    for (int i = 0; i < kDepth; ++i) burst += request;

    size_t answered = 0;
    if (error.empty()) {
        for (auto _ : state) {
            // one round: every connection sends a burst and reads its answers back
            for (int fd : clients) ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
            if (!ReadAnswers(clients, kDepth, error)) {
                state.SkipWithError(("listing the matches: " + error).c_str());
                break;
            }
            answered += static_cast<size_t>(kConnections * kDepth);
        }
    }
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
    state.SetLabel("goal > 50000/s");
    for (int fd : clients) ::close(fd);
    ::close(creator);
    server.Stop();
    loop.join();
}
BENCHMARK(PipelinedMatchLists)->UseRealTime()->MinTime(2.0);

}  // namespace
