/*
 * Pins the text in which match tables, matches and filters are written, and how the readers take
 * such text apart again. The tests share one fixture, which keeps a device in scope, captures its
 * log and fixes the number format, because real numbers are written with the format in force. A
 * reader leaves in `end` the position where it stopped; text it cannot read makes it raise an
 * exception or leave -1 there. The closing test drives the table reader and the match list reader
 * with random text.
 */
#include <gtest/gtest.h>

#include "ScopedNumberFormat.h"
#include "engine/core/Device.h"
#include "matchmaking/Match.h"
#include "matchmaking/MatchData.h"
#include "matchmaking/MatchFilter.h"
#include "matchmaking/Matchmaker.h"
#include "matchmaking/Message.h"

using namespace Pairwell;

namespace {

struct TextForms : ::testing::Test {
    // Members are built in this order and destroyed in reverse: the scope refers to the device, so
    // it must come after it, and the log is taken from a device that already exists.
    Engine::Device device{Engine::DeviceConfig{.stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    std::shared_ptr<Engine::CaptureSink> log = device.log.Capture();
    ScopedNumberFormat format{ScopedNumberFormat::Dot()};

    static MatchDataTablePtr ExampleTable() {
        auto table = std::make_shared<MatchDataTable>();
        table->Set("name", std::make_shared<MatchData>("Red's \"Game\""));
        table->Set("port", std::make_shared<MatchData>(int32_t{7777}));
        return table;
    }
};

TEST_F(TextForms, WorkedExample) {
    auto table = ExampleTable();
    // An entry is type, key, value. Strings have type 0 and are quoted, with inner quotes escaped
    // by a backslash; integers have type 1 and stand bare.
    EXPECT_EQ(table->Get("name")->Serialize("name"), R"(0,name,"Red's \"Game\"")");
    EXPECT_EQ(table->Get("port")->Serialize("port"), "1,port,7777");
    EXPECT_EQ(Match::Serialize(10, table), R"("",10|0,name,"Red's \"Game\""|1,port,7777)");
    // A filter is an entry with its operation number added at the end; 0 is what a filter gets
    // when no operation is given.
    EXPECT_EQ(MatchFilter("applicationID", "Demo").Serialize(), R"(0,applicationID,"Demo",0)");

    // A response puts the number of entries in front, here 2, which the written form of a table
    // lacks. That is why written text can't be read back without adding a count first.
    const std::string response = R"(2|0,name,"Red's \"Game\""|1,port,7777)";
    int end = 0;
    auto read = MatchData::DeserializeDictionary(response, 0, end);
    EXPECT_EQ(end, static_cast<int>(response.size()));
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->Get("name")->valueType, MatchData::ValueType::STRING);
    EXPECT_EQ(read->Get("name")->stringValue(), "Red's \"Game\"");
    EXPECT_EQ(read->Get("port")->intValue(), 7777);
    EXPECT_EQ(read->begin()->first, "name");  // order of the response is kept
}

TEST_F(TextForms, EmptyAndAbsentTables) {
    EXPECT_EQ(MatchData::SerializeDictionary(nullptr), "");
    EXPECT_EQ(MatchData::SerializeDictionary(std::make_shared<MatchDataTable>()), "");
    // Without entries the bar goes too, so the text ends right after the number.
    EXPECT_EQ(Match::Serialize(4, nullptr), "\"\",4");
    // The argument 4 is what gets written; the match's own id 5 does not appear.
    EXPECT_EQ(Match(5, std::make_shared<MatchDataTable>()).Serialize(4), "\"\",4");
    EXPECT_EQ(MatchFilter::Serialize(nullptr), "");
    std::vector<MatchFilter> none;
    EXPECT_EQ(MatchFilter::Serialize(&none), "");
}

TEST_F(TextForms, AbsentTextIsWrittenEmptyAndStaysSo) {
    MatchData data(std::optional<std::string>{});
    // Serialize changes the record: the absent text becomes an empty string, so hasValue() answers
    // differently before and after the call.
    EXPECT_FALSE(data.hasValue());
    EXPECT_EQ(data.Serialize("k"), "0,k,\"\"");
    EXPECT_TRUE(data.hasValue());
}

TEST_F(TextForms, FiltersOfEveryType) {
    std::vector<MatchFilter> filters{
        MatchFilter("mode", "T|D,M", MatchFilter::OperationType::LIKE),
        MatchFilter("players", int64_t{3}, MatchFilter::OperationType::LESS),
        MatchFilter("ratio", 0.5, MatchFilter::OperationType::GREATER),
    };
    // The last numbers 2, 4 and 5 are LIKE, LESS and GREATER. The bar and comma inside the quoted
    // text are not escaped, so a reader has to respect the quotes before it splits at bars.
    EXPECT_EQ(MatchFilter::Serialize(&filters), R"(0,mode,"T|D,M",2|1,players,3,4|2,ratio,0.5,5)");
}

TEST_F(TextForms, UnsignedValuesRoundTripThroughTheirSignedText) {
    // The record holds signed text: 4294967295 has the same 32 bits as -1, and uintValue turns -1
    // back into it.
    MatchData u32(uint32_t{4294967295u});
    EXPECT_EQ(u32.stringValue(), "-1");
    EXPECT_EQ(u32.uintValue(), 4294967295u);
    EXPECT_EQ(u32.intValue(), -1);
    MatchData u64(uint64_t{18446744073709551615ull});
    EXPECT_EQ(u64.stringValue(), "-1");
    EXPECT_EQ(u64.ulongValue(), 18446744073709551615ull);
    EXPECT_EQ(MatchData(uint32_t{2147483648u}).stringValue(), "-2147483648");
    // 4294967297 is 2^32 + 1, and intValue keeps the low 32 bits, which leaves 1. Text beyond 64
    // bits raises OverflowError instead, as GettersCheckTheType shows for longValue.
    EXPECT_EQ(MatchData("4294967297", MatchData::ValueType::INT).intValue(), 1);
    EXPECT_EQ(MatchData(int64_t{-5}).longValue(), -5);
}

TEST_F(TextForms, GettersCheckTheType) {
    struct Case { const char* name; std::function<void()> get; const char* message; };
    MatchData text("x"), number(int32_t{1}), real(0.5);
    const Case cases[] = {
        {"int", [&] { (void)text.intValue(); }, "Attempting to get intValue from non-int NATMatchData"},
        {"uint", [&] { (void)real.uintValue(); }, "Attempting to get unsigned intValue from non-int NATMatchData"},
        {"long", [&] { (void)text.longValue(); }, "Attempting to get longValue from non-int NATMatchData"},
        {"ulong", [&] { (void)real.ulongValue(); }, "Attempting to get unsigned longValue from non-int NATMatchData"},
        {"float", [&] { (void)number.floatValue(); }, "Attempting to get floatValue from non-float NATMatchData"},
        {"double", [&] { (void)text.doubleValue(); }, "Attempting to get doubleValue from non-float NATMatchData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.get();
            // ADD_FAILURE records the missing exception without leaving the loop, so the remaining
            // getters are still tried. An exception of another type is not caught here and ends
            // the test as a failure.
            ADD_FAILURE() << "no error";
        } catch (const TypeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // stringValue makes no type check: it gives the text of a number too.
    EXPECT_EQ(number.stringValue(), "1");
    EXPECT_EQ(real.ToString(), "0.5");
    EXPECT_THROW((void)MatchData("12x", MatchData::ValueType::INT).intValue(), FormatError);
    EXPECT_THROW((void)MatchData("99999999999999999999", MatchData::ValueType::INT).longValue(), OverflowError);
}

TEST_F(TextForms, AbsentRecordsConvertToZeroAndEmpty) {
    MatchDataPtr none;
    EXPECT_EQ(MatchData::ValueOf<int32_t>(none), 0);
    EXPECT_EQ(MatchData::ValueOf<double>(none), 0.0);
    EXPECT_EQ(MatchData::ValueOf<std::string>(none), "");
    EXPECT_EQ(MatchData::ValueOf<uint64_t>(std::make_shared<MatchData>(uint64_t{7})), 7u);
}

TEST_F(TextForms, QuotesSurviveButATrailingBackslashDoesNot) {
    // The text holds a real backslash followed by n. It comes back unchanged because a backslash
    // counts as an escape just before a quote.
    MatchData quoted("say \"hi\" | ok, \\n");
    const std::string entry = quoted.Serialize("q");
    int end = 0;
    std::string key;
    MatchData back(entry, 0, end, key);
    EXPECT_EQ(key, "q");
    EXPECT_EQ(back.stringValue(), "say \"hi\" | ok, \\n");
    EXPECT_EQ(end, static_cast<int>(entry.size()));

    // The closing quote of a value ending in a backslash reads as escaped.
    const std::string alone = "1|" + MatchData("C:\\").Serialize("path");
    EXPECT_EQ(alone, "1|0,path,\"C:\\\"");
    EXPECT_THROW(MatchData::DeserializeDictionary(alone, 0, end), ParseError);
    EXPECT_TRUE(log->ContainsPrefix(Engine::LogLevel::Error,
        "Pairwell: Failed parsing match data string. Found open quote with no closing quote: 1|0,path"));

    // With a later quote the reading runs on and swallows the next entry.
    const std::string rest = MatchData("C:\\").Serialize("path") + "|" + MatchData("x").Serialize("next");
    // The first value runs past its escaped quote up to the one that opens the next entry's value,
    // which leaves x" unread. A count of 2 asks for another entry there, finds no comma and
    // raises; a count of 1 stops before it.
    EXPECT_THROW(MatchData::DeserializeDictionary("2|" + rest, 0, end), std::out_of_range);
    auto table = MatchData::DeserializeDictionary("1|" + rest, 0, end);
    ASSERT_EQ(table->size(), 1u);
    EXPECT_EQ(table->Get("path")->stringValue(), "C:\"|0,next,");
}

TEST_F(TextForms, ParseQuotedTakesAnyOpeningCharacter) {
    int end = 0;
    // Reading starts at index 1, the apostrophe, which is skipped unchecked. The escaped quote at
    // 5 belongs to the value, the one at 7 closes it, and `end` is the index after that, 8.
    EXPECT_EQ(Message::ParseQuoted("x'ab\\\"c\"rest", 1, end), "ab\"c");
    EXPECT_EQ(end, 8);
    EXPECT_EQ(Message::ParseQuoted("\"open", 0, end), "");
    EXPECT_EQ(end, -1);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error,
        "Pairwell: Failed parsing match data string. Found open quote with no closing quote: \"open"));
    EXPECT_EQ(Message::ParseQuoted("", 0, end), "");
    EXPECT_EQ(end, -1);
}

TEST_F(TextForms, ResponseTableEdgeCases) {
    struct Case { const char* name; const char* text; int start; size_t entries; int end; };
    // `end` counts from the beginning of the text, not from `start`: in "xx2|1,a,1|1,b,2|rest" the
    // entries end at 15, on the bar before "rest". An unquoted value runs to the next bar, commas
    // included, which is how a,b,c stays one value. With a count of zero `end` stays on the bar
    // after the count.
    const Case cases[] = {
        {"count larger than the entries", "5|1,a,1|1,b,2", 0, 2, 13},
        {"same key twice keeps the later", "2|1,a,1|1,a,2", 0, 1, 13},
        {"no bar at all", "3", 0, 0, -1},
        {"count zero", "0|1,a,1", 0, 0, 1},
        {"starting mid text", "xx2|1,a,1|1,b,2|rest", 2, 2, 15},
        {"unknown type 7 reads like a number", "1|7,odd,a,b,c|1,z,1", 0, 1, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int end = 0;
        auto table = MatchData::DeserializeDictionary(c.text, c.start, end);
        EXPECT_EQ(table->size(), c.entries);
        EXPECT_EQ(end, c.end);
    }
    int end = 0;
    auto same = MatchData::DeserializeDictionary("2|1,a,1|1,a,2", 0, end);
    EXPECT_EQ(same->Get("a")->intValue(), 2);
    auto odd = MatchData::DeserializeDictionary("1|7,odd,a,b,c", 0, end);
    // The type number is kept as read, so code that switches on valueType can meet a value with no
    // named case.
    EXPECT_EQ(static_cast<int>(odd->Get("odd")->valueType), 7);
    EXPECT_EQ(odd->Get("odd")->stringValue(), "a,b,c");
}

TEST_F(TextForms, MalformedEntriesRaise) {
    int end = 0;
    EXPECT_THROW(MatchData::DeserializeDictionary("x|1,a,1", 0, end), FormatError);
    EXPECT_THROW(MatchData::DeserializeDictionary("1|1a1", 0, end), std::out_of_range);
    EXPECT_THROW(MatchData::DeserializeDictionary("1|q,a,1", 0, end), FormatError);
    // A count with nothing behind its bar raises, whereas "5|1,a,1|1,b,2" above is accepted, since
    // there the text ends together with a complete entry.
    EXPECT_THROW(MatchData::DeserializeDictionary("2|", 0, end), std::out_of_range);
}

TEST_F(TextForms, CommaLocaleWritesAndReadsItsOwnNumbers) {
    ScopedNumberFormat comma{ScopedNumberFormat::Comma()};
    auto table = std::make_shared<MatchDataTable>();
    table->Set("half", std::make_shared<MatchData>(0.5f));
    table->Set("big", std::make_shared<MatchData>(1234.25));
    table->Set("neg", std::make_shared<MatchData>(int32_t{-3}));
    const std::string request = MatchData::SerializeDictionary(table);
    // The decimal comma looks just like the separator. Reading still works because only the first
    // two commas of an entry divide it, so 2,half,0,5 gives the value 0,5. It needs the same
    // number format on both sides.
    EXPECT_EQ(request, "2,half,0,5|2,big,1234,25|1,neg,-3");
    int end = 0;
    auto back = MatchData::DeserializeDictionary("3|" + request, 0, end);
    EXPECT_FLOAT_EQ(back->Get("half")->floatValue(), 0.5f);
    EXPECT_DOUBLE_EQ(back->Get("big")->doubleValue(), 1234.25);
    EXPECT_EQ(back->Get("neg")->intValue(), -3);
    EXPECT_EQ(MatchFilter("r", 0.25).Serialize(), "2,r,0,25,0");
}

TEST_F(TextForms, MatchEqualityIsById) {
    MatchPtr a = std::make_shared<Match>(3), b = std::make_shared<Match>(3), c = std::make_shared<Match>(4);
    EXPECT_TRUE(SameMatch(a, b));
    EXPECT_FALSE(SameMatch(a, c));
    EXPECT_TRUE(SameMatch(nullptr, nullptr));
    EXPECT_FALSE(SameMatch(a, nullptr));
    // Equal matches must have equal hashes, or unordered containers would take them for different
    // keys.
    EXPECT_EQ(std::hash<Match>()(*a), std::hash<Match>()(*b));
    EXPECT_EQ(Match().id, -1);
    EXPECT_EQ(Match().clientID, 0);
}

}  // namespace

namespace {

// Response texts assembled from the forms' own pieces: reading may fail, but only with an error.
TEST_F(TextForms, RandomResponsesFailOnlyWithErrors) {
    // The pieces are the marks and numbers of the text forms, with an empty one and a number too
    // large for a signed 32-bit integer.
    const char* pieces[] = {"0", "1", "2", "7", "|", ",", "\"", "\\\"", "\\", "-", "k", "", "3000000000"};
    Engine::Random random(11);
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const int length = random.Range(0, 20);
        // The upper bound has to be exclusive, as std::size is one past the last index.
        for (int k = 0; k < length; ++k) text += pieces[random.Range(0, static_cast<int>(std::size(pieces)))];
        int end = 0;
        try {
            MatchData::DeserializeDictionary(text, 0, end);
        } catch (const std::exception&) {
        }
        std::vector<MatchPtr> matches;
        // A separate try block, so that an exception from the table reader does not keep the list
        // reader from seeing the same text.
        try {
            Matchmaker::ReadMatchList(text, matches);
        } catch (const std::exception&) {
        }
    }
    SUCCEED();  // anything but a std::exception, or a memory fault under the sanitizers, fails it
}

}  // namespace
