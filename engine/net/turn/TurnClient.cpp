#include "engine/net/turn/TurnClient.h"

#include <algorithm>

#include "engine/net/turn/ChannelData.h"
#include "engine/net/turn/StunIntegrity.h"

namespace Engine::Turn {

namespace {
constexpr uint32_t kUdpTransport = 17u << 24;  // REQUESTED-TRANSPORT: protocol number, then RFFU
constexpr int kStaleNonceRetries = 3;
constexpr int kUnauthorized = 401, kStaleNonce = 438;

const char* MethodName(StunMethod m) {
    switch (m) {
        case StunMethod::Allocate: return "Allocate";
        case StunMethod::Refresh: return "Refresh";
        case StunMethod::CreatePermission: return "CreatePermission";
        case StunMethod::ChannelBind: return "ChannelBind";
        case StunMethod::Binding: return "Binding";
        default: return "request";
    }
}
}  // namespace

TurnClient::TurnClient(TurnClientConfig config, Sender send)
    : config_(std::move(config)), send_(std::move(send)), random_(std::random_device{}()) {}

const char* TurnClient::StateName() const {
    switch (state_) {
        case State::Idle: return "idle";
        case State::Allocating: return "allocating";
        case State::Allocated: return "allocated";
        case State::Failed: return "failed";
        case State::Released: return "released";
    }
    return "?";
}

TransactionId TurnClient::NewTransactionId() {
    TransactionId id;
    for (auto& b : id) b = static_cast<uint8_t>(random_());
    return id;
}

void TurnClient::Allocate(double now) {
    if (state_ != State::Idle) return;
    state_ = State::Allocating;
    lastHeard_ = now;
    Start(Transaction{.method = StunMethod::Allocate}, now);
}

void TurnClient::Permit(uint32_t address, double now) {
    Permission& p = permissions_[address];
    if (p.pending || p.confirmed || state_ != State::Allocated) return;
    p.pending = true;
    Start(Transaction{.method = StunMethod::CreatePermission, .permitAddress = address}, now);
}

void TurnClient::BindChannel(const StunEndpoint& peer, double now) {
    if (state_ != State::Allocated) return;
    auto [it, fresh] = channels_.try_emplace(peer);
    ChannelBinding& c = it->second;
    if (fresh) {
        if (nextChannel_ > kLastChannel) return Fail("no channel numbers are left on the relay");
        c.number = nextChannel_++;
        peersByChannel_[c.number] = peer;
    }
    if (c.pending || c.confirmed) return;
    c.pending = true;
    Start(Transaction{.method = StunMethod::ChannelBind, .peer = peer, .channel = c.number}, now);
}

bool TurnClient::ChannelBound(const StunEndpoint& peer) const {
    auto it = channels_.find(peer);
    return it != channels_.end() && it->second.confirmed;
}

void TurnClient::SendTo(const StunEndpoint& peer, std::span<const uint8_t> data) {
    if (state_ != State::Allocated) return;
    if (auto it = channels_.find(peer); it != channels_.end() && it->second.confirmed) {
        WriteChannelData(it->second.number, data, sendBuffer_);  // keeps its room from datagram to datagram
        send_(sendBuffer_);
        return;
    }
    StunWriter w(StunType(StunMethod::Send, StunClass::Indication), NewTransactionId());
    w.AddXorAddress(Attr::XorPeerAddress, peer);
    w.Add(Attr::Data, data);
    indicationOverhead_ += w.bytes().size() - data.size();
    send_(w.bytes());
}

void TurnClient::Release() {
    if (state_ != State::Allocated) {
        state_ = state_ == State::Failed ? State::Failed : State::Released;
        return;
    }
    Transaction t{.method = StunMethod::Refresh, .signed_ = true, .lifetime = 0};
    const Bytes request = BuildRequest(t, NewTransactionId());
    controlBytesSent_ += request.size();
    send_(request);
    transactions_.clear();
    state_ = State::Released;
}

void TurnClient::Start(Transaction t, double now) {
    t.signed_ = !key_.empty() && t.method != StunMethod::Binding;
    t.timeout = config_.firstTimeout;
    const TransactionId id = NewTransactionId();
    t.request = BuildRequest(t, id);
    auto& stored = transactions_[id] = std::move(t);
    Transmit(stored, now);
}

Bytes TurnClient::BuildRequest(const Transaction& t, const TransactionId& id) const {
    StunWriter w(StunType(t.method, StunClass::Request), id);
    switch (t.method) {
        case StunMethod::Allocate:
            w.AddU32(Attr::RequestedTransport, kUdpTransport);
            w.AddU32(Attr::Lifetime, config_.lifetime);
            break;
        case StunMethod::Refresh:
            w.AddU32(Attr::Lifetime, t.lifetime);
            break;
        case StunMethod::CreatePermission:
            w.AddXorAddress(Attr::XorPeerAddress, StunEndpoint{.address = t.permitAddress, .port = 0});
            break;
        case StunMethod::ChannelBind: {
            w.AddU32(Attr::ChannelNumber, uint32_t(t.channel) << 16);
            w.AddXorAddress(Attr::XorPeerAddress, t.peer);
            break;
        }
        default:
            break;
    }
    w.AddText(Attr::Software, config_.software);
    if (t.signed_) {
        w.AddText(Attr::Username, config_.user);
        w.AddText(Attr::Realm, realm_);
        w.AddText(Attr::Nonce, nonce_);
        w.AddIntegrity(key_);
    }
    w.AddFingerprint();
    return w.bytes();
}

void TurnClient::Transmit(Transaction& t, double now) {
    ++t.sent;
    t.nextSend = now + t.timeout;
    t.timeout *= 2;
    controlBytesSent_ += t.request.size();
    send_(t.request);
}

void TurnClient::Tick(double now) {
    if (state_ == State::Failed || state_ == State::Released || state_ == State::Idle) return;
    for (auto it = transactions_.begin(); it != transactions_.end(); ++it) {
        Transaction& t = it->second;
        if (now < t.nextSend) continue;
        if (t.sent < config_.transmissions) {
            Transmit(t, now);
            continue;
        }
        const std::string what = std::string(MethodName(t.method)) + " got no answer";
        return Fail(state_ == State::Allocating ? "the relay " + config_.server.ToString() + " did not answer (" + what + ")"
                                                : "the relay " + config_.server.ToString() + " stopped answering (" + what + ")");
    }
    if (state_ != State::Allocated) return;
    if (!refreshPending_ && now >= refreshAt_) Refresh(config_.lifetime, now);
    for (auto& [address, p] : permissions_) {
        if (p.confirmed && !p.pending && now >= p.refreshAt) {
            p.pending = true;
            Start(Transaction{.method = StunMethod::CreatePermission, .permitAddress = address}, now);
        }
    }
    for (auto& [peer, c] : channels_) {
        if (c.confirmed && !c.pending && now >= c.refreshAt) {
            c.pending = true;
            Start(Transaction{.method = StunMethod::ChannelBind, .peer = peer, .channel = c.number}, now);
        }
    }
    if (!probePending_ && now - lastHeard_ >= config_.silenceProbe) {
        probePending_ = true;
        Start(Transaction{.method = StunMethod::Binding}, now);
    }
}

void TurnClient::Refresh(uint32_t lifetime, double now) {
    refreshPending_ = true;
    Start(Transaction{.method = StunMethod::Refresh, .lifetime = lifetime}, now);
}

std::optional<TurnClient::PeerData> TurnClient::Receive(std::span<const uint8_t> datagram, double now) {
    if (state_ == State::Failed || state_ == State::Released || state_ == State::Idle) return std::nullopt;
    if (LooksLikeChannelData(datagram)) {
        const auto view = ParseChannelData(datagram);
        if (!view) return Drop(drops_.malformed, "malformed ChannelData"), std::nullopt;
        auto it = peersByChannel_.find(view->channel);
        if (it == peersByChannel_.end()) return Drop(drops_.unknownChannel, "ChannelData on an unbound channel"), std::nullopt;
        lastHeard_ = now;
        return PeerData{it->second, view->data};
    }
    StunMessage m;
    if (const StunFault fault = ParseStun(datagram, m); fault != StunFault::None) {
        Drop(fault == StunFault::BadFingerprint ? drops_.badFingerprint : drops_.malformed, StunFaultName(fault));
        return std::nullopt;
    }
    if (m.cls() == StunClass::Indication && m.method() == StunMethod::Data) {
        const auto peer = m.XorAddress(Attr::XorPeerAddress);
        const StunAttribute* data = m.Find(Attr::Data);
        if (!peer || !data) return Drop(drops_.malformed, "Data indication without peer or data"), std::nullopt;
        auto p = permissions_.find(peer->address);
        const bool viaChannel = channels_.count(*peer) > 0;
        if (!viaChannel && (p == permissions_.end() || !(p->second.confirmed || p->second.pending)))
            return Drop(drops_.unknownPeer, "data from " + peer->ToString() + ", which has no permission"), std::nullopt;
        lastHeard_ = now;
        return PeerData{*peer, data->value};
    }
    if (m.cls() == StunClass::Success || m.cls() == StunClass::Error) {
        HandleResponse(m, now);
        return std::nullopt;
    }
    Drop(drops_.malformed, "unexpected STUN request or indication");
    return std::nullopt;
}

void TurnClient::HandleResponse(const StunMessage& m, double now) {
    auto it = transactions_.find(m.transactionId);
    if (it == transactions_.end() || it->second.method != m.method())
        return Drop(drops_.unknownTransaction, "a response to no request of ours");
    const Transaction& t = it->second;
    // a signed request is answered signed; an error without integrity grants nothing, so it may
    // stand (401 and 438 never carry one), but a wrong one is forged or damaged
    if (t.signed_) {
        const bool needsIntegrity = m.cls() == StunClass::Success;
        if ((m.integrityOffset || needsIntegrity) && !VerifyIntegrity(m, key_))
            return Drop(drops_.badIntegrity, std::string("wrong MESSAGE-INTEGRITY on a ") + MethodName(t.method) + " response");
    }
    lastHeard_ = now;
    Transaction done = std::move(it->second);
    transactions_.erase(it);
    if (m.cls() == StunClass::Error) return HandleError(std::move(done), m, now);
    HandleSuccess(done, m, now);
}

void TurnClient::HandleError(Transaction t, const StunMessage& m, double now) {
    const auto error = m.Error();
    const int code = error ? error->first : 0;
    const auto realm = m.Text(Attr::Realm);
    const auto nonce = m.Text(Attr::Nonce);
    if (code == kUnauthorized && !t.signed_ && t.method == StunMethod::Allocate && realm && nonce) {
        realm_ = *realm;
        nonce_ = *nonce;
        key_ = LongTermKey(config_.user, realm_, config_.password);
        return Start(Transaction{.method = StunMethod::Allocate}, now);
    }
    if (code == kStaleNonce && nonce && t.staleRetries < kStaleNonceRetries && !key_.empty()) {
        nonce_ = *nonce;
        Transaction again = std::move(t);
        again.sent = 0;
        ++again.staleRetries;
        return Start(std::move(again), now);
    }
    if (code == kUnauthorized)
        return Fail("the relay " + config_.server.ToString() + " refused the credentials of user '" + config_.user + "' (" +
                    ErrorText(m) + ")");
    std::string what;
    switch (t.method) {
        case StunMethod::Allocate: what = "the allocation"; break;
        case StunMethod::Refresh: what = "to refresh the allocation"; break;
        case StunMethod::CreatePermission:
            what = "a permission for " + StunEndpoint{t.permitAddress, 0}.AddressText();
            break;
        case StunMethod::ChannelBind: what = "a channel to " + t.peer.ToString(); break;
        case StunMethod::Binding: return;  // a probe answered at all shows the relay is there
        default: what = "a request"; break;
    }
    Fail("the relay " + config_.server.ToString() + " refused " + what + " (" + ErrorText(m) + ")");
}

void TurnClient::HandleSuccess(const Transaction& t, const StunMessage& m, double now) {
    switch (t.method) {
        case StunMethod::Allocate: {
            const auto relayed = m.XorAddress(Attr::XorRelayedAddress);
            if (!relayed) return Fail("the relay " + config_.server.ToString() + " granted an allocation without an IPv4 relayed address");
            relayed_ = *relayed;
            mapped_ = m.XorAddress(Attr::XorMappedAddress).value_or(StunEndpoint{});
            const uint32_t lifetime = m.U32(Attr::Lifetime).value_or(config_.lifetime);
            refreshAt_ = now + std::max(30.0, lifetime > 120 ? lifetime - 60.0 : lifetime / 2.0);
            state_ = State::Allocated;
            if (onAllocated) onAllocated();
            return;
        }
        case StunMethod::Refresh: {
            refreshPending_ = false;
            const uint32_t lifetime = m.U32(Attr::Lifetime).value_or(config_.lifetime);
            refreshAt_ = now + std::max(30.0, lifetime > 120 ? lifetime - 60.0 : lifetime / 2.0);
            return;
        }
        case StunMethod::CreatePermission: {
            Permission& p = permissions_[t.permitAddress];
            const bool first = !p.confirmed;
            p.pending = false;
            p.confirmed = true;
            p.refreshAt = now + config_.permissionRefresh;
            if (first && onPermitted) onPermitted(t.permitAddress);
            return;
        }
        case StunMethod::ChannelBind: {
            ChannelBinding& c = channels_[t.peer];
            const bool first = !c.confirmed;
            c.pending = false;
            c.confirmed = true;
            c.refreshAt = now + config_.channelRefresh;
            // the binding permits the peer's address as well, for as long as it is refreshed
            Permission& p = permissions_[t.peer.address];
            if (!p.confirmed && !p.pending) {
                p.confirmed = true;
                p.refreshAt = now + config_.permissionRefresh;
            }
            if (first && onChannelBound) onChannelBound(t.peer);
            return;
        }
        case StunMethod::Binding:
            probePending_ = false;
            if (const auto mapped = m.XorAddress(Attr::XorMappedAddress)) mapped_ = *mapped;
            return;
        default:
            return;
    }
}

std::string TurnClient::ErrorText(const StunMessage& m) const {
    const auto error = m.Error();
    if (!error) return "an error without a code";
    return std::to_string(error->first) + (error->second.empty() ? "" : " " + error->second);
}

void TurnClient::Fail(const std::string& text) {
    if (state_ == State::Failed) return;
    state_ = State::Failed;
    transactions_.clear();
    if (onFailure) onFailure(text);
}

void TurnClient::Drop(uint64_t& counter, const std::string& why) {
    ++counter;
    if (onDropped) onDropped(why);
}

void TurnClient::CountForeignSource() { Drop(drops_.foreignSource, "a datagram from an address other than the relay server"); }

}  // namespace Engine::Turn
