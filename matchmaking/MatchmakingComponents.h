#pragma once
// Scene-file loader of the matchmaking client. Fields: none; the client's host, port and
// time-outs are the device's settings (see Matchmaker.h), read when the component awakes.
namespace Pairwell {

/// Registers "Matchmaker" with the engine's ComponentFactory; safe to call more than once.
void RegisterMatchmakingComponents();

}  // namespace Pairwell
