/*
 * Runs the connection as routines that take turns over frames; Update starts the read passes and
 * keep-alives. A connect run resolves the host, tries to connect and sets hasStream last, and a
 * new connection is neither written nor read until then. SendCommandAsync registers a transaction
 * under a fresh id and writes its line; ReadData cuts incoming bytes into lines, which HandleLine
 * matches back to their transactions. A transaction leaves the shared map before it is completed,
 * timed out or failed. Disconnect can drop the connection during a wait, so code using
 * matchmakingClient after one must test it again.
 */
#include "matchmaking/Matchmaker.h"

#include <sstream>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/io/HostLookup.h"
#include "matchmaking/NumberFormat.h"

namespace Pairwell {

namespace {

constexpr size_t kMaxResponseLine = 1 << 20;  // a server that never ends a line is not buffered forever

// Clears a flag when a routine ends, also when it is stopped (its object deactivated), so that
// a stopped pass or run cannot leave the next ones waiting for ever.
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

// Splits at commas, trims spaces and tabs and drops blank items: " a, ,b" gives "a" and "b", and
// empty text gives no items.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
    }
    return out;
}

}  // namespace

void Matchmaker::Awake() {
    const auto& settings = device().settings;
    matchmakerURL = settings.GetString("matchmakerURL");
    matchmakerPort = settings.GetInt("matchmakerPort", matchmakerPort);
    externalIPSource = settings.GetString("externalIPSource");
    hostedMatchmakerHosts = SplitList(settings.GetString("hostedMatchmakerHosts"));
    applicationID = settings.GetString("productName", "Ruckmoor");
    reconnectWait = static_cast<float>(settings.GetDouble("matchmakerRetryWait", reconnectWait));
}

void Matchmaker::Start() {
    if (autoConnect) StartRoutine(ConnectToMatchmaker());
}

void Matchmaker::Update() {
    if (!readProcess.IsRunning()) readProcess = StartRoutine(ReadData());
    const float now = device().time.realtimeSinceStartup;
    if (matchmakingClient && matchmakingClient->connected() && now - lastKeepAliveTime > KEEP_ALIVE_TIMEOUT &&
        !keepAliveProcess.IsRunning()) {
        keepAliveProcess = StartRoutine(KeepAlive());
        lastKeepAliveTime = now;
    }
}

void Matchmaker::OnDestroy() {
    if (matchmakingClient) matchmakingClient->Close();
}

bool Matchmaker::IsReady() {
    return !isConnecting && matchmakingClient && hasStream && matchmakingClient->connected();
}

bool Matchmaker::HasConnectOutcome() {
    if (matchmakerURL.empty() || IsReady() || failedConnectAttempts_ > 0) return true;
    // An ended run counts only while no other is in progress, since connectRunsEnded_ is never
    // reset, unlike failedConnectAttempts_.
    return connectRunsEnded_ > 0 && !isConnecting;
}

void Matchmaker::Disconnect() {
    if (matchmakingClient) matchmakingClient->Close();
    isConnecting = false;
    hasStream = false;
    matchmakingClient.reset();
}

std::string Matchmaker::Context() const { return Engine::ContextName(&gameObject()); }

Engine::Routine Matchmaker::WaitFor(std::shared_ptr<const Engine::IoOperation> operation) {
    // Closing a connection completes its operations (aborted), so this wait always ends.
    // A named awaiter: g++ 12 destroys a capturing temporary in a co_await expression twice.
    Engine::WaitUntil done{[this, operation] {
        // Each check polls the connection, which moves the operation on; after Disconnect there is
        // none, and only the flag is read. The captured pointer keeps the operation alive.
        if (matchmakingClient) matchmakingClient->Poll();
        return operation->done;
    }};
    co_await done;
}

