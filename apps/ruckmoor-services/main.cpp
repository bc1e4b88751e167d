// ruckmoor-services: the reference servers for online play on a LAN or a self-hosted machine.
//   ruckmoor-services matchmaker --port 20205 [--bind 0.0.0.0]
//   ruckmoor-services lookup --port 8080 [--bind 0.0.0.0]
//   ruckmoor-services registry --port 8081 [--bind 0.0.0.0] [--password-file F] [--namespace URI]
//                              [--expiry SECONDS]
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#include "engine/core/Log.h"
#include "services/LookupServer.h"
#include "services/MatchmakerServer.h"
#include "services/RegistryServer.h"

namespace {

// SIGINT and SIGTERM are taken by a waiting thread rather than a handler, so that stopping
// the server runs as ordinary code.
template <class Server>
int Serve(Server& server, const char* what) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread waiter([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
    });
    waiter.detach();
    std::printf("%s listening on port %u\n", what, static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    server.Run();
    return 0;
}

// Each client holds a descriptor; the usual soft limit (1024) would cap the services far below
// the connection limits they enforce themselves.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The password is the file's first line (a trailing carriage return dropped).
std::string ReadPassword(const std::string& file) {
    std::ifstream in(file);
    std::string password;
    if (!in || !std::getline(in, password)) throw std::runtime_error("cannot read the password from " + file);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ruckmoor reference services"};
    app.require_subcommand(1);

    uint16_t matchmakerPort = 20205;
    std::string matchmakerBind = "0.0.0.0";
    Services::MatchmakerLimits limits;
    auto* matchmaker = app.add_subcommand("matchmaker", "the matchmaking server (TCP, line based)");
    matchmaker->add_option("--port", matchmakerPort, "TCP port (0 picks a free one)");
    matchmaker->add_option("--bind", matchmakerBind, "address to listen on");
    matchmaker->add_option("--max-connections", limits.maxConnections);
    matchmaker->add_option("--max-connections-per-address", limits.maxConnectionsPerAddress);
    matchmaker->add_option("--max-matches-per-connection", limits.maxMatchesPerConnection);
    matchmaker->add_option("--idle-timeout", limits.idleTimeout, "seconds a silent connection is kept")
        ->check(CLI::Range(0.1, 86400.0));

    uint16_t lookupPort = 8080;
    std::string lookupBind = "0.0.0.0";
    Services::StreamLimits lookupLimits = Services::HttpLimits{}.stream;
    auto* lookup = app.add_subcommand("lookup", "answers HTTP GET with the caller's address");
    lookup->add_option("--port", lookupPort, "HTTP port (0 picks a free one)");
    lookup->add_option("--bind", lookupBind, "address to listen on");
    lookup->add_option("--max-connections", lookupLimits.maxConnections);
    lookup->add_option("--max-connections-per-address", lookupLimits.maxConnectionsPerAddress);

    uint16_t registryPort = 8081;
    std::string registryBind = "0.0.0.0";
    std::string passwordFile;
    Services::RegistryConfig registryConfig;
    auto* registry = app.add_subcommand("registry", "the backup host registry (SOAP 1.1 over HTTP)");
    registry->add_option("--port", registryPort, "HTTP port (0 picks a free one)");
    registry->add_option("--bind", registryBind, "address to listen on");
    registry->add_option("--password-file", passwordFile, "file whose first line is the password (default: the game's)")
        ->check(CLI::ExistingFile);
    registry->add_option("--namespace", registryConfig.operationNamespace, "XML namespace of the operations");
    registry->add_option("--expiry", registryConfig.expirySeconds, "seconds a published host is handed out")
        ->check(CLI::PositiveNumber);

    CLI11_PARSE(app, argc, argv);
    RaiseDescriptorLimit();
    try {
        if (*matchmaker) {
            Services::MatchmakerServer server(matchmakerBind, matchmakerPort, limits);
            return Serve(server, "matchmaker");
        }
        if (*registry) {
            if (!passwordFile.empty()) registryConfig.password = ReadPassword(passwordFile);
            Services::RegistryServer server(registryBind, registryPort, registryConfig);
            return Serve(server, "registry");
        }
        Services::LookupServer server(lookupBind, lookupPort, lookupLimits);
        return Serve(server, "lookup");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ruckmoor-services: %s\n", e.what());
        return 1;
    }
}
