// Soldier figures as a scene file sets them up: the soldier's model in a team colour, the chosen
// gun in hand, breathing in idle; a bad field is logged and adds no figure.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PresentationFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneFile.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameSetup.h"
#include "game/combat/SoldierStates.h"
#include "game/content/WeaponModels.h"
#include "game/content/SoldierFigure.h"

using namespace Ruckmoor;

namespace {

using SoldierFigureFixture = Testing::PresentationFixture;

TEST_F(SoldierFigureFixture, SceneFieldsBuildTheFigureOrAreRejected) {
    RegisterGameTypes();
    struct Case {
        const char* name;
        nlohmann::json fields;
        const char* error;        ///< part of the logged error; empty: the figure is built
        std::string_view weapon;  ///< the switchable gun in hand
    };
    const Case cases[] = {
        {"rifle only", {{"color", "#FF0000"}}, "", ""},
        {"a launcher as well", {{"color", "#FF0000"}, {"weapon", "MachineGunSheller"}, {"phase", 0.5}}, "", WeaponModels::sheller},
        {"unknown gun", {{"weapon", "Slingshot"}}, "unknown weapon \"Slingshot\"", ""},
        {"phase past one", {{"phase", 1.5}}, "\"phase\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        nlohmann::json component = c.fields;
        component["type"] = "SoldierFigure";
        const nlohmann::json document = {{"objects", {{{"name", "Figure"}, {"components", {component}}}}}};
        device.BeginConstruction();
        const auto roots = Engine::BuildSceneObjects(device, document, "Test");
        device.EndConstruction();
        ASSERT_EQ(roots.size(), 1u);
        Engine::SceneObject& root = *roots[0];
        if (*c.error) {
            const auto errors = log->Texts(Engine::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
            EXPECT_EQ(root.GetComponent<SoldierFigure>(), nullptr);
            EXPECT_EQ(root.transform().Find("Torso"), nullptr);
            continue;
        }
        EXPECT_TRUE(log->Texts(Engine::LogLevel::Error).empty());
        for (const char* teamPart : {"Torso", "Helmet", "PackBand"}) {
            auto* renderer = root.transform().Find(teamPart)->gameObject().GetComponent<Engine::MeshRenderer>();
            EXPECT_EQ(renderer->material->color, glm::vec4(1, 0, 0, 1)) << teamPart;
        }
        EXPECT_TRUE(root.transform().Find(WeaponModels::rifle)->gameObject().activeSelf());
        for (std::string_view gun : WeaponModels::switchable)
            EXPECT_EQ(root.transform().Find(gun)->gameObject().activeSelf(), gun == c.weapon) << gun;
        auto* anim = root.GetComponent<Engine::Animator>();
        ASSERT_NE(anim, nullptr);
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName(SoldierStates::idle));
    }
}

}  // namespace
