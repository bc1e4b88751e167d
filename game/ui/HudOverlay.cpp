#include "game/ui/HudOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Presentation.h"
#include "engine/core/Device.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "game/collectibles/TeamFlags.h"
#include "game/combat/HitCues.h"
#include "game/combat/Player.h"
#include "game/core/GameManager.h"
#include "game/core/MatchNotices.h"
#include "game/presentation/PlayerNameText.h"
#include "game/ui/LabelLayout.h"
#include "game/ui/ScreenEdge.h"
#include "game/ui/WorldHudLayer.h"

namespace Ruckmoor {

using Engine::Vec2;
using Engine::Vec3;

struct HudOverlay::Frame {
    const Engine::Camera& camera;
    Vec2 screen;
    float scale;  ///< GUI pixels per pixel of a 720-pixel short side
    float now;    ///< [Units: s of game time]
    const GameManager* match;
    const Player* local;

    /// The screen point of `world` from the top-left corner; z the depth.
    Vec3 Project(Vec3 world) const {
        const Vec3 p = camera.WorldToScreenPoint(world);
        return Vec3(p.x, screen.y - p.y, p.z);
    }
    glm::vec4 TeamColor(int team) const {
        if (!match || team < 0 || team >= static_cast<int>(match->teams.size())) return glm::vec4(1);
        const auto& material = match->teams[static_cast<size_t>(team)].material;
        return material ? glm::vec4(glm::vec3(material->color), 1) : glm::vec4(1);
    }
};

namespace {
constexpr glm::vec4 kShade{0, 0, 0, 0.55f};
constexpr glm::vec4 kHealth{0.42f, 0.92f, 0.32f, 0.95f};
constexpr glm::vec4 kShield{0.35f, 0.8f, 1.0f, 0.95f};

glm::vec4 Faded(glm::vec4 c, float alpha) { return glm::vec4(glm::vec3(c), c.w * alpha); }
/// A team colour made light enough to read over the field, its hue kept.
glm::vec4 Readable(glm::vec4 c) { return glm::vec4(glm::mix(glm::vec3(c), glm::vec3(1), 0.3f), 1); }

Engine::GuiStyle TextStyle(float size, glm::vec4 color, Engine::TextAnchor align = Engine::TextAnchor::MiddleCenter) {
    Engine::GuiStyle style;
    style.fontSize = size;
    style.alignment = align;
    style.normal.textColor = color;
    return style;
}

/// Text with a dark copy a pixel below it, so it reads over sky and floor alike.
void ShadowedLabel(Engine::Gui& gui, Engine::Rect r, const std::string& text, const Engine::GuiStyle& style) {
    Engine::GuiStyle shadow = style;
    shadow.normal.textColor = glm::vec4(0, 0, 0, 0.7f * style.normal.textColor.w);
    const float d = std::max(1.0f, style.fontSize / 14);
    // the shadow is one colour: the text's own colour markup stays off it
    gui.Label(Engine::Rect{r.x + d, r.y + d, r.width, r.height}, Engine::EscapeRichText(Engine::StripRichText(text)), shadow);
    gui.Label(r, text, style);
}

void Bar(Engine::Gui& gui, Engine::Rect r, float share, glm::vec4 fill, float alpha) {
    Engine::GuiStyle back;
    back.normal.backgroundColor = Faded(kShade, alpha);
    gui.Box(r, {}, back);
    Engine::GuiStyle front;
    front.normal.backgroundColor = Faded(fill, alpha);
    gui.Box(Engine::Rect{r.x, r.y, r.width * std::clamp(share, 0.0f, 1.0f), r.height}, {}, front);
}

/// A triangle pointing along `direction` with its tip at `tip`.
std::vector<Vec2> Arrow(Vec2 tip, Vec2 direction, float length, float width) {
    const Vec2 side(-direction.y, direction.x);
    const Vec2 base = tip - direction * length;
    return {tip, base + side * (width * 0.5f), base - side * (width * 0.5f)};
}

/// A small flag: a pole and a pennant, standing on `foot`.
void FlagGlyph(Engine::Gui& gui, Vec2 foot, float size, glm::vec4 color) {
    const float pole = std::max(1.5f, size * 0.12f);
    gui.Shape({foot, foot + Vec2(pole, 0), foot + Vec2(pole, -size), foot + Vec2(0, -size)}, glm::vec4(0.1f, 0.1f, 0.1f, 0.9f));
    gui.Shape({foot + Vec2(pole, -size), foot + Vec2(pole + size * 0.75f, -size * 0.78f), foot + Vec2(pole, -size * 0.55f)},
              color);
}

bool Clear(const Engine::PhysicsWorld* physics, Vec3 from, Vec3 to) {
    if (!physics) return true;
    return !physics->Linecast(from, to, Engine::LayerMask::Of(Engine::Layers::Default), Engine::QueryTriggers::Ignore);
}
}  // namespace

void HudOverlay::Awake() {
    const Engine::Handle<HudOverlay> self(this);
    hitSub_ = HitCues::Of(device()).directHit.Subscribe([self](const Player& s, const Player& t, Vec3 at, Vec3 travel) {
        if (HudOverlay* o = self.Get()) o->OnDirectHit(s, t, at, travel);
    });
}

void HudOverlay::OnEnable() { Engine::GuiRegistry::Of(device()).Add(this); }
void HudOverlay::OnDisable() { Engine::GuiRegistry::Of(device()).Remove(this); }
void HudOverlay::OnDestroy() { HitCues::Of(device()).directHit.Unsubscribe(hitSub_); }

void HudOverlay::OnDirectHit(const Player& shooter, const Player& target, Vec3 at, Vec3 travel) {
    const GameManager* match = GameManager::GetInstance();
    const Player* local = match ? match->localPlayer.Get() : nullptr;
    if (!local) return;
    const float now = device().time.time;
    if (&shooter == local) {
        hitMarkerAt_ = now;
        hitMarkerWorld_ = at;
    }
    if (&target == local && glm::length(travel) > 1e-4f) {
        hurtAt_ = now;
        hurtFrom_ = -glm::normalize(travel);
    }
}

void HudOverlay::Rescan() {
    soldiers_.clear();
    for (Engine::SceneObject* obj : device().AllObjects())
        if (Player* p = obj->GetComponent<Player>(); p && !obj->IsDestroyed()) soldiers_.emplace_back(p);
    scannedAt_ = device().time.time;
}

void HudOverlay::OnGUI(Engine::Gui& gui) {
    // nobody sees a headless frame: its soldiers, flags and line tests cost nothing there
    const auto* presentation = device().FindService<Engine::Presentation>();
    if (!presentation || !presentation->windowed()) return;
    const Engine::Camera* camera = Engine::Camera::MainOf(device());
    if (!camera) return;
    const GameManager* match = GameManager::GetInstance();
    const Vec2 screen(static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    const Frame f{*camera, screen, std::min(screen.x, screen.y) / 720.0f, device().time.time, match,
                  match ? match->localPlayer.Get() : nullptr};
    if (f.now - scannedAt_ >= kRescanEvery || f.now < scannedAt_) Rescan();
    const std::vector<FlagStatus> flags = TeamFlags();
    FollowFlags(flags);
    // the world's HUD goes with the layer the killer camera hides
    if (camera->DrawsLayer(kWorldHudLayer)) {
        DrawLabels(gui, f, flags);
        DrawFlagArrows(gui, f, flags);
        DrawHitMarker(gui, f);
    }
    DrawHurtFlash(gui, f);
    DrawTopLines(gui, f);
}

void HudOverlay::DrawLabels(Engine::Gui& gui, const Frame& f, const std::vector<FlagStatus>& flags) {
    struct Entry {
        const Player* player;
        std::string name;
        int carried;  ///< the team of the flag it carries; -1: none
    };
    std::vector<Entry> entries;
    std::vector<LabelCandidate> candidates;
    const auto* physics = device().FindService<Engine::PhysicsWorld>();
    const Engine::GuiStyle nameStyle = TextStyle(20 * f.scale, glm::vec4(1));
    const Vec3 eye = f.camera.transform().position();
    for (const auto& handle : soldiers_) {
        const Player* p = handle.Get();
        if (!p || p == f.local || !p->gameObject().activeInHierarchy() || !p->IsAlive()) continue;
        const Engine::Text* label = p->label.Get();
        if (!label || label->text.empty()) continue;  // the character shows no name now
        const Vec3 head = label->transform().position();
        const Vec3 chest = p->transform().position() + Vec3(0, 1, 0);
        const Vec3 projected = f.Project(head);
        int carried = -1;
        for (const FlagStatus& flag : flags)
            if (flag.carrier == p) carried = flag.teamIndex;
        const std::string name = PlayerNameMarkup(p->myName.Value().str());
        Vec2 size = gui.CalcSize(name, nameStyle);
        size.x = std::max(size.x, 64 * f.scale) + (carried >= 0 ? 20 * f.scale : 0);
        size.y += 12 * f.scale;
        const bool sight = projected.z > 0 && (Clear(physics, eye, head) || Clear(physics, eye, chest));
        candidates.push_back({Vec2(projected.x, projected.y), size, projected.z, sight});
        entries.push_back({p, name, carried});
    }
    const auto placed = PlaceLabels(candidates, f.screen);
    for (size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].shown) continue;
        const Entry& e = entries[i];
        const Engine::Rect r = placed[i].rect;
        const float a = placed[i].alpha;
        const float nameHeight = r.height - 12 * f.scale;
        float left = r.x;
        if (e.carried >= 0) {
            FlagGlyph(gui, Vec2(r.x + 2 * f.scale, r.y + nameHeight - 2 * f.scale), 16 * f.scale, f.TeamColor(e.carried));
            left += 20 * f.scale;
        }
        Engine::GuiStyle style = nameStyle;
        style.normal.textColor = Faded(Readable(f.TeamColor(e.player->teamIndex)), a);
        ShadowedLabel(gui, Engine::Rect{left, r.y, r.x + r.width - left, nameHeight}, e.name, style);
        const float barWidth = 64 * f.scale;
        const float barX = r.center().x - barWidth * 0.5f;
        const float health = static_cast<float>(e.player->health.Value()) / static_cast<float>(std::max(1, e.player->maxHealth));
        Bar(gui, Engine::Rect{barX, r.y + nameHeight + 1 * f.scale, barWidth, 5 * f.scale}, health, kHealth, a);
        if (const int shield = e.player->shield.Value(); shield > 0)
            Bar(gui, Engine::Rect{barX, r.y + nameHeight + 7 * f.scale, barWidth, 3 * f.scale},
                static_cast<float>(shield) / 3.0f, kShield, a);
    }
}

