#pragma once
// One request that waits for its response line. It ends exactly once: completed by the
// response, failed (lost connection) or timed out; later calls to the three are ignored.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "matchmaking/Message.h"

namespace Pairwell {

class Transaction {
public:
    static constexpr const char* TAG = "Transaction: ";
    using Callback = std::function<void(bool success, Transaction& transaction)>;

    Transaction(std::string id, Message request, Callback onResponse)
        : transactionID(std::move(id)), request(std::move(request)), onResponse(std::move(onResponse)) {}

    std::string transactionID;
    Message request;
    std::optional<std::string> response;  ///< absent until ended, and after a time-out
    bool isComplete = false;
    Callback onResponse;
    Engine::RoutineHandle timeoutProcess;

    void Complete(std::string text);
    void Failed(std::string text);
    /// Logs the time-out error; `response` stays as it was.
    void Timeout();

    /// 16 characters drawn uniformly from [a-zA-Z0-9].
    static std::string GenerateID(Engine::Random& random);

private:
    void End(bool success);
};

}  // namespace Pairwell
