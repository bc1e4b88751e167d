#pragma once
// The matchmaking client: a component that keeps one TCP connection to the matchmaking server
// and exchanges lines with it, polling its I/O once per frame (never blocking).
//   request:    command "|" transaction id (16 of [a-zA-Z0-9]) "|" payload "\n"
//   response:   transaction id "|" payload "\n"
//   keep-alive: "\n" alone, every KEEP_ALIVE_TIMEOUT seconds of real time while connected
// Settings are read from the device's settings when the component awakes; the scene may change
// the fields before Start. With no matchmakerURL configured it never connects. Every wait (a
// transaction's time-out, the pause between connect attempts, keep-alives) counts real time.
//   matchmakerURL          host name or address of the server (no default)
//   matchmakerPort         TCP port, 20205
//   externalIPSource       URL of the address lookup service (no default)
//   hostedMatchmakerHosts  the hosted service's two host names, comma-separated (no default)
//   productName            sent as "applicationID" to the hosted service, "Ruckmoor"
//   matchmakerRetryWait    seconds between failed connect attempts, 5
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LogThrottle.h"
#include "engine/io/IoOperation.h"
#include "engine/io/NetworkInterfaces.h"
#include "engine/io/TcpConnection.h"
#include "matchmaking/Match.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/MatchFilter.h"
#include "matchmaking/Transaction.h"

namespace Pairwell {

class Matchmaker : public Engine::Component {
public:
    static constexpr const char* TAG = "Pairwell: ";
    static constexpr float KEEP_ALIVE_TIMEOUT = 5;  ///< [Units: s of real time]
    static constexpr const char* LOST_CONNECTION = "Lost connection to Pairwell server.";

    using MatchCallback = std::function<void(bool success, MatchPtr match)>;
    using SuccessCallback = std::function<void(bool success)>;
    /// No array (none) on failure of the transaction.
    using ListCallback = std::function<void(bool success, std::optional<std::vector<MatchPtr>> matches)>;

    // ---- settings ----
    std::string matchmakerURL;
    int matchmakerPort = 20205;
    float timeout = 5;  ///< [Units: s] a transaction's wait for its response
    int maxReconnectionAttempts = 5;
    float reconnectWait = 5;  ///< [Units: s] between failed attempts (setting matchmakerRetryWait)
    std::function<void(const std::exception& error)> onLostConnectionToMatchmakingServer;
    bool autoConnect = true;
    std::string externalIPSource;  ///< a URL; without a scheme it is reached over HTTPS
    std::vector<std::string> hostedMatchmakerHosts;
    std::string applicationID;  ///< the product name

    MatchPtr currentMatch;

    bool IsReady();
    /// The first word on the connection is in: it is ready, an attempt of the latest connect run
    /// has failed, a run has ended, or there is no server to try.
    bool HasConnectOutcome();
    Engine::Routine ConnectToMatchmaker();
    void Disconnect();

    // ---- commands (MatchmakerCommands.cpp) ----
    void CreateMatch(int32_t maxClients, MatchDataTablePtr matchData = nullptr, MatchCallback callback = {});
    void SetMatchData(const std::string& key, MatchDataPtr value, MatchCallback callback = {});
    void SetMatchData(MatchDataTablePtr matchData, MatchCallback callback = {});
    void UpdateMatchData(MatchCallback callback = {});
    void UpdateMatchData(MatchDataTablePtr additional, MatchCallback callback = {});
    void DestroyMatch(SuccessCallback callback = {});
    void JoinMatch(MatchPtr match, MatchCallback callback = {});
    void LeaveMatch(SuccessCallback callback = {});
    void GetMatch(MatchCallback callback, int64_t id, bool includeMatchData = true);
    void GetMatchList(ListCallback callback, int pageNumber = 0, int resultsPerPage = 10,
                      std::vector<MatchFilter>* filters = nullptr, bool includeMatchData = true);

    // ---- device addresses (DeviceAddresses.cpp); shared by every Matchmaker of a device ----
    static const std::optional<std::string>& externalIP();
    static Engine::Routine FetchExternalIP(std::string source);
    static std::string PickCorrectAddressToConnectTo(const std::string& hostExternalIP, const std::string& hostInternalIP);
    static std::string GetLocalAddress(Engine::AddressFamily family);

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    size_t openTransactionCount() const { return transactions.size(); }

    /// Reads a GET_MATCH_LIST response payload into `matches`, in order; throws when a part
    /// cannot be read, leaving the matches read so far.
    static void ReadMatchList(const std::string& text, std::vector<MatchPtr>& matches);

private:
    Engine::Routine ResolveMatchmakerURL();
    void SendCommand(Command command, std::string payload = {}, Transaction::Callback onResponse = {});
    Engine::Routine SendCommandAsync(Message message, Transaction::Callback onResponse);
    Engine::Routine TimeoutTransaction(std::shared_ptr<Transaction> transaction);
    Engine::Routine ReadData();
    Engine::Routine KeepAlive();
    Engine::Routine WaitFor(std::shared_ptr<const Engine::IoOperation> operation);
    void HandleLine(const std::string& line);
    void FailOpenTransactions();
    void EndTransaction(const std::shared_ptr<Transaction>& transaction, const std::string& failure);
    void ReportLostConnection(const std::exception& error);
    bool HasCurrentMatchWithId() const { return currentMatch && currentMatch->id != -1; }
    bool IsHostedMatchmaker() const;
    std::string Context() const;

    void OnCreateMatchInternal(bool success, const std::optional<std::string>& response, MatchDataTablePtr table,
                               const MatchCallback& callback);
    void OnJoinMatchInternal(bool success, const std::optional<std::string>& response, MatchPtr match,
                             const MatchCallback& callback);
    void OnGetMatchInternal(bool success, const std::optional<std::string>& response, const MatchCallback& callback);
    void OnGetMatchListInternal(bool success, const std::optional<std::string>& response, const ListCallback& callback);

    std::optional<std::string> matchmakerIP;
    std::unique_ptr<Engine::TcpConnection> matchmakingClient;
    bool hasStream = false;  ///< the connection's stream and its line reader are taken
    std::unordered_map<std::string, std::shared_ptr<Transaction>> transactions;
    bool isConnecting = false;
    float lastKeepAliveTime = 0;
    std::string partialMessage;
    Engine::LogThrottle strayResponses;  ///< the server decides how often these come
    std::array<char, 1024> buffer{};
    Engine::RoutineHandle readProcess;
    Engine::RoutineHandle keepAliveProcess;
    bool readPassActive = false;  ///< a pass has (or may begin) a read outstanding
    bool loggedNoHost = false;
    int failedConnectAttempts_ = 0;  ///< in the latest connect run
    int connectRunsEnded_ = 0;
};

}  // namespace Pairwell
