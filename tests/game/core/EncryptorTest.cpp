#include <gtest/gtest.h>

#include "engine/core/Cipher.h"
#include "engine/core/Device.h"
#include "engine/core/Platform.h"
#include "game/core/Encryptor.h"

using namespace Ruckmoor;

namespace {

struct EncryptorFixture : ::testing::Test {
    Engine::Device device{Engine::DeviceConfig{.stderrLevel = std::nullopt}};
    Engine::Device::Scope scope{device};
    Encryptor& Make(bool encrypt, std::string secret = "k3yK3y!!") {
        device.BeginConstruction();
        auto& obj = device.CreateObject("Encryptor");
        auto& e = obj.AddComponent<Encryptor>();
        e.encrypt = encrypt;
        e.secret = std::move(secret);
        device.EndConstruction();
        return e;
    }
};

TEST_F(EncryptorFixture, WithoutAnEncryptorBothCallsFail) {
    EXPECT_THROW(Encryptor::Encrypt("0"), EncryptorError);
    EXPECT_THROW(Encryptor::Decrypt("0"), EncryptorError);
}

TEST_F(EncryptorFixture, SwitchedOffItIsTheIdentity) {
    Make(false);
    EXPECT_EQ(Encryptor::Encrypt("0"), "0");
    EXPECT_EQ(Encryptor::Decrypt("0"), "0");
}

TEST_F(EncryptorFixture, RoundTripOnTheSameDevice) {
    Make(true);
    device.settings.Set("deviceId", "device-A");
    for (const std::string x : {"0", "12", "", "naïve text"}) {
        SCOPED_TRACE(x);
        const std::string stored = Encryptor::Encrypt(x);
        EXPECT_NE(stored, x);
        EXPECT_EQ(Encryptor::Decrypt(stored), x);
    }
}

TEST_F(EncryptorFixture, AValueFromAnotherDeviceKeepsThatDevicesIdentifier) {
    Make(true);
    device.settings.Set("deviceId", "device-A");
    const std::string stored = Encryptor::Encrypt("0");
    device.settings.Set("deviceId", "device-B");
    EXPECT_EQ(Encryptor::Decrypt(stored), "0device-A");
}

TEST_F(EncryptorFixture, BadKeysAndBadTextsFail) {
    Make(true, "short");
    EXPECT_THROW(Encryptor::Encrypt("0"), EncryptorError);
    Make(true);  // the newest encryptor is the instance
    EXPECT_THROW(Encryptor::Decrypt("not base64!"), EncryptorError);
    EXPECT_THROW(Encryptor::Decrypt(Engine::Base64Encode({1, 2, 3, 4, 5, 6, 7, 8})), EncryptorError);  // padding
}

TEST(CipherTest, DesKnownAnswerAndBase64) {
    const std::string key = "\x13\x34\x57\x79\x9B\xBC\xDF\xF1";
    const Engine::Bytes plain = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const Engine::Bytes cipher = Engine::DesEcbEncrypt(plain, key);
    ASSERT_EQ(cipher.size(), 16u);  // a whole block of padding follows a full block
    const Engine::Bytes firstBlock(cipher.begin(), cipher.begin() + 8);
    EXPECT_EQ(firstBlock, (Engine::Bytes{0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05}));
    EXPECT_EQ(Engine::DesEcbDecrypt(cipher, key), plain);
    EXPECT_EQ(Engine::Base64Encode({'M', 'a', 'n', 'y'}), "TWFueQ==");
    EXPECT_EQ(Engine::Base64Decode("TWFueQ=="), (Engine::Bytes{'M', 'a', 'n', 'y'}));
    EXPECT_THROW(Engine::Base64Decode("TWF=eQ=="), Engine::CipherError);
}

}  // namespace
