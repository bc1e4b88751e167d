/*
 * Ends a request through one shared path, End, whichever of the three outcomes comes first. Each
 * outcome checks isComplete, and the text is stored before End because the callback reads it from
 * the transaction.
 */
#include "matchmaking/Transaction.h"

#include "engine/core/Log.h"

namespace Pairwell {

namespace {
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
}

void Transaction::End(bool success) {
    // Set before the callback runs, so ending the transaction again from inside it has no effect.
    isComplete = true;
    if (onResponse) onResponse(success, *this);
}

void Transaction::Complete(std::string text) {
    if (isComplete) return;
    response = std::move(text);
    End(true);
}

void Transaction::Failed(std::string text) {
    if (isComplete) return;
    response = std::move(text);
    End(false);
}

void Transaction::Timeout() {
    if (isComplete) return;
    Engine::LogError(std::string(TAG) + "Timed out waiting for response from matchmaking server.");
    End(false);
}

std::string Transaction::GenerateID(Engine::Random& random) {
    std::string id(16, ' ');
    for (char& c : id) c = kAlphabet[static_cast<size_t>(random.Range(0, static_cast<int>(kAlphabet.size())))];
    return id;
}

}  // namespace Pairwell
