#pragma once
// Scene-file loaders of the audio module:
//   { "type": "AudioSource", "clip": "<a registered clip>", "volume": 1, "pitch": 1, "loop": true,
//     "spatialBlend": 0, "playOnAwake": false }
//   { "type": "AudioListener" }
namespace Engine {

void RegisterAudioComponents();

}  // namespace Engine
