// The matchmaker's commands and the readers of their responses. Every callback is called once
// per command: from the reading pass, a time-out, a connect run that fails open transactions, or
// at once when the precondition fails.
#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "matchmaking/Matchmaker.h"
#include "matchmaking/NumberFormat.h"

namespace Pairwell {

namespace {

const NumberFormat& Numbers() { return NumberFormat::Current(); }

const std::string& ResponseText(const std::optional<std::string>& response) {
    // a timed-out transaction has no response at all, which no reader can read
    if (!response) throw std::invalid_argument("There is no response.");
    return *response;
}

// Takes the half-open range from..to; Slice("12,7", 3, 4) is "7". The end must not be below the
// start, or the length wraps round and the rest of the text is taken.
std::string_view Slice(std::string_view text, size_t from, size_t to) { return text.substr(from, to - from); }

}  // namespace

bool Matchmaker::IsHostedMatchmaker() const {
    return std::find(hostedMatchmakerHosts.begin(), hostedMatchmakerHosts.end(), matchmakerURL) != hostedMatchmakerHosts.end();
}

// Fills in the default entries in the caller's own table, which is shared and not copied, so the
// caller sees them too. Entries already present win, except that a key stored with a null record
// counts as absent and is replaced.
void Matchmaker::CreateMatch(int32_t maxClients, MatchDataTablePtr matchData, MatchCallback callback) {
    if (!matchData) matchData = std::make_shared<MatchDataTable>();
    if (!matchData->Contains("internalIP"))
        matchData->Set("internalIP", std::make_shared<MatchData>(GetLocalAddress(Engine::AddressFamily::IPv4)));
    if (!matchData->Contains("externalIP")) matchData->Set("externalIP", std::make_shared<MatchData>(externalIP()));
    if (IsHostedMatchmaker() && !matchData->Contains("applicationID"))
        matchData->Set("applicationID", std::make_shared<MatchData>(applicationID));
    // Cleared before sending, so commands that need a current match refuse until currentMatch is
    // set again.
    currentMatch = nullptr;
    SendCommand(Command::CREATE_MATCH, Match::Serialize(maxClients, matchData),
                [this, matchData, callback](bool success, Transaction& t) {
                    OnCreateMatchInternal(success, t.response, matchData, callback);
                });
}

void Matchmaker::OnCreateMatchInternal(bool success, const std::optional<std::string>& response, MatchDataTablePtr table,
                                       const MatchCallback& callback) {
    if (!success) {
        currentMatch = nullptr;
        if (callback) callback(false, nullptr);
        return;
    }
    bool outcome = true;
    try {
        const std::string& text = ResponseText(response);
        const size_t comma = text.find(',');
        // Response "12,34" gives match id 12 and client id 34. The match is stored before the
        // client id is read, so "12" alone reports false but still hands over match 12.
        currentMatch = std::make_shared<Match>(Numbers().ParseInt64(Slice(text, 0, std::min(comma, text.size()))), table);
        if (comma == std::string::npos) throw std::out_of_range("The response has no client id.");
        const size_t next = text.find(',', comma + 1);
        currentMatch->clientID = Numbers().ParseInt64(Slice(text, comma + 1, std::min(next, text.size())));
    } catch (const std::exception& e) {
        Engine::LogError(std::string(TAG) + "Error parsing CreateMatch response from matchmaking server." + e.what(), Context());
        outcome = false;
    }
    if (callback) callback(outcome, currentMatch);
}

void Matchmaker::SetMatchData(const std::string& key, MatchDataPtr value, MatchCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not SetMatchData until after a match has been created: " + key);
        if (callback) callback(false, nullptr);
        return;
    }
    if (!currentMatch->matchData) currentMatch->matchData = std::make_shared<MatchDataTable>();
    if (!value) value = std::make_shared<MatchData>();
    currentMatch->matchData->Set(key, value);
    // Sends only this entry, where UpdateMatchData sends the whole table; for match 12 the payload
    // starts with "12|".
    SendCommand(Command::SET_MATCH_DATA, Numbers().Integer(currentMatch->id) + "|" + value->Serialize(key),
                [this, callback](bool success, Transaction&) {
                    // Passes the match that is current when the answer comes, which may differ
                    // from the one at sending.
                    if (callback) callback(success, currentMatch);
                });
}

