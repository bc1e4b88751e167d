#pragma once
// A host and N clients running the real game (menu scene, session manager, match scenes from
// assets/) in one process over loopback, stepped frame by frame with a fixed frame time.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkManager.h"
#include "game/GameSetup.h"
#include "game/combat/BotSpawner.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/NetworkManagerCustom.h"
#include "game/core/PrefsKeys.h"
#include "game/ui/MenuDefaults.h"
#include "tests/engine/net/SteppedWorld.h"

namespace Ruckmoor::Testing {

class GameTestWorld : public Engine::Testing::SteppedWorld {
public:
    static constexpr float kDt = 1.0f / 30.0f;

    /// `configure` runs on every device (index 0 is the host) before its menu scene loads;
    /// `frameTime` [Units: s] is every device's frame (the game itself runs at 1/60).
    explicit GameTestWorld(int clients, uint64_t seed = 7,
                           const std::function<void(Engine::Device&, int)>& configure = {}, float frameTime = kDt)
        : SteppedWorld(frameTime, 600) {
        RegisterGameTypes();
        for (int i = 0; i <= clients; ++i) {
            auto& d = AddDevice(Engine::DeviceConfig{.name = i == 0 ? "host" : "client" + std::to_string(i),
                                                     .seed = seed + static_cast<uint64_t>(i),
                                                     .manualRealTime = true,
                                                     .assetRoot = RUCKMOOR_ASSETS,
                                                     .stderrLevel = std::nullopt});
            d.settings.Set("net.port", 0);
            d.settings.Set("net.listenAddress", "127.0.0.1");
            d.settings.Set("net.advertiseAddress", "127.0.0.1");
            d.settings.Set("net.connectTimeout", 2.0);
            d.settings.Set(BotSpawner::kCountSetting, 0);  // worlds without bots unless a test asks
            if (configure) configure(d, i);
            InstallGameServices(d);
            Boot(d, i == 0 ? "Host" : "Player" + std::to_string(i));
        }
    }

    /// ENet's own clock (round trips, resends, keep-alives) advances by the frame time once a
    /// step, as if the devices ran side by side in real time (benchmarks of the traffic).
    bool enetClockFollowsFrames = false;

    uint16_t port() { return Net(host()).transport()->boundPort(); }

    void HostOffline() {
        On(host(), [this] {
            // as the menu does: the stored mode decides about bots
            host().prefs.SetInt(PrefsKeys::networkMode, static_cast<int>(NetworkMode::Offline));
            NetworkManagerCustom::StartMatch(NetworkMode::Offline);
        });
        StepUntil([&] { return Admitted(host()); });
    }
    void Join(int i, bool waitForAdmission = true) {
        Engine::Device& d = client(i);
        const uint16_t p = port();
        On(d, [&] { NetworkManagerCustom::GetInstance()->JoinMatchAt("127.0.0.1", p); });
        if (waitForAdmission) StepUntil([&] { return Admitted(d); });
    }

    /// The device's own character, once the server has named it.
    static Player* LocalCharacter(Engine::Device& d) {
        return On(d, [&]() -> Player* {
            auto& net = Net(d);
            Engine::NetworkObject* own = net.IsListening() ? net.PlayerObjectOf(net.LocalClientId()) : nullptr;
            Player* p = own ? own->gameObject().GetComponent<Player>() : nullptr;
            return p && !p->myName.Value().empty() ? p : nullptr;
        });
    }
    static bool Admitted(Engine::Device& d) { return LocalCharacter(d) != nullptr; }
    static std::vector<int> Sizes(Engine::Device& d) {
        return On(d, [] {
            GameManager* gm = GameManager::GetInstance();
            return gm ? gm->size.items() : std::vector<int>{};
        });
    }

protected:
    void BeforeFrame(Engine::Device& d) override {
        if (!enetClockFollowsFrames || &d != &host()) return;
        enetClockMs_ += static_cast<double>(dt) * 1000;
        const auto whole = static_cast<uint32_t>(enetClockMs_);
        enetClockMs_ -= whole;
        Engine::EnetTransport::AdvanceClock(whole);
    }

private:
    double enetClockMs_ = 0;

    void Boot(Engine::Device& d, const std::string& name) {
        Engine::Device::Scope scope(d);
        d.scenes.LoadBuildList(std::filesystem::path(RUCKMOOR_ASSETS) / "scenes" / "build.json");
        d.scenes.LoadScene(0);
        d.RunFrame(dt);  // loads the menu
        d.RunFrame(dt);  // starts its components
        WriteMissingPreferenceDefaults(d.prefs, d.random);
        d.prefs.SetString(PrefsKeys::playerName, name);
    }
};

}  // namespace Ruckmoor::Testing
