/*
 * Asks the system for names of this machine, falling from the most specific source to the host
 * name.
 */
#include "engine/core/Platform.h"

#include <fstream>

#include <unistd.h>

#include "engine/core/DecimalText.h"
#include "engine/core/Device.h"

namespace Engine {

std::string HostName() {
    // The last byte is kept out of the call, so even a truncated name stays terminated.
    char buffer[256] = {};
    if (gethostname(buffer, sizeof(buffer) - 1) != 0) return "localhost";
    return buffer;
}

std::string DeviceUniqueIdentifier() {
    if (Device* device = Device::TryCurrent()) {
        const std::string configured = device->settings.GetString("deviceId");
        if (!configured.empty()) return configured;
    }
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        // A blank first line counts as no id, and the next file is tried.
        if (in && std::getline(in, id) && !TrimSpace(id).empty()) return std::string(TrimSpace(id));
    }
    return HostName();
}

}  // namespace Engine
