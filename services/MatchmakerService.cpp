/*
 * Runs matchmaking requests on an in-memory map of matches, with the connection id deciding who
 * may change what. HandleLine splits a line at its first two bars, picks a handler by command
 * number and puts the transaction id before the handler's result. Handlers report malformed input
 * by throwing, while an unknown match simply gives an empty payload. created_ counts the matches
 * of each connection and must change together with matches_. Nothing here takes a lock, so calls
 * must not overlap.
 */
#include "services/MatchmakerService.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "matchmaking/Command.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/Message.h"
#include "matchmaking/NumberFormat.h"
#include "services/FilterRule.h"

namespace Services {

namespace {

const Pairwell::NumberFormat kPlain;

// Without c the whole text comes back, since find then gives npos: both "12|x" and "12" yield
// "12". After throws in that case instead.
std::string_view Before(std::string_view text, char c) { return text.substr(0, text.find(c)); }

std::string_view After(std::string_view text, char c) {
    const size_t at = text.find(c);
    if (at == std::string_view::npos) throw std::invalid_argument(std::string("missing '") + c + "'");
    return text.substr(at + 1);
}

// For the log only: control characters become '?' so that a request cannot break up a log line,
// and text past 200 bytes is cut.
std::string Printable(std::string_view line) {
    std::string out(line.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return line.size() > 200 ? out + "..." : out;
}

}  // namespace

std::optional<std::string> MatchmakerService::HandleLine(ConnectionId connection, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return std::nullopt;  // keep-alive
    const size_t first = line.find('|');
    // With no first bar, npos is carried over, so the one test below covers both a missing first
    // and a missing second bar.
    const size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
    if (second == std::string_view::npos) {
        Engine::LogWarning("Matchmaker: request without a transaction id: " + Printable(line));
        return std::nullopt;
    }
    const std::string_view id = line.substr(first + 1, second - first - 1);
    const std::string_view payload = line.substr(second + 1);
    std::string answer;
    try {
        using Pairwell::Command;
        // The cast takes any number; one without a case ends in default and is treated as
        // malformed.
        switch (static_cast<Command>(kPlain.ParseInt32(line.substr(0, first)))) {
            case Command::GET_MATCH: answer = GetMatch(payload); break;
            case Command::GET_MATCH_LIST: answer = GetMatchList(payload); break;
            case Command::CREATE_MATCH: answer = CreateMatch(connection, payload); break;
            case Command::DESTROY_MATCH: answer = DestroyMatch(connection, payload); break;
            case Command::JOIN_MATCH: answer = JoinMatch(connection, payload); break;
            case Command::LEAVE_MATCH: answer = LeaveMatch(connection, payload); break;
            case Command::SET_MATCH_DATA: answer = SetMatchData(connection, payload); break;
            default: throw std::invalid_argument("unknown command");
        }
    } catch (const std::exception& e) {
        Engine::LogWarning("Matchmaker: malformed request (" + std::string(e.what()) + "): " + Printable(line));
        answer.clear();
    }
    // The command has already run here: a request with an empty id takes effect but gets no
    // answer.
    if (id.empty()) return std::nullopt;
    std::string response;
    response.reserve(id.size() + 1 + answer.size());
    response.append(id).append("|").append(answer);
    return response;
}

// Reads entries separated by '|' from offset start to the end of text. It may throw after storing
// some of them, so callers pass a match that is not yet in matches_.
void MatchmakerService::StoreEntries(StoredMatch& match, std::string_view text, int start) const {
    const int length = static_cast<int>(text.size());
    while (start < length) {
        int end = start;
        std::string key;
        // The constructor reports through end where the value stopped, negative for bad quoting,
        // and fills in key.
        auto data = std::make_shared<Pairwell::MatchData>(text, start, end, key);
        if (end < 0) throw std::invalid_argument("misaligned quotes");
        if (end < length && text[static_cast<size_t>(end)] != '|') throw std::invalid_argument("text after a value");
        if (key.find('|') != std::string::npos) throw std::invalid_argument("'|' in a key");
        // A full table still takes new values for keys it already has; only new keys are passed
        // over.
        if (match.data.Contains(key) || match.data.size() < limits_.maxEntriesPerMatch)
            match.data.Set(std::move(key), std::move(data));
        // Steps over the bar. A bar at the very end of the text makes start equal length, so it
        // adds no empty entry.
        start = end + 1;
    }
}

// Writes the entry count, then a bar and the entries. An empty table is just "0", with no bar.
void MatchmakerService::AppendTable(std::string& out, const Pairwell::MatchDataTable& table) {
    out += std::to_string(table.size());
    if (table.empty()) return;
    out += '|';
    out += Pairwell::MatchData::SerializeDictionary(&table);
}

// The payload is a quoted text, a comma, maxClients and optionally a bar with entries. The quoted
// text is parsed only to find its end; its value is not kept.
std::string MatchmakerService::CreateMatch(ConnectionId connection, std::string_view payload) {
    // Indexing adds a zero count for a connection seen for the first time.
    if (created_[connection] >= limits_.maxMatchesPerConnection)
        throw std::invalid_argument("too many matches on this connection");
    int end = 0;
    Pairwell::Message::ParseQuoted(payload, 0, end);
    if (end < 0 || static_cast<size_t>(end) >= payload.size() || payload[static_cast<size_t>(end)] != ',')
        throw std::invalid_argument("match text without maxClients");
    const std::string_view rest = payload.substr(static_cast<size_t>(end) + 1);
    StoredMatch match;
    match.maxClients = kPlain.ParseInt32(Before(rest, '|'));
    const size_t bar = rest.find('|');
    // Offsets here count from the start of payload. For "a",8|k the closing quote puts end at 3,
    // rest starts at 4 and bar is 1 within it, so entries start at 3 + 1 + 1 + 1 = 6, the k.
    if (bar != std::string_view::npos)
        StoreEntries(match, payload, static_cast<int>(static_cast<size_t>(end) + 1 + bar + 1));
    // Ids are taken only after all parsing has succeeded, so a malformed request stores no match
    // and uses up no id.
    match.id = nextMatchId_++;
    match.creator = connection;
    const int64_t clientID = nextClientId_++;
    // The creator is the first member and takes one of the maxClients places.
    match.members.push_back({clientID, connection});
    // Copied out because match is moved from on the next line.
    const int64_t id = match.id;
    matches_.emplace(id, std::move(match));
    ++created_[connection];
    return std::to_string(id) + "," + std::to_string(clientID);
}

std::string MatchmakerService::DestroyMatch(ConnectionId connection, std::string_view payload) {
    const auto it = matches_.find(kPlain.ParseInt64(payload));
    // The answer is empty whether the match is unknown, belongs to another connection or was
    // destroyed, so the client cannot tell these apart.
    if (it == matches_.end() || it->second.creator != connection) return {};
    --created_[connection];
    matches_.erase(it);
    return {};
}

std::string MatchmakerService::JoinMatch(ConnectionId connection, std::string_view payload) {
    const auto it = matches_.find(kPlain.ParseInt64(payload));
    if (it == matches_.end()) return {};
    StoredMatch& match = it->second;
    // A maxClients of zero or less means no limit. A full match answers like an unknown one, with
    // an empty payload.
    if (match.maxClients > 0 && match.members.size() >= static_cast<size_t>(match.maxClients)) return {};
    const int64_t clientID = nextClientId_++;
    // There is no check for an earlier join: a connection that joins twice holds two places under
    // two client ids.
    match.members.push_back({clientID, connection});
    std::string out = std::to_string(clientID) + ",";
    AppendTable(out, match.data);
    return out;
}

std::string MatchmakerService::LeaveMatch(ConnectionId connection, std::string_view payload) {
    const int64_t clientID = kPlain.ParseInt64(payload);
    // Both the client id and the connection must agree, so nobody can remove another connection's
    // member. The match itself stays, even with no members left.
    for (auto& [id, match] : matches_)
        std::erase_if(match.members, [&](const Member& m) { return m.clientID == clientID && m.connection == connection; });
    return {};
}

std::string MatchmakerService::SetMatchData(ConnectionId connection, std::string_view payload) {
    const auto it = matches_.find(kPlain.ParseInt64(Before(payload, '|')));
    if (it == matches_.end() || it->second.creator != connection) return {};
    // Entries are merged: a key sent again replaces its value, other keys stay.
    StoredMatch copy = it->second;
    const std::string_view entries = After(payload, '|');
    StoreEntries(copy, entries, 0);
    // The stored match is replaced only once every entry has parsed; an exception before this
    // leaves it as it was.
    it->second = std::move(copy);
    return {};
}

std::string MatchmakerService::GetMatch(std::string_view payload) const {
    const auto it = matches_.find(kPlain.ParseInt64(Before(payload, ',')));
    // Anything but exactly "0" after the comma asks for the data. This runs before the lookup
    // result is tested, so a missing comma is malformed even for an unknown match.
    const bool withData = After(payload, ',') != "0";
    if (it == matches_.end()) return {};
    std::string out = std::to_string(it->first) + ",";
    if (withData) AppendTable(out, it->second.data);
    else out += '0';
    return out;
}

// The payload is page, page size and data flag, separated by commas, then optionally a bar and
// filters. Pages count from 0 and cover only matches that pass the filters.
std::string MatchmakerService::GetMatchList(std::string_view payload) const {
    const std::string_view head = Before(payload, '|');
    const size_t c1 = head.find(','), c2 = c1 == std::string_view::npos ? c1 : head.find(',', c1 + 1);
    if (c2 == std::string_view::npos) throw std::invalid_argument("list request without paging");
    const int32_t page = kPlain.ParseInt32(head.substr(0, c1));
    const int32_t perPage = kPlain.ParseInt32(head.substr(c1 + 1, c2 - c1 - 1));
    const bool withData = head.substr(c2 + 1) != "0";
    if (page < 0 || perPage < 0) throw std::invalid_argument("negative paging");
    const size_t bar = payload.find('|');
    const auto filters = bar == std::string_view::npos
                             ? std::vector<FilterRule>{}
                             : FilterRule::ReadList(payload.substr(bar + 1), limits_.maxFiltersPerRequest,
                                                    limits_.maxFilterValueLength);
    const size_t count = static_cast<size_t>(std::min(perPage, limits_.maxResultsPerPage));
    // Page 2 at 20 per page skips 40 matches. Widening before the multiplication matters: 50000
    // times 50000 does not fit in 32 bits.
    size_t skip = static_cast<size_t>(page) * static_cast<size_t>(perPage);
    std::string out;
    size_t listed = 0, work = 0;
    for (const auto& entry : matches_) {
        const auto& [id, match] = entry;
        if (listed == count) break;
        // Tested between matches, so the filters of a single match can carry work past the limit
        // before the loop stops.
        if (work > limits_.maxFilterWorkPerRequest) {
            // one request must not hold the loop that serves everyone else
            Engine::LogWarning("Matchmaker: a match list request reached its work limit; answered with " +
                               std::to_string(listed) + " matches");
            break;
        }
        const auto& data = match.data;  // clang 14 cannot capture a structured binding
        // With no filters every match passes. Filtering comes before skipping because rejected
        // matches must not use up the skip count.
        if (!std::all_of(filters.begin(), filters.end(), [&](const FilterRule& f) { return f.Accepts(data, work); }))
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // The old value of listed is tested, so a bar precedes each match but the first.
        if (listed++) out += '|';
        out += std::to_string(id);
        out += ",\"\"";
        if (withData) {
            out += ',';
            AppendTable(out, match.data);
        }
    }
    return out;
}

void MatchmakerService::Disconnected(ConnectionId connection) {
    // Matches the connection created go with all their members; the loop after it then only has to
    // clear memberships in other connections' matches.
    std::erase_if(matches_, [&](const auto& entry) { return entry.second.creator == connection; });
    for (auto& [id, match] : matches_)
        std::erase_if(match.members, [&](const Member& m) { return m.connection == connection; });
    created_.erase(connection);
}

// The pointer stays valid while other matches come and go, as map nodes do not move, but not after
// this match is erased.
const StoredMatch* MatchmakerService::Find(int64_t id) const {
    const auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : &it->second;
}

}  // namespace Services
