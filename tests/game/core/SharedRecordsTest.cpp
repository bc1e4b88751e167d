/*
 * Pins the exact encodings of small game records: a fixed-size binary entry, mode names, stored
 * booleans and an XML join document. The record tests encode a known value, compare it with
 * literal bytes or text, and decode it again, so a matching change in encoder and decoder still
 * fails. Other cases feed hand-written input to the decoders and check what is tolerated and what
 * is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/CollectibleState.h"
#include "game/core/Enums.h"
#include "game/core/JoinMessage.h"
#include "game/core/PrefsKeys.h"

using namespace Ruckmoor;

namespace {

// Copies the characters without a terminator, so the decoder sees only the document's own bytes;
// an empty text gives an empty vector.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(CollectibleStateTest, WireFormIsTwentyEightLittleEndianBytes) {
    CollectibleState s{0x0102030405060708ull, 0x1122334455667788ull, {1.0f, -2.0f, 0.5f}};
    const Engine::Bytes bytes = Engine::WireEncode(s);
    const Engine::Bytes expected = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // objId
                                    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // targetId
                                    0x00, 0x00, 0x80, 0x3F,                          // 1.0f
                                    0x00, 0x00, 0x00, 0xC0,                          // -2.0f
                                    0x00, 0x00, 0x00, 0x3F};                         // 0.5f
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(bytes.size(), CollectibleState::kWireSize);
    CollectibleState back;
    Engine::WireReader r(bytes);
    EXPECT_TRUE(Engine::WireRead(r, back) && r.atEnd());
    EXPECT_EQ(back, s);

    // The shortened span ends inside the last float, so the read has to return false instead of
    // running past the end.
    Engine::WireReader cut(std::span<const uint8_t>(bytes).first(CollectibleState::kWireSize - 1));
    EXPECT_FALSE(Engine::WireRead(cut, back)) << "27 bytes are no entry";
}

TEST(CollectibleStateTest, EqualityIsExactToTheLastFloatStep) {
    CollectibleState a{7, 0, {3.0f, 0.0f, -4.0f}};
    CollectibleState b = a;
    EXPECT_EQ(a, b);
    // The neighbouring float of -4 towards zero differs only in the last bit, so a comparison with
    // a tolerance would still call the two equal and fail here.
    b.pos.z = std::nextafter(a.pos.z, 0.0f);
    EXPECT_FALSE(a == b);
    b = a;
    b.targetId = 1;
    EXPECT_FALSE(a == b);
}

TEST(EnumsTest, GameModeNamesAndUnknownNumbers) {
    EXPECT_EQ(GameModeName(0), "TDM");
    EXPECT_EQ(GameModeName(1), "CTF");
    // A number without a name comes back as its decimal text, sign included, so an unknown mode
    // still gives something readable.
    EXPECT_EQ(GameModeName(7), "7");
    EXPECT_EQ(GameModeName(-3), "-3");
}

TEST(PrefsKeysTest, StoredBooleansIgnoreLetterCase) {
    struct Case {
        const char* text;
        bool want;
    };
    // Blanks around the word are ignored as well, while empty or unknown text such as "yes" counts
    // as false and is no error.
    for (const Case& c : {Case{"True", true}, Case{"true", true}, Case{"TRUE", true}, Case{"False", false},
                          Case{"", false}, Case{"yes", false}, Case{" true ", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseStoredBool(c.text), c.want);
    }
}

TEST(JoinMessageTest, EncodingIsTheExactDocument) {
    const auto bytes = EncodeJoinMessage({3, "Red <&> \"One\""});
    const std::string text(bytes.begin(), bytes.end());
    // The text starts with the three bytes of the UTF-8 byte order mark and ends without a
    // newline. Quotes stay as they are, since element text only needs <, & and > escaped here.
    EXPECT_EQ(text,
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<JoinMessage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "  <templateId>3</templateId>\n"
              "  <playerName>Red &lt;&amp;&gt; \"One\"</playerName>\n"
              "</JoinMessage>");
    const JoinMessage back = DecodeJoinMessage(bytes);
    EXPECT_EQ(back.templateId, 3);
    EXPECT_EQ(back.playerName, "Red <&> \"One\"");
}

TEST(JoinMessageTest, ReaderAcceptsEveryWellFormedVariantOfTheShape) {
    // No declaration or byte order mark, an unknown element with a child, the fields in reverse
    // order and blanks around the number: none of these may stop the reader.
    const JoinMessage m = DecodeJoinMessage(Bytes(
        "<JoinMessage xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"x\">"
        "<extra><deep/></extra>   <playerName>Ada</playerName>\n\n<templateId> -2 </templateId></JoinMessage>"));
    EXPECT_EQ(m.templateId, -2);
    EXPECT_EQ(m.playerName, "Ada");
    EXPECT_EQ(DecodeJoinMessage(Bytes("<JoinMessage><templateId>1</templateId></JoinMessage>")).playerName, "");
}

TEST(JoinMessageTest, MalformedDocumentsAreRefused) {
    // 40000 is a proper number and still refused, so the id has an upper limit below it. The last
    // document declares an external entity and must throw rather than yield a name.
    for (const char* doc : {"", "<JoinMessage>", "<Other><templateId>1</templateId></Other>",
                            "<JoinMessage><templateId>40000</templateId></JoinMessage>",
                            "<JoinMessage><templateId>one</templateId></JoinMessage>",
                            "<!DOCTYPE j [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><JoinMessage>"
                            "<playerName>&x;</playerName></JoinMessage>"}) {
        SCOPED_TRACE(doc);
        EXPECT_THROW(DecodeJoinMessage(Bytes(doc)), JoinMessageError);
    }
}

}  // namespace
