#pragma once
// The backup host registry's SOAP 1.1 forms. Requests are one line of UTF-8 XML without a
// declaration, built with the XML library (so every text is escaped):
//   <s:Envelope xmlns:s="…/soap/envelope/"><s:Body xmlns:xsi="…" xmlns:xsd="…">
//     <GetSingleConf xmlns="NAMESPACE"><DBserver>stats.mdb</DBserver><mID>1</mID>
//     <Password>…</Password></GetSingleConf></s:Body></s:Envelope>
// SendConfessData carries DBserver, InMsg (address ":" port), mGUID "Mygame", Password.
// The fetch answer's GetSingleConfResult holds address ":" port "~" further text.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/io/HostAddress.h"

namespace Ruckmoor::RegistrySoap {

inline constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kDatabase = "stats.mdb";
inline constexpr const char* kEntryId = "1";
inline constexpr const char* kGameId = "Mygame";

/// An answer that is not a SOAP envelope in XML.
struct AnswerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string FetchRequest(const std::string& operationNamespace, const std::string& password);
std::string PublishRequest(const std::string& operationNamespace, const std::string& inMsg, const std::string& password);

/// The text of the answer's GetSingleConfResult element, none when it has none (a publish's
/// answer). Throws AnswerError when the body is not a SOAP envelope.
std::optional<std::string> ReadFetchResult(std::string_view body);
/// The faultstring of a SOAP fault answer, none when the body is no fault.
std::optional<std::string> ReadFaultString(std::string_view body);
/// The host a fetch result names: the text before the first "~", split at ":" into an address
/// and a port. None unless the first two pieces are a host and a port.
std::optional<Engine::HostAddress> ReadBackupHost(std::string_view result);

}  // namespace Ruckmoor::RegistrySoap
