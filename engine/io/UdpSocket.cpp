/*
 * Receives datagrams into a bounded queue and sends others through asio, with all handlers run
 * inside Poll. ArmWait asks asio to report readable data, its handler calls Drain to read what is
 * there, and then it arms the next wait. Reading uses recvmsg directly, because the arrival
 * address comes in control data that asio's receive calls do not give. When the queue is full no
 * wait is armed, and Receive starts it again after emptying the queue. Open must come before
 * sending; it can be called again, since it closes the old socket first.
 */
#include "engine/io/UdpSocket.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <cerrno>
#include <cstring>
#include <deque>

#include "engine/io/NetworkInterfaces.h"

namespace Engine {

namespace {
std::string Dotted(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof(text)) ? text : "";
}

// The system names the interface but gives no address when the datagram's route had none to
// offer; then the interface's own first IPv4 address stands for it.
std::string FirstAddressOfInterface(unsigned index) {
    char name[IF_NAMESIZE] = {};
    if (!if_indextoname(index, name)) return {};
    for (const auto& a : ListInterfaceAddresses())
        if (a.family == AddressFamily::IPv4 && a.interfaceName == name) return a.address;
    return {};
}

// Searches the control data of one datagram for the IP_PKTINFO entry, which Open has switched on.
// The result is empty if the entry is absent or leads to no address.
std::string ArrivalAddress(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
        in_pktinfo info{};
        // Copied out because control data need not be aligned for the structure.
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        // for a broadcast, spec_dst is the interface's address towards the sender
        if (info.ipi_spec_dst.s_addr != htonl(INADDR_ANY)) return Dotted(info.ipi_spec_dst);
        return FirstAddressOfInterface(static_cast<unsigned>(info.ipi_ifindex));
    }
    return {};
}
}  // namespace

struct UdpSocket::Impl {
    asio::io_context io;
    asio::ip::udp::socket socket{io};
    UdpSocketOptions options;
    std::deque<UdpDatagram> received;
    bool waiting = false;  ///< a wait for readable data is armed

    void ArmWait() {
        // At most one wait is armed at a time, and none while the queue is full: readable data
        // would complete each new wait at once although nothing may be read.
        if (waiting || !socket.is_open() || received.size() >= options.queueLimit) return;
        waiting = true;
        socket.async_wait(asio::socket_base::wait_read, [this](std::error_code ec) {
            // Reset before anything else, since the ArmWait below, or one after a new Open, would
            // otherwise return without arming.
            waiting = false;
            if (ec) return;  // closed: the receiving ends with the socket
            Drain();
            ArmWait();
        });
    }

    // Reads what is ready without blocking, at most up to the queue's limit.
    void Drain() {
        // The extra byte reveals a datagram that is longer than the limit by just one byte, which
        // would otherwise look complete.
        std::vector<uint8_t> buffer(options.maxDatagram + 1);
        // Attempts are counted apart from the queue because a failed read adds nothing to it; a
        // socket that keeps reporting errors thus cannot hold the loop forever.
        for (size_t attempts = 0; attempts < options.queueLimit && received.size() < options.queueLimit; ++attempts) {
            sockaddr_in from{};
            iovec part{buffer.data(), buffer.size()};
            // The system writes cmsghdr records here, and a plain char array would not promise
            // their alignment.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(socket.native_handle(), &message, MSG_DONTWAIT);
            if (n < 0) {
                // Nothing more is waiting, which is the usual end of the loop.
                if (errno == EAGAIN || errno == EWOULDBLOCK) return;
                continue;  // a reported error (an ICMP answer to an earlier send) is not the next datagram
            }
            UdpDatagram d;
            d.sender = Dotted(from.sin_addr);
            d.senderPort = ntohs(from.sin_port);
            d.arrivalAddress = ArrivalAddress(message);
            // With a limit of 2048 the buffer holds 2049 bytes. A datagram of 2048 is kept whole;
            // one of 2049 or 3000 gives n = 2049, of which 2048 bytes are kept and marked as
            // truncated.
            const size_t kept = std::min(static_cast<size_t>(n), options.maxDatagram);
            d.truncated = (message.msg_flags & MSG_TRUNC) != 0 || static_cast<size_t>(n) > options.maxDatagram;
            d.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kept));
            received.push_back(std::move(d));
        }
    }
};