Engine::Routine Matchmaker::ConnectToMatchmaker() {
    if (isConnecting) co_return;
    if (matchmakerURL.empty()) {
        if (!loggedNoHost) Engine::LogInfo(std::string(TAG) + "No matchmaking host is configured (matchmakerURL); not connecting.");
        loggedNoHost = true;
        co_return;
    }
    isConnecting = true;
    ClearOnExit connecting{isConnecting};
    failedConnectAttempts_ = 0;
    if (!externalIP() || externalIP()->empty()) co_await FetchExternalIP(externalIPSource);
    // Transactions from before this run are failed first, so their callers need not wait out the
    // attempts.
    FailOpenTransactions();

    const int limit = maxReconnectionAttempts;
    int attempts = 0;
    // Each failed attempt is followed by a wait, the last one too: with the defaults, five
    // failures spend 25 s waiting before the final error. A connection that is still up skips the
    // loop.
    while (attempts < limit && !(matchmakingClient && matchmakingClient->connected())) {
        co_await ResolveMatchmakerURL();
        // A failed lookup leaves matchmakerIP alone, so an address found earlier is still tried;
        // this branch is for when none was ever found.
        if (!matchmakerIP) {
            ++failedConnectAttempts_;
            co_await Engine::WaitForRealSeconds{reconnectWait};
            ++attempts;
            Engine::LogWarning("Attempting to resolve matchmakerURL...again. Attemps remaining: " +
                               std::to_string(limit - attempts));
            continue;
        }
        // Closing completes operations still outstanding on the old connection, so routines
        // waiting on them can end.
        if (matchmakingClient) matchmakingClient->Close();
        matchmakingClient = std::make_unique<Engine::TcpConnection>();
        hasStream = false;
        partialMessage.clear();  // text left from an earlier connection is no part of this one's lines
        matchmakingClient->BeginConnect(*matchmakerIP, static_cast<uint16_t>(matchmakerPort));
        Engine::WaitUntil connectDone{[this] { return !matchmakingClient || !matchmakingClient->connectPending(); }};
        co_await connectDone;
        if (!matchmakingClient) break;  // disconnected meanwhile
        try {
            matchmakingClient->EndConnect();
        } catch (const Engine::SocketError& e) {
            Engine::LogWarning(std::string(TAG) + "Failed attempting to connect to the matchmaking server. Is it running?\n" + e.what());
        } catch (const std::exception& e) {
            Engine::LogWarning(std::string(TAG) + "Failed to connect to the matchmaking server.\n" + e.what());
        }
        if (!matchmakingClient->connected()) {
            ++failedConnectAttempts_;
            co_await Engine::WaitForRealSeconds{reconnectWait};
        }
        ++attempts;
    }
    if (matchmakingClient && matchmakingClient->connected()) hasStream = true;
    else Engine::LogError(std::string(TAG) + "Final failed to connect to the matchmaking server. Is it running?");
    ++connectRunsEnded_;
}

Engine::Routine Matchmaker::ResolveMatchmakerURL() {
    Engine::HostLookup lookup;
    lookup.Begin(matchmakerURL);
    // Capturing by reference works because lookup lives in this routine's frame, which outlasts
    // the wait.
    Engine::WaitUntil lookedUp{[&lookup] { return !lookup.pending(); }};
    co_await lookedUp;
    std::vector<Engine::ResolvedAddress> addresses;
    try {
        addresses = lookup.End();
    } catch (const std::exception&) {
    }
    if (addresses.empty()) {
        Engine::LogError(std::string(TAG) + "Failed to resolve matchmakerUrl: " + matchmakerURL);
        co_return;
    }
    for (const auto& address : addresses) {
        // The first IPv4 address wins; with IPv6 ones only, matchmakerIP keeps its former value.
        if (address.family == Engine::AddressFamily::IPv4) {
            matchmakerIP = address.address;
            co_return;
        }
    }
}

void Matchmaker::FailOpenTransactions() {
    // The map is emptied before any callback runs, since a callback may send a command and so
    // insert into transactions; looping over the member itself could then use an invalid iterator.
    auto open = std::move(transactions);
    transactions.clear();
    for (auto& [id, transaction] : open) {
        // Stopped first so that the time-out cannot end the same transaction later.
        StopRoutine(transaction->timeoutProcess);
        transaction->Failed(LOST_CONNECTION);
    }
}

void Matchmaker::EndTransaction(const std::shared_ptr<Transaction>& transaction, const std::string& failure) {
    if (!transaction) return;
    const auto it = transactions.find(transaction->transactionID);
    // Comparing the pointer as well as the id keeps a different transaction that has since taken
    // the same id.
    if (it != transactions.end() && it->second == transaction) transactions.erase(it);
    transaction->Failed(failure);
}

void Matchmaker::ReportLostConnection(const std::exception& error) {
    if (onLostConnectionToMatchmakingServer) onLostConnectionToMatchmakingServer(error);
}

void Matchmaker::SendCommand(Command command, std::string payload, Transaction::Callback onResponse) {
    StartRoutine(SendCommandAsync(Message(command, std::move(payload)), std::move(onResponse)));
}

Engine::Routine Matchmaker::SendCommandAsync(Message message, Transaction::Callback onResponse) {
    if (!matchmakingClient) co_return;
    std::shared_ptr<Transaction> transaction;
    std::string id;
    // Without a callback no transaction is kept and the id stays empty, so the line reads command,
    // "||", payload.
    if (onResponse) {
        id = Transaction::GenerateID(device().random);
        transaction = std::make_shared<Transaction>(id, message, std::move(onResponse));
        // Registered before the write, because the response can be read while this routine still
        // waits for the write to finish.
        transactions[id] = transaction;
    }
    std::string line = std::to_string(static_cast<int32_t>(message.command));
    line.append("|").append(id).append("|").append(message.payload).append("\n");
    std::shared_ptr<const Engine::IoOperation> write;
    try {
        // Between a new connection object and its stream (a connect run) there is nothing to write to.
        if (!hasStream) throw std::logic_error("the connection has no stream yet");
        write = matchmakingClient->BeginWrite(std::move(line));
    } catch (const Engine::SocketError& e) {
        EndTransaction(transaction, LOST_CONNECTION);
        ReportLostConnection(e);
        co_return;
    } catch (const std::exception&) {
        // Also reached when there is no stream yet: the transaction fails, but
        // onLostConnectionToMatchmakingServer is not told.
        EndTransaction(transaction, LOST_CONNECTION);
        co_return;
    }
    co_await WaitFor(write);
    if (write->error) {  // failed after it was begun: the same as failing to begin
        EndTransaction(transaction, LOST_CONNECTION);
        ReportLostConnection(Engine::SocketError(write->error.message(), write->error));
        co_return;
    }
    // The time-out starts counting when the write is done. The response may have come in during
    // that wait, and then none is needed.
    if (transaction && !transaction->isComplete) transaction->timeoutProcess = StartRoutine(TimeoutTransaction(transaction));
}

