#pragma once
// Whether anyone looks at a device's frames. A window shows them; a headless run (a server, a
// simulation) shows nothing, so work done only for the eye there — rig poses, billboards turned to
// the camera, painting — is skipped, while everything the rules read is computed all the same.
namespace Engine {

class Device;

struct Viewer {
    bool looking = true;  ///< until a presentation says that no one does
    static Viewer& Of(Device& device);
};

}  // namespace Engine