void HudOverlay::DrawFlagArrows(Engine::Gui& gui, const Frame& f, const std::vector<FlagStatus>& flags) {
    const float inset = 34 * f.scale;
    for (const FlagStatus& flag : flags) {
        if (f.local && flag.carrier == f.local) continue;  // the local player carries it: no arrow
        const auto marker = EdgeMarkerFor(f.Project(flag.position + Vec3(0, 1, 0)), f.screen, inset);
        if (!marker) continue;
        const glm::vec4 color = f.TeamColor(flag.teamIndex);
        const Vec2 tip = marker->position + marker->direction * (14 * f.scale);
        gui.Shape(Arrow(tip + marker->direction * (3 * f.scale), marker->direction, 30 * f.scale, 32 * f.scale), kShade);
        gui.Shape(Arrow(tip, marker->direction, 26 * f.scale, 26 * f.scale), color);
        FlagGlyph(gui, marker->position - marker->direction * (6 * f.scale) + Vec2(-6 * f.scale, 8 * f.scale), 16 * f.scale,
                  color);
    }
}

void HudOverlay::FollowFlags(const std::vector<FlagStatus>& flags) {
    std::map<int, CarryState> states;
    for (const FlagStatus& flag : flags) states[flag.teamIndex] = flag.state;
    const GameManager* match = GameManager::GetInstance();
    for (const FlagNewsItem& item : flagNews_.Update(states)) {
        std::string team = "TEAM " + std::to_string(item.teamIndex);
        std::string hex = "FFFFFF";
        if (match && item.teamIndex >= 0 && item.teamIndex < static_cast<int>(match->teams.size())) {
            const Team& t = match->teams[static_cast<size_t>(item.teamIndex)];
            team = t.name;
            if (t.material) hex = Engine::RichTextColorHex(t.material->color);
        }
        std::transform(team.begin(), team.end(), team.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        std::string line = "<color=#" + hex + ">" + Engine::EscapeRichText(team) + " FLAG</color> " +
                           std::string(FlagEventWord(item.event));
        device().log.Info("Flag: " + Engine::StripRichText(line));
        flagLines_.push_back({std::move(line), device().time.time});
    }
    const float now = device().time.time;
    std::erase_if(flagLines_, [&](const Line& l) { return now - l.at > kFlagLineFor || now < l.at; });
    if (flagLines_.size() > 3) flagLines_.erase(flagLines_.begin(), flagLines_.end() - 3);
}

std::vector<std::string> HudOverlay::FlagLines() const {
    std::vector<std::string> lines;
    for (const Line& l : flagLines_) lines.push_back(Engine::StripRichText(l.text));
    return lines;
}

void HudOverlay::DrawTopLines(Engine::Gui& gui, const Frame& f) {
    const bool portrait = f.screen.y > f.screen.x;
    float y = (portrait ? 318 : 126) * f.scale;
    const MatchNotice* notice = MatchNotices::Of(device()).latest();
    if (notice && f.now >= notice->postedAt && f.now - notice->postedAt < kNoticeFor) {
        std::string text = Engine::EscapeRichText(notice->text);
        for (size_t at = text.find(". "); at != std::string::npos; at = text.find(". ", at + 2)) text.replace(at, 2, ".\n");
        const float fade = std::clamp((kNoticeFor - (f.now - notice->postedAt)) / 0.5f, 0.0f, 1.0f);
        Engine::GuiStyle style = TextStyle(22 * f.scale, glm::vec4(1, 1, 1, fade), Engine::TextAnchor::UpperCenter);
        style.padding = Engine::RectOffset{12, 12, 8, 8};
        style.normal.backgroundColor = glm::vec4(0.08f, 0.1f, 0.14f, 0.82f * fade);
        Vec2 size = gui.CalcSize(text, style);
        size.x = std::min(size.x, f.screen.x - 12 * f.scale);
        gui.Box(Engine::Rect{(f.screen.x - size.x) * 0.5f, y, size.x, size.y}, text, style);
        y += size.y + 6 * f.scale;
    }
    const Engine::GuiStyle lineStyle = TextStyle(19 * f.scale, glm::vec4(1), Engine::TextAnchor::UpperCenter);
    for (const Line& line : flagLines_) {
        ShadowedLabel(gui, Engine::Rect{0, y, f.screen.x, 24 * f.scale}, line.text, lineStyle);
        y += 24 * f.scale;
    }
}

void HudOverlay::DrawHitMarker(Engine::Gui& gui, const Frame& f) {
    const float age = f.now - hitMarkerAt_;
    if (age < 0 || age > kHitMarkerFor) return;
    const Vec3 p = f.Project(hitMarkerWorld_);
    if (p.z <= 0) return;
    const Vec2 c(p.x, p.y);
    const float alpha = 1 - age / kHitMarkerFor;
    const float inner = 6 * f.scale, outer = 15 * f.scale, half = 1.6f * f.scale;
    for (const Vec2 d : {Vec2(1, 1), Vec2(1, -1), Vec2(-1, 1), Vec2(-1, -1)}) {
        const Vec2 u = glm::normalize(d), side(-u.y, u.x);
        const Vec2 a = c + u * inner, b = c + u * outer;
        gui.Shape({a + side * (half + 1), b + side * (half + 1), b - side * (half + 1), a - side * (half + 1)},
                  glm::vec4(0, 0, 0, 0.6f * alpha));
        gui.Shape({a + side * half, b + side * half, b - side * half, a - side * half}, glm::vec4(1, 0.95f, 0.9f, alpha));
    }
}

void HudOverlay::DrawHurtFlash(Engine::Gui& gui, const Frame& f) {
    const float age = f.now - hurtAt_;
    if (age < 0 || age > kHurtFlashFor || !f.local) return;
    // the shot's origin seen from above the local player, turned into the camera's frame
    const Vec3 forward = f.camera.transform().forward(), right = f.camera.transform().right();
    Vec2 way(glm::dot(hurtFrom_, right), -glm::dot(hurtFrom_, glm::normalize(Vec3(forward.x, 0, forward.z))));
    if (glm::length(way) < 1e-3f) way = Vec2(0, 1);
    way = glm::normalize(way);
    const Vec2 middle = f.screen * 0.5f;
    const float reach = std::min(f.screen.x, f.screen.y) * 0.36f;
    const float alpha = 0.75f * (1 - age / kHurtFlashFor);
    const Vec2 side(-way.y, way.x);
    const Vec2 base = middle + way * reach;
    // a band bowed towards the edge, thick enough to catch the eye and thin enough to see past
    const float span = 80 * f.scale, depth = 22 * f.scale;
    const Vec2 outer = base + way * depth;
    gui.Shape({base - side * span, base + side * span, outer + side * (span * 0.55f), outer - side * (span * 0.55f)},
              glm::vec4(0.95f, 0.12f, 0.1f, alpha));
}

}  // namespace Ruckmoor