UdpSocket::UdpSocket() : impl_(std::make_unique<Impl>()) {}

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Poll() {
    impl_->io.restart();
    impl_->io.poll();
}

void UdpSocket::Open(const UdpSocketOptions& options) {
    // Comes before the new options are stored, and also drops datagrams still queued from the
    // earlier socket.
    Close();
    impl_->options = options;
    // With a limit of 0 the queue would count as full while empty, and no wait would ever be
    // armed.
    if (impl_->options.queueLimit == 0) impl_->options.queueLimit = 1;
    const std::string where = options.bindAddress + ":" + std::to_string(options.port);
    std::error_code ec;
    const auto address = asio::ip::make_address_v4(options.bindAddress, ec);
    // Thrown while the socket is still closed, so there is nothing to undo; the later steps go
    // through `fail`, which closes it first.
    if (ec) throw SocketError("cannot bind a UDP socket to " + where + ": not an IPv4 address", ec);
    auto fail = [&](const char* step) {
        // `ec` is captured by reference, so `fail` reports the error of the step that has just
        // run.
        const std::error_code error = ec;
        std::error_code ignored;
        impl_->socket.close(ignored);
        throw SocketError("cannot open a UDP socket on " + where + " (" + step + "): " + error.message(), error);
    };
    asio::ip::udp::socket& socket = impl_->socket;
    socket.open(asio::ip::udp::v4(), ec);
    if (ec) fail("open");
    socket.set_option(asio::socket_base::broadcast(options.broadcast), ec);
    if (ec) fail("broadcast");
    socket.set_option(asio::ip::multicast::enable_loopback(options.multicastLoopback), ec);
    if (ec) fail("multicast loopback");
    const int on = 1;
    // Set before the bind, so that even the first datagram to arrive carries its packet
    // information.
    if (::setsockopt(socket.native_handle(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) {
        ec = std::error_code(errno, std::system_category());
        fail("packet information");
    }
    // With port 0 the system picks the port here; localPort then reads the real one from the
    // socket.
    socket.bind(asio::ip::udp::endpoint(address, options.port), ec);
    if (ec) fail("bind");
    socket.non_blocking(true, ec);
    if (ec) fail("non-blocking");
    // Last, once the socket is fully set up. Datagrams that arrived since the bind wait in the
    // system and make this wait complete in a later Poll.
    impl_->ArmWait();
}

bool UdpSocket::isOpen() const { return impl_->socket.is_open(); }

uint16_t UdpSocket::localPort() const {
    std::error_code ec;
    const auto endpoint = impl_->socket.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void UdpSocket::Close() {
    if (impl_->socket.is_open()) {
        std::error_code ignored;
        impl_->socket.close(ignored);
    }
    // The cancelled wait must run its handler here: it resets `waiting`, without which a later
    // Open would receive nothing. The queue is cleared afterwards.
    Poll();  // aborted operations report themselves done now
    impl_->received.clear();
}

std::shared_ptr<const IoOperation> UdpSocket::BeginSendTo(const std::string& address, uint16_t port,
                                                          std::vector<uint8_t> bytes) {
    if (!isOpen()) throw SocketError("the UDP socket is closed", asio::error::bad_descriptor);
    std::error_code ec;
    const auto ip = asio::ip::make_address_v4(address, ec);
    if (ec) throw SocketError("cannot send to " + address + ": not an IPv4 address", ec);
    auto operation = std::make_shared<IoOperation>();
    // asio's buffer does not own the bytes. The handler holds this pointer, so they live until the
    // send has ended, even if the caller drops the operation.
    auto payload = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    impl_->socket.async_send_to(asio::buffer(*payload), asio::ip::udp::endpoint(ip, port),
                                [operation, payload](std::error_code error, size_t n) {
                                    operation->error = error;
                                    operation->bytes = n;
                                    operation->done = true;
                                });
    return operation;
}

std::vector<UdpDatagram> UdpSocket::Receive() {
    Poll();
    // Moves the datagrams out instead of copying their bytes; the emptied shells left in the queue
    // are then cleared, which makes room for the next wait.
    std::vector<UdpDatagram> out(std::make_move_iterator(impl_->received.begin()),
                                 std::make_move_iterator(impl_->received.end()));
    impl_->received.clear();
    impl_->ArmWait();  // a full queue stopped the waiting
    return out;
}

}  // namespace Engine
