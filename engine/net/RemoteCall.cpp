/*
 * Enters each call in its component's list on construction and hands raised calls to the network
 * manager.
 */
#include "engine/net/RemoteCall.h"

#include "engine/core/Device.h"
#include "engine/net/NetComponent.h"
#include "engine/net/NetworkManager.h"

namespace Engine {

RemoteCallBase::RemoteCallBase(NetComponent* owner, uint32_t id, CallKind kind, RequireOwnership ownership)
    : owner_(*owner), id_(id), kind_(kind), ownership_(ownership) {
    owner->calls_.push_back(this);
}

void RemoteCallBase::Raise(Bytes args) {
    NetworkManager* m = owner_.networkManager();
    // Without a listening session the call is logged and dropped, not queued for a later one.
    if (!m || !m->IsListening()) {
        owner_.device().log.Error("A remote call needs a running network session", owner_.gameObject().name());
        return;
    }
    m->RaiseCall(*this, std::move(args));
}

}  // namespace Engine
