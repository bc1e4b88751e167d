#pragma once
// The JSON summary of a device's session and match, written at exit for tests and operators.
// Fields are only ever added, never renamed:
//   {"mode": "Offline", "scene": "TDM_Yard", "clientId": 0, "isServer": true,
//    "gameTime": 95.2,                                 (game seconds when the report was made)
//    "connectedClients": [0, 1],                       (server only)
//    "teams": [{"name": "Red", "size": 1, "score": 0, "captures": 0}],
//    "gameMode": "CTF",                                (the rule set the match is played by; null without one)
//    "flags": [{"team": 0, "state": "home"|"carried"|"dropped", "carrier": "Ada"|null,
//               "position": [x, y, z], "pickups": 1, "drops": 1, "returns": 1, "captures": 0}],
//                    (as this device shows the flags, or showed them at the end of the match
//                     once the session is over, and what it saw happen to each since it joined;
//                     team "captures" count flags its carriers brought home)
//    "powerups": {"PowerupHealth": {"spawned": 3, "used": 2}},    (by template, this device's view)
//    "collects": [{"objId": 41, "targetId": 0, "pos": [x, y, z]}],  (the carried-collectible list)
//    "characters": [{"name": "Ada", "team": 0, "health": 10, "owner": 0, "bot": false,
//                    "position": [x, y, z], "alive": true, "shield": 0, "ammo": 0,
//                    "currentBullet": 0, "turretRotation": 90,
//                    "shots": 4, "refusedShots": 0, "distanceWalked": 15.9,
//                    "hidden": false, "stuckRepicks": 0,
//                    "kills": 3, "deaths": 1, "damageDealt": 27, "killedBy": "Bo"}],
//                    (shots the server accepted, refused, and world units walked as the server
//                     saw it: the server's counts; a client counts its own soldier's shots asked
//                     for and its walk, 0 for the others; a bot hidden for good because a
//                     remote human plays; destinations a bot or the autopilot gave up, unreached)
//                    (kills, deaths and the health its bullets took, as the server counted them;
//                     the last character that hit it directly in this life, or null)
//                    (after a game over has ended the session: the characters as they stood then,
//                     and the teams with their sizes as the match ended)
//    "bots": {"spawned": 5, "hidden": 0},      (bot characters spawned on this device's view
//                                               of the network, and how many of them hid)
//    "gameOver": true, "winner": 1, "gameOverAt": 83.4,   (team index, game seconds; null before)
//    "pools": {"Bullet": {"instances": 24, "spawned": 130}},
//                    (per pooled template: instances made, hand-outs over the pool's life)
//    "hud": {"scores": [0, 0], "sizes": [1, 0], "killCounter": 0, "careerScore": 12, "rankBadge": 2,
//            "deathText": "..." | null, "spawnDelay": 3 | null, "gameOverText": "..." | null,
//            "gameOverShown": false},              (what the match scene's HUD shows; null without one)
//    "menu": {"shown": true, "pressed": "play-offline" | null, "restarted": false},
//    "audio": {"musicTrack": 1, "oneShotsPlayed": 12, "oneShotInstances": 4},
//                                                  (track playing now, -1: none; positional sounds
//                                                   started; objects in the one-shot pool)
//    "network": {"mode": "LAN", "path": "discovered", "host": "10.0.0.2", "port": 7777,
//                "broadcastsSent": 1, "answersSent": 0, "datagramsRefused": 0},  (LAN play)
//    "network": {"mode": "Online", "path": "joined"|"hosted"|"backup", "host": "…", "port": p,
//                "matchId": "…"|null, "backUpIP": "…"|null, "backUpPort": "…"|null},  (Online play)
//    "input": {"scriptLines": 9, "eventsApplied": 9,       (when an input script ran)
//              "joysticks": [{"name": "MoveStick", "position": [0, 1], "isDragging": true}]}}
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {
class Device;
}

namespace Ruckmoor {

nlohmann::json BuildMatchReport(Engine::Device& device, const std::string& mode);
/// Once a frame while reporting: keeps the characters of a match that is over for the report,
/// since the end of the session takes them away.
void ObserveMatchForReport(Engine::Device& device);
/// Writes the report; false (logged) when the file cannot be written.
bool WriteMatchReport(Engine::Device& device, const std::string& mode, const std::filesystem::path& file);

}  // namespace Ruckmoor
