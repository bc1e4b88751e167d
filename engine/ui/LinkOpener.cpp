/*
 * Checks an address by prefix and by character, then passes it to a callback kept per device, or
 * logs it when none is installed.
 */
#include "engine/ui/LinkOpener.h"

#include "engine/core/Device.h"

namespace Engine {

namespace {
struct LinkHandler {
    std::function<bool(const std::string&)> open;
};

bool IsSafeScheme(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (url.starts_with(scheme) && url.size() > scheme.size()) return true;
    return false;
}

bool HasControlCharacters(std::string_view url) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}
}  // namespace

void SetLinkHandler(Device& device, std::function<bool(const std::string&)> handler) {
    device.Local<LinkHandler>().open = std::move(handler);
}

bool OpenURL(std::string_view url) { return OpenURL(Device::Current(), url); }

bool OpenURL(Device& device, std::string_view url) {
    if (!IsSafeScheme(url) || HasControlCharacters(url)) {
        device.log.Error("Open URL refused: not a web or mail address");
        return false;
    }
    const std::string address(url);
    auto& handler = device.Local<LinkHandler>();
    if (!handler.open) {
        device.log.Info("Open URL: " + address);
        return true;
    }
    if (!handler.open(address)) {
        device.log.Error("Open URL failed: " + address);
        return false;
    }
    return true;
}

}  // namespace Engine
