#pragma once
// A request to the matchmaking server, and the reader of quoted texts shared by every response.
#include <string>
#include <string_view>

#include "matchmaking/Command.h"

namespace Pairwell {

class Message {
public:
    Message(Command command, std::string payload) : command(command), payload(std::move(payload)) {}

    Command command;
    std::string payload;

    /// Reads the quoted text whose opening quote is at `start` (whatever character stands there);
    /// \" inside stands for a quote. `end` is set just past the closing quote, or to -1 (with a
    /// logged error) when there is none; then the empty text is returned.
    static std::string ParseQuoted(std::string_view text, int start, int& end);
};

}  // namespace Pairwell
