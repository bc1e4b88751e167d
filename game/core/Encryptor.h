#pragma once
// Turns the stored character choice into a device-bound text: the value with this device's
// identifier appended, DES-ECB encrypted with PKCS#7 padding, in Base64. A value written on one
// device therefore decrypts to a number only on that device.
#include <stdexcept>
#include <string>

#include "engine/core/Component.h"

namespace Ruckmoor {

class EncryptorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Encryptor : public Engine::Component {
public:
    /// Settings key of the cipher key; its default is the shipped key. Never logged.
    static constexpr const char* kSecretSetting = "encryptorSecret";
    static constexpr const char* kDefaultSecret = "rK7m0oR2";

    bool encrypt = false;  ///< false: Encrypt and Decrypt return their input unchanged
    std::string secret;    ///< 8 characters whose UTF-8 form is exactly 8 bytes

    /// The encryptor most recently created on this device, or null.
    static Encryptor* GetInstance();
    /// Throw EncryptorError without an encryptor, with a key that is not 8 bytes, or (Decrypt) on
    /// a text that is not Base64 or whose padding is wrong.
    static std::string Encrypt(const std::string& value);
    static std::string Decrypt(const std::string& value);

    void Awake() override;

    /// Registers the scene-file loader "Encryptor" ({"encrypt": bool}; the key comes from settings).
    static void RegisterComponent();
};

}  // namespace Ruckmoor
