#pragma once
// Opens a web address with the system's handler. Only http, https and mailto addresses are
// passed on; anything else is refused and logged. Without a window (headless) the address is
// logged instead of opened.
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Device;

/// True when the address was handed to the system (or logged, headless).
bool OpenURL(std::string_view url);
bool OpenURL(Device& device, std::string_view url);

/// The window installs the system handler; it returns false when the system refused.
void SetLinkHandler(Device& device, std::function<bool(const std::string& url)> handler);

}  // namespace Engine
