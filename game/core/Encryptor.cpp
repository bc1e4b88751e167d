/*
 * Encrypts and decrypts texts with a flag and key held per device. Awake publishes a component's
 * settings in the device's slot, and the static Encrypt and Decrypt fetch them through Require, so
 * one encryptor must have woken on the device before either is called. Cipher errors leave both as
 * EncryptorError.
 */
#include "game/core/Encryptor.h"

#include "engine/core/Cipher.h"
#include "engine/core/Device.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Utf8.h"

namespace Ruckmoor {

namespace {
// The settings outlive the menu scene's object: the match scene still encrypts with them.
struct EncryptorSlot {
    Engine::Handle<Encryptor> instance;
    bool created = false;
    bool encrypt = false;
    std::string secret;
};

struct CipherSettings {
    bool encrypt;
    std::string secret;
};

CipherSettings Require() {
    auto& slot = Engine::Device::Current().Local<EncryptorSlot>();
    // A living component is read directly, so changes to its fields after Awake count. Once it is
    // gone, the values copied at Awake apply.
    if (Encryptor* e = slot.instance.Get()) return {e->encrypt, e->secret};
    if (!slot.created) throw EncryptorError("no Encryptor has been created");
    return {slot.encrypt, slot.secret};
}

}  // namespace

Encryptor* Encryptor::GetInstance() { return Engine::Device::Current().Local<EncryptorSlot>().instance.Get(); }

void Encryptor::Awake() {
    // A key already set on the component wins over the settings. This runs before the slot is
    // filled, so the copy holds the final key.
    if (secret.empty()) secret = device().settings.GetString(kSecretSetting, kDefaultSecret);
    auto& slot = device().Local<EncryptorSlot>();
    slot.instance = this;
    slot.created = true;
    slot.encrypt = encrypt;
    slot.secret = secret;
}

std::string Encryptor::Encrypt(const std::string& value) {
    const CipherSettings e = Require();
    if (!e.encrypt) return value;
    const std::string plain = value + Engine::DeviceUniqueIdentifier();
    try {
        const Engine::Bytes cipher = Engine::DesEcbEncrypt(Engine::Bytes(plain.begin(), plain.end()), e.secret);
        return Engine::Base64Encode(cipher);
    } catch (const Engine::CipherError& err) {
        throw EncryptorError(std::string("Encrypt failed: ") + err.what());
    }
}

std::string Encryptor::Decrypt(const std::string& value) {
    const CipherSettings e = Require();
    if (!e.encrypt) return value;
    std::string text;
    try {
        const Engine::Bytes plain = Engine::DesEcbDecrypt(Engine::Base64Decode(value), e.secret);
        // Decrypted bytes need not be valid UTF-8, so they are repaired before being handled as
        // text.
        text = Engine::RepairUtf8(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
    } catch (const Engine::CipherError& err) {
        throw EncryptorError(std::string("Decrypt failed: ") + err.what());
    }
    const std::string id = Engine::DeviceUniqueIdentifier();
    // An empty identifier would match at every position without moving forward, and the loop below
    // would not end.
    if (id.empty()) return text;
    // one left-to-right pass, like a plain text replace: joins left behind are not searched again
    std::string out;
    size_t from = 0;
    // With identifier "ab", "7ab" becomes "7", while "aabb" becomes "ab": the joined rest stays.
    // Text holding another device's identifier finds no match and comes back whole.
    for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, from)) {
        out.append(text, from, at - from);
        from = at + id.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

void Encryptor::RegisterComponent() {
    Engine::ComponentFactory::Register("Encryptor", [](Engine::SceneObject& obj, const nlohmann::json& j,
                                                       Engine::SceneLoadContext&) {
        obj.AddComponent<Encryptor>().encrypt = Engine::ReadBool(j, "encrypt", false);
    });
}

}  // namespace Ruckmoor
