#pragma once
// What the match manager and the session manager ask of a character: its name and team for the
// death screen and the team fill, who killed it, and the few things the match tells it to do.
// The character component implements it; the match finds it among an object's components and
// resolves the local player's handle through it, so the rules never depend on the soldier.
#include <string>
#include <string_view>

namespace Engine {
class SceneObject;
}

namespace Ruckmoor {

class MatchCharacter {
public:
    virtual ~MatchCharacter() = default;

    /// The name the character plays under, as written.
    virtual std::string DisplayName() const = 0;
    /// Index of its team in the match manager's teams.
    virtual int TeamOf() const = 0;
    /// Who dealt the last hit of its current death, or null (a fall, itself, or one who left).
    virtual const Engine::SceneObject* KilledBy() const = 0;

    /// Server: names an admitted character and puts it in its team, after its spawn.
    virtual void Admit(std::string_view name, int teamIndex) = 0;
    /// The owner, once its countdown is over: asks the server to bring it back.
    virtual void AskForRespawn() = 0;
    /// The match is over on this device: the character stops and the camera mask goes.
    virtual void StopAtGameOver() = 0;
    /// Its device left: the character stops acting.
    virtual void Retire() = 0;
};

}  // namespace Ruckmoor