Engine::Routine Matchmaker::TimeoutTransaction(std::shared_ptr<Transaction> transaction) {
    // real time: a device that runs faster than real time must still give the server its time
    co_await Engine::WaitForRealSeconds{timeout};
    // One last pass, so a response that has arrived but was not yet read still counts instead of
    // timing out.
    co_await ReadData();
    if (transaction->isComplete) co_return;
    const auto it = transactions.find(transaction->transactionID);
    if (it != transactions.end() && it->second == transaction) transactions.erase(it);
    transaction->Timeout();
}

Engine::Routine Matchmaker::ReadData() {
    // Passes take turns: an extra pass waits for the one in progress, so at most one read is
    // ever outstanding on the connection.
    if (readPassActive) {
        Engine::WaitUntil otherPassEnded{[this] { return !readPassActive; }};
        co_await otherPassEnded;
    }
    readPassActive = true;
    ClearOnExit active{readPassActive};
    // The buffer holds 1024 bytes, so 2500 waiting bytes take at least three turns.
    while (matchmakingClient && hasStream && matchmakingClient->Available() > 0) {
        std::shared_ptr<const Engine::IoOperation> read;
        try {
            read = matchmakingClient->BeginRead(buffer.data(), buffer.size());
        } catch (const std::exception&) {
            break;
        }
        co_await WaitFor(read);
        if (read->error) break;
        std::string_view received(buffer.data(), read->bytes);
        size_t lineStart = 0;
        for (size_t at = received.find('\n'); at != std::string_view::npos; at = received.find('\n', lineStart)) {
            // Joins the text kept from earlier reads to this line's end: "ab|1\ncd" then "|2\n"
            // yields "ab|1" and "cd|2".
            std::string line = std::move(partialMessage);
            partialMessage.clear();
            line.append(received.substr(lineStart, at - lineStart));
            lineStart = at + 1;
            HandleLine(line);
        }
        partialMessage.append(received.substr(lineStart));
        // Only unfinished text is measured. It grows by at most 1024 bytes between checks, so it
        // never exceeds 1049600 bytes.
        if (partialMessage.size() > kMaxResponseLine) {
            Engine::LogError(std::string(TAG) + "Dropped a response line longer than " +
                             std::to_string(kMaxResponseLine) + " bytes from the matchmaking server.");
            partialMessage.clear();
        }
    }
}

void Matchmaker::HandleLine(const std::string& line) {
    if (line.empty()) return;  // names no transaction; a server may send bare line feeds
    const size_t bar = line.find('|');
    // With no bar, npos makes this the whole line, which the test below then rejects.
    const std::string id = line.substr(0, bar);
    const auto it = transactions.find(id);
    if (bar == std::string::npos || it == transactions.end()) {
        strayResponses.Write(device().log, Engine::LogLevel::Warning,
                             std::string(TAG) + "Received a response for which there is no open transaction: " +
                                 Engine::Printable(line),
                             device().time.realtimeSinceStartup);
        return;
    }
    auto transaction = it->second;
    // Erased before Complete, so neither the time-out nor a command sent by the callback meets the
    // finished entry; the local pointer keeps the transaction alive.
    transactions.erase(it);
    // Only the first bar separates, so the payload may contain more: "id|5|x" passes on "5|x".
    transaction->Complete(line.substr(bar + 1));
}

Engine::Routine Matchmaker::KeepAlive() {
    std::shared_ptr<const Engine::IoOperation> write;
    try {
        if (matchmakingClient && hasStream && matchmakingClient->connected()) write = matchmakingClient->BeginWrite("\n");
    } catch (const std::exception& e) {
        // Closes but keeps the object, so connected() turns false and Update stops sending
        // keep-alives; no reconnect is started here.
        if (matchmakingClient) matchmakingClient->Close();
        ReportLostConnection(e);
        co_return;
    }
    if (!write) co_return;
    co_await WaitFor(write);
    if (write->error) {  // failed after it was begun: the connection is as lost as if it failed at once
        if (matchmakingClient) matchmakingClient->Close();
        ReportLostConnection(Engine::SocketError(write->error.message(), write->error));
    }
}

}  // namespace Pairwell
