#pragma once
// The record a device sends to the host to be admitted as a player, and its XML form:
//   EF BB BF <?xml version="1.0" encoding="utf-8"?> LF
//   <JoinMessage xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema"> LF
//     <templateId>0</templateId> LF
//     <playerName>User0042</playerName> LF
//   </JoinMessage>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Ruckmoor {

struct JoinMessage {
    int16_t templateId = 0;  ///< index into the session manager's player templates
    std::string playerName;  ///< display name; empty when the document had none
};

class JoinMessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> EncodeJoinMessage(const JoinMessage& message);
/// Accepts any well-formed document of the shape above: white space, the byte-order mark and the
/// order of the namespace declarations carry no meaning; unknown children are skipped. Document
/// type declarations are refused, so no entity is ever expanded. Throws JoinMessageError.
JoinMessage DecodeJoinMessage(const std::vector<uint8_t>& bytes);

}  // namespace Ruckmoor
