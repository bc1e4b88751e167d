#pragma once
// Facts the operating system provides about this device.
#include <string>

namespace Engine {

/// A text that identifies this machine, the same on every call: the setting "deviceId" when set,
/// else the machine id of the system (/etc/machine-id), else the host name.
std::string DeviceUniqueIdentifier();

/// This machine's host name.
std::string HostName();

}  // namespace Engine
