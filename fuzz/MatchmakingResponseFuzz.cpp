// What the matchmaking server sends a client: response lines for every command, and the match
// data texts inside them. The first byte picks the reader, the rest is the text.
#include <string>

#include "matchmaking/Match.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/Matchmaker.h"
#include "matchmaking/Message.h"
#include "matchmaking/NumberFormat.h"

namespace {

void ReadEveryValue(const Pairwell::MatchDataTablePtr& table) {
    if (!table) return;
    for (const auto& [key, value] : *table) {
        if (!value) continue;
        try {
            (void)value->intValue(), (void)value->longValue(), (void)value->doubleValue(), (void)value->floatValue();
        } catch (const std::exception&) {
        }
        (void)value->stringValue();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // both separators a device's locale may use
    Pairwell::NumberFormat::Use(data[0] & 0x80 ? Pairwell::NumberFormat{",", "-", "."} : Pairwell::NumberFormat{".", "-", ","});
    try {
        switch (data[0] % 4) {
            case 0: {
                std::vector<Pairwell::MatchPtr> matches;
                Pairwell::Matchmaker::ReadMatchList(text, matches);
                for (const auto& m : matches) ReadEveryValue(m->matchData);
                break;
            }
            case 1: {
                int end = 0;
                ReadEveryValue(Pairwell::MatchData::DeserializeDictionary(text, 0, end));
                break;
            }
            case 2: {
                int end = 0;
                std::string key;
                Pairwell::MatchData entry(text, 0, end, key);
                (void)entry.Serialize(key);
                break;
            }
            case 3: {
                int end = 0;
                (void)Pairwell::Message::ParseQuoted(text, 0, end);
                break;
            }
        }
    } catch (const std::exception&) {
        // every reader reports a malformed text by throwing; the matchmaker logs it
    }
    return 0;
}
