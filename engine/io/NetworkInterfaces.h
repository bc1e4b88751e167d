#pragma once
// The machine's network interfaces and their addresses, as the system lists them.
#include <string>
#include <vector>

namespace Engine {

enum class AddressFamily { IPv4, IPv6 };

struct InterfaceAddress {
    std::string interfaceName;
    AddressFamily family;
    std::string address;  ///< canonical text form, e.g. "192.168.1.20" or "fe80::1"
    bool up;              ///< the interface is up and running
    bool loopback;        ///< a loopback interface, or a loopback address on any interface
    /// IPv4: the interface's directed broadcast address ("192.168.1.255"); empty when it has none
    /// (loopback, point-to-point, IPv6).
    std::string broadcastAddress = {};
};

/// Every unicast address of every interface, in the order the system lists them. Empty (never an
/// exception) when the system cannot list them.
std::vector<InterfaceAddress> ListInterfaceAddresses();

/// The first address of `family` on an interface that is up and not loopback, in system order, or
/// the empty text. A loopback address names no machine to anyone else.
std::string FirstLocalAddress(AddressFamily family);

/// The address other machines can reach this one at: FirstLocalAddress, or the loopback address
/// when there is no other.
std::string FirstReachableAddress(AddressFamily family);

/// The directed broadcast address of every IPv4 interface that is up and not loopback, in system
/// order, each once.
std::vector<std::string> DirectedBroadcastAddresses();

}  // namespace Engine