void Matchmaker::SetMatchData(MatchDataTablePtr matchData, MatchCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not SetMatchData until after a match has been created");
        if (callback) callback(false, nullptr);
        return;
    }
    // Replaces the whole table; entries absent from the new one are gone from the match. The
    // caller's table is shared, so its later changes show up in the next update.
    currentMatch->matchData = std::move(matchData);
    UpdateMatchData(std::move(callback));
}

void Matchmaker::UpdateMatchData(MatchCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not UpdateMatchData until after a match has been created");
        if (callback) callback(false, nullptr);
        return;
    }
    SendCommand(Command::SET_MATCH_DATA,
                Numbers().Integer(currentMatch->id) + "|" + MatchData::SerializeDictionary(currentMatch->matchData),
                [this, callback](bool success, Transaction&) {
                    if (callback) callback(success, currentMatch);
                });
}

void Matchmaker::UpdateMatchData(MatchDataTablePtr additional, MatchCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not UpdateMatchData until after a match has been created");
        if (callback) callback(false, nullptr);
        return;
    }
    if (!currentMatch->matchData) currentMatch->matchData = std::make_shared<MatchDataTable>();
    // Merges by key: a=1, b=2 with b=3, c=4 becomes a=1, b=3, c=4. The records are shared with the
    // additional table, not copied.
    if (additional)
        for (const auto& [key, value] : *additional) currentMatch->matchData->Set(key, value);
    UpdateMatchData(std::move(callback));
}

void Matchmaker::DestroyMatch(SuccessCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not DestroyMatch because there is no current match.");
        if (callback) callback(false);
        return;
    }
    SendCommand(Command::DESTROY_MATCH, Numbers().Integer(currentMatch->id), [callback](bool success, Transaction&) {
        if (callback) callback(success);
    });
}

void Matchmaker::JoinMatch(MatchPtr match, MatchCallback callback) {
    if (!match || match->id == -1) {
        Engine::LogWarning("Can not JoinMatch because the match is invalid (null or id == -1)");
        if (callback) callback(false, match);
        return;
    }
    // Set before the response, because OnJoinMatchInternal writes the client id into currentMatch.
    currentMatch = match;
    SendCommand(Command::JOIN_MATCH, Numbers().Integer(match->id), [this, match, callback](bool success, Transaction& t) {
        OnJoinMatchInternal(success, t.response, match, callback);
    });
}

void Matchmaker::OnJoinMatchInternal(bool success, const std::optional<std::string>& response, MatchPtr match,
                                     const MatchCallback& callback) {
    // Starts from the transaction's result, so a response that reads well cannot turn a failed
    // join into success; a read error can only turn it to false.
    bool outcome = success;
    try {
        const std::string& text = ResponseText(response);
        if (!currentMatch) throw std::logic_error("There is no current match.");
        const size_t comma = text.find(',');
        // Text without a comma is a client id alone, as in "7"; otherwise match data starts just
        // after the comma, and the match gets a new table.
        if (comma == std::string::npos) {
            currentMatch->clientID = Numbers().ParseInt32(text);
        } else {
            currentMatch->clientID = Numbers().ParseInt32(Slice(text, 0, comma));
            int end = 0;
            match->matchData = MatchData::DeserializeDictionary(text, static_cast<int>(comma) + 1, end);
        }
    } catch (const std::exception& e) {
        Engine::LogError(std::string(TAG) + "Error parsing JoinMatch response from matchmaking server." + e.what(), Context());
        outcome = false;
    }
    if (callback) callback(outcome, match);
}

void Matchmaker::LeaveMatch(SuccessCallback callback) {
    if (!HasCurrentMatchWithId()) {
        Engine::LogWarning("Can not LeaveMatch because there is no current match.");
        if (callback) callback(false);
        return;
    }
    // The check above is on the match id, but the payload names the client, by the id the create
    // or join response gave.
    SendCommand(Command::LEAVE_MATCH, Numbers().Integer(currentMatch->clientID), [callback](bool success, Transaction&) {
        if (callback) callback(success);
    });
}

void Matchmaker::GetMatch(MatchCallback callback, int64_t id, bool includeMatchData) {
    // Match 42 with its data is asked for as "42,1", without as "42,0"; no current match is needed
    // and currentMatch is not changed.
    SendCommand(Command::GET_MATCH, Numbers().Integer(id) + (includeMatchData ? ",1" : ",0"),
                [this, callback](bool success, Transaction& t) { OnGetMatchInternal(success, t.response, callback); });
}

