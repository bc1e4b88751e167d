/*
 * Turns the system's interface list into plain records and answers the other questions by
 * filtering them. ListInterfaceAddresses does the system call and the conversion; the functions
 * after it call it anew each time, so their answers follow changes of the network but cost a full
 * listing. A listing that fails looks to them like a machine without addresses.
 */
#include "engine/io/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace Engine {

std::vector<InterfaceAddress> ListInterfaceAddresses() {
    std::vector<InterfaceAddress> out;
    ifaddrs* list = nullptr;
    // Nothing was allocated on failure, so there is no list to free.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface without an address is listed with a null pointer here.
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr);
        if (!inet_ntop(family, raw, text, sizeof(text))) continue;
        const unsigned flags = it->ifa_flags;
        // a loopback address on an ordinary interface still reaches only this machine
        const bool loopbackAddress =
            family == AF_INET ? (ntohl(static_cast<const in_addr*>(raw)->s_addr) >> 24) == 127
                              : IN6_IS_ADDR_LOOPBACK(static_cast<const in6_addr*>(raw));
        std::string broadcast;
        // The flag must be tested first: on Linux the broadcast field shares its storage with the
        // peer address of a point-to-point link.
        if (family == AF_INET && (flags & IFF_BROADCAST) && it->ifa_broadaddr) {
            char btext[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_broadaddr)->sin_addr, btext, sizeof(btext)))
                broadcast = btext;
        }
        out.push_back({it->ifa_name ? it->ifa_name : "", family == AF_INET ? AddressFamily::IPv4 : AddressFamily::IPv6,
                       text, (flags & IFF_UP) && (flags & IFF_RUNNING), (flags & IFF_LOOPBACK) != 0 || loopbackAddress,
                       std::move(broadcast)});
    }
    // The records hold copies of the texts, so the system's list can go.
    freeifaddrs(list);
    return out;
}

std::string FirstLocalAddress(AddressFamily family) {
    for (const auto& a : ListInterfaceAddresses())
        if (a.up && !a.loopback && a.family == family) return a.address;
    return {};
}

std::string FirstReachableAddress(AddressFamily family) {
    std::string address = FirstLocalAddress(family);
    // The fallback is an address of the requested family, so the result is never empty.
    if (address.empty()) address = family == AddressFamily::IPv4 ? "127.0.0.1" : "::1";
    return address;
}

std::vector<std::string> DirectedBroadcastAddresses() {
    std::vector<std::string> out;
    for (const auto& a : ListInterfaceAddresses()) {
        if (!a.up || a.loopback || a.family != AddressFamily::IPv4 || a.broadcastAddress.empty()) continue;
        // Two interfaces on one subnet share a broadcast address; listing it twice would make a
        // caller send the same datagram there twice.
        if (std::find(out.begin(), out.end(), a.broadcastAddress) == out.end()) out.push_back(a.broadcastAddress);
    }
    return out;
}

}  // namespace Engine
