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

// 64 connections keep `depth` requests each in flight; the server runs on its own thread (one core).
void PipelinedMatchLists(benchmark::State& state) {
    constexpr int kConnections = 64, kDepth = 8;
    MatchmakerServer server("127.0.0.1", 0, MatchmakerLimits{.maxMatchesPerConnection = 100000});
    std::thread loop([&] { server.Run(); });
    const int creator = Connect(server.port());
    std::string creates;
    for (int i = 0; i < 1000; ++i) creates += CreateRequest(i) + "\n";
    ::send(creator, creates.data(), creates.size(), 0);
    size_t lines = 0;
    char chunk[65536];
    while (lines < 1000) {
        const ssize_t n = ::recv(creator, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) lines += chunk[i] == '\n';
    }
    std::vector<int> clients;
    for (int i = 0; i < kConnections; ++i) clients.push_back(Connect(server.port()));
    const std::string request = "1|abcdefghijklmnop|0,10,1|0,applicationID,\"Demo\",0\n";
    std::string burst;
    for (int i = 0; i < kDepth; ++i) burst += request;

    size_t answered = 0;
    for (auto _ : state) {
        // one round: every connection sends a burst and reads its answers back
        for (int fd : clients) ::send(fd, burst.data(), burst.size(), 0);
        std::vector<int> missing(kConnections, kDepth);
        int left = kConnections;
        std::vector<pollfd> fds;
        for (int fd : clients) fds.push_back({fd, POLLIN, 0});
        while (left > 0 && ::poll(fds.data(), fds.size(), 5000) > 0) {
            for (int i = 0; i < kConnections; ++i) {
                if (!(fds[static_cast<size_t>(i)].revents & POLLIN)) continue;
                const ssize_t n = ::recv(clients[static_cast<size_t>(i)], chunk, sizeof chunk, MSG_DONTWAIT);
                for (ssize_t k = 0; k < n; ++k)
                    if (chunk[k] == '\n' && --missing[static_cast<size_t>(i)] == 0) --left;
                if (missing[static_cast<size_t>(i)] <= 0) fds[static_cast<size_t>(i)].events = 0;
            }
        }
        answered += static_cast<size_t>(kConnections * kDepth);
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