void Matchmaker::OnGetMatchInternal(bool success, const std::optional<std::string>& response, const MatchCallback& callback) {
    // An empty payload is an answer without a match and is reported without an error line; an
    // absent response goes on and fails in ResponseText.
    if (response && response->empty()) {
        if (callback) callback(false, nullptr);
        return;
    }
    MatchPtr match;
    try {
        const std::string& text = ResponseText(response);
        const size_t comma = text.find(',');
        if (comma == std::string::npos) throw std::out_of_range("The response has no ','.");
        match = std::make_shared<Match>(Numbers().ParseInt32(Slice(text, 0, comma)));
        int end = 0;
        match->matchData = MatchData::DeserializeDictionary(text, static_cast<int>(comma) + 1, end);
    } catch (const std::exception& e) {
        Engine::LogError(std::string(TAG) + "Error parsing GetMatch response from matchmaking server." + e.what(), Context());
        // The match is null if the id could not be read, and has its id but no new data if only
        // the data failed.
        if (callback) callback(false, match);
        return;
    }
    if (callback) callback(success, match);
}

void Matchmaker::GetMatchList(ListCallback callback, int pageNumber, int resultsPerPage, std::vector<MatchFilter>* filters,
                              bool includeMatchData) {
    std::string payload = Numbers().Integer(pageNumber) + "," + Numbers().Integer(resultsPerPage) +
                          (includeMatchData ? ",1" : ",0");
    std::vector<MatchFilter> own;
    if (IsHostedMatchmaker()) {
        if (!filters) filters = &own;
        const bool named = std::any_of(filters->begin(), filters->end(), [](const MatchFilter& f) { return f.key == "applicationID"; });
        // Added to the caller's own list when there is one; the key check keeps a reused list from
        // gaining it twice.
        if (!named) filters->emplace_back("applicationID", applicationID);
    }
    // An empty list still adds the bar, while a null one adds nothing.
    if (filters) payload.append("|").append(MatchFilter::Serialize(filters));
    SendCommand(Command::GET_MATCH_LIST, std::move(payload),
                [this, callback](bool success, Transaction& t) { OnGetMatchListInternal(success, t.response, callback); });
}

void Matchmaker::OnGetMatchListInternal(bool success, const std::optional<std::string>& response,
                                        const ListCallback& callback) {
    if (!success) {
        // No list at all here, as against a read error below, which hands over the matches read
        // before it.
        if (callback) callback(false, std::nullopt);
        return;
    }
    std::vector<MatchPtr> matches;
    try {
        ReadMatchList(ResponseText(response), matches);
    } catch (const std::exception& e) {
        Engine::LogError(std::string(TAG) + "Error parsing GetMatchList response from matchmaking server." + e.what(), Context());
        if (callback) callback(false, std::move(matches));
        return;
    }
    if (callback) callback(true, std::move(matches));
}

// Walks the text with s at the start of the next match and p at the separator where the last part
// ended. Each match is an id, a comma and a quoted text, followed by data if another comma comes
// next. Empty text skips the loop and counts as an empty list.
void Matchmaker::ReadMatchList(const std::string& text, std::vector<MatchPtr>& matches) {
    const int length = static_cast<int>(text.size());
    int p = 0, s = 0;
    while (p < length && s < length) {
        const size_t comma = text.find(',', static_cast<size_t>(s));
        if (comma == std::string::npos) throw std::out_of_range("A listed match has no ','.");
        auto match = std::make_shared<Match>(Numbers().ParseInt32(Slice(text, static_cast<size_t>(s), comma)));
        // The quoted text is parsed only to step over it; its content is not used.
        Message::ParseQuoted(text, static_cast<int>(comma) + 1, p);
        if (p == -1) throw ParseError("Error parsing match data. Misaligned quotes.");
        const bool hasData = p < length && text[static_cast<size_t>(p)] == ',';
        s = p + 1;
        if (hasData) {
            match->matchData = MatchData::DeserializeDictionary(text, s, p);
            s = p + 1;
        }
        // Added only when fully read, so a throw leaves no half-read match in the list.
        matches.push_back(std::move(match));
        // With p at -1, s has become 0, and the loop would start again at the first match without
        // this break.
        if (p == -1) break;
    }
}

}  // namespace Pairwell
