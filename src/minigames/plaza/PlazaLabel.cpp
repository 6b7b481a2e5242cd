/*
 * Gives a world object a text that lives on the screen canvas. Awake creates the text object and,
 * for the roles "name" and "price", hands it to the Building above. LateUpdate then copies the
 * object's place and scale to it each frame. Because the text is not a child of the object it
 * follows, enabling, disabling and destroying are passed on by hand through `labelObject`.
 */
#include "minigames/plaza/PlazaLabel.h"

#include "minigames/plaza/Building.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(PlazaLabel, "Quarn.Tovra.Minigames.PlazaTentacion.PlazaLabel");

namespace {
// The canvas reference the screen points are given in.
constexpr float kHalfWidth = 640, kHalfHeight = 400;
} // namespace

void PlazaLabel::Register(engine::TypeBuilder<PlazaLabel>& t) {
    t.Base<engine::Component>();
    t.Setting("role", &PlazaLabel::role);
    t.Setting("text", &PlazaLabel::text);
    t.Setting("font", &PlazaLabel::font);
    t.Setting("fontSize", &PlazaLabel::fontSize);
    t.Setting("color", &PlazaLabel::color);
    t.Setting("size", &PlazaLabel::size);
}

engine::Text* PlazaLabel::label() const {
    auto* o = labelObject.get();
    return o ? o->GetComponent<engine::Text>() : nullptr;
}

void PlazaLabel::Awake() {
    auto* world = engine::World::Current();
    auto* canvas = world ? world->FindObjectOfType<engine::Canvas>() : nullptr;
    // Without a canvas `labelObject` stays empty, and the other methods then do nothing.
    if (!canvas) return;
    engine::SceneObject* o = world->CreateObject(gameObject()->name + " Label", canvas->gameObject());
    auto& rect = o->EnsureRectTransform();
    rect.sizeDelta = size;
    auto* label = o->AddComponent<engine::Text>();
    label->text = text;
    label->font = font;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = engine::Text::Anchor::MiddleCenter;
    // Keeps the text from catching pointer events meant for what lies under it.
    label->raycastTarget = false;
    // Behind the game's own panels and the HUD.
    o->SetAsFirstSibling();
    labelObject = engine::Ref<engine::SceneObject>(o);
    if (auto* building = gameObject()->GetComponentInParent<Building>()) {
        if (role == "name") building->productDescriptionText = engine::Ref<engine::Text>(label);
        if (role == "price") building->productPriceText = engine::Ref<engine::Text>(label);
    }
}

void PlazaLabel::OnEnable() {
    if (auto* o = labelObject.get()) o->SetActive(true);
}

void PlazaLabel::LateUpdate() {
    auto* o = labelObject.get();
    auto* cam = engine::Camera::main();
    if (!o || !cam) return;
    const engine::Vector3 s = cam->WorldToScreenPoint(transform().position());
    // Moves the origin from the top left to the centre and turns y upwards: the screen point (740,
    // 300) becomes (100, 100), and (640, 400) becomes (0, 0).
    if (auto* rect = o->rectTransform()) rect->anchoredPosition = {s.x - kHalfWidth, kHalfHeight - s.y};
    float scale = 1;
    // The canvas does not inherit the object's scale, so the scales up the hierarchy are
    // multiplied: 1.2 under a parent of 0.5 gives 0.6. Only x is read, so the objects are taken to
    // be scaled evenly.
    for (const engine::SceneObject* p = gameObject(); p; p = p->parent())
        scale *= p->transform().localScale.x;
    o->transform().localScale = {scale, scale, 1};
}

void PlazaLabel::OnDisable() {
    if (auto* o = labelObject.get()) o->SetActive(false);
}

void PlazaLabel::OnDestroy() {
    // Destroying the world object would otherwise leave its text behind on the canvas.
    if (auto* o = labelObject.get()) engine::Destroy(o);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
