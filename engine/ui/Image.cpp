/*
 * Draws a sprite, or a plain colour when it has no texture, into the rectangle the layout gave the
 * element. Draw settles the missing texture first, hands bordered sliced sprites to DrawSliced,
 * and otherwise fits the aspect ratio before cutting the filled part, so the fill fraction applies
 * to the fitted picture. The sprite's pixel size also serves as the preferred size that
 * content-size fitters read.
 */
#include "engine/ui/Image.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

TOVRA_REGISTER_TYPE(Image, "engine.ui.Image");

void Image::Register(TypeBuilder<Image>& t) {
    t.Base<Graphic>();
    t.Setting("sprite", &Image::sprite);
    t.Setting("type", &Image::type);
    t.Setting("preserveAspect", &Image::preserveAspect);
    t.Setting("fillCenter", &Image::fillCenter);
    t.Setting("fillMethod", &Image::fillMethod);
    t.Setting("fillAmount", &Image::fillAmount);
    t.Setting("fillOrigin", &Image::fillOrigin);
    t.Setting("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
}

float Image::preferredWidth() const {
    // Without a texture this is 0, not negative, so the image still counts as having a preference
    // when sizes are chosen.
    return sprite && sprite->texture ? sprite->TextureRect().width : 0;
}

float Image::preferredHeight(float) const {
    return sprite && sprite->texture ? sprite->TextureRect().height : 0;
}

void Image::SetNativeSize() {
    auto* rt = rectTransform();
    if (!rt || !sprite || !sprite->texture) return;
    Rect r = sprite->TextureRect();
    // Collapses the anchors to one point so that they add nothing to the size and sizeDelta alone
    // is the width and height.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = {r.width, r.height};
}

void Image::Draw(UiDraw& draw, Color c) {
    Rect local = UiLayout::LocalRect(gameObject());
    if (!sprite || !sprite->texture) {
        if (type != Type::Filled) {
            draw.Fill(gameObject(), local, c);
            return;
        }
    }
    // An empty source can get past here just for a filled image without a texture; it skips the
    // aspect fit and ends in the plain Fill below.
    Rect src = sprite && sprite->texture ? sprite->TextureRect() : Rect{};
    // Sliced sprites without borders fall through and are stretched like simple ones.
    if (type == Type::Sliced && sprite && sprite->HasBorder()) {
        DrawSliced(draw, local, c);
        return;
    }
    if (preserveAspect && src.width > 0 && src.height > 0 && local.width > 0 && local.height > 0) {
        float want = src.width / src.height;
        // The rectangle is too wide for the picture, so the width shrinks and the rest is split
        // evenly. A square sprite in 200x100 gets width 100 and moves right by 50.
        if (local.width / local.height > want) {
            float w = local.height * want;
            local.x += (local.width - w) * 0.5f;
            local.width = w;
        } else {
            float h = local.width / want;
            local.y += (local.height - h) * 0.5f;
            local.height = h;
        }
    }
    if (type == Type::Filled) {
        float f = Clamp01(fillAmount);
        if (fillMethod == FillMethod::Horizontal) {
            // The rectangle and the source are cut by the same fraction, so the picture is
            // uncovered rather than squeezed. With amount 0.25, origin 1, width 200 and a 64-pixel
            // source, the last 50 units show the last 16 pixels.
            float w = local.width * f;
            float sw = src.width * f;
            if (fillOrigin == 1) {
                local.x += local.width - w;
                src.x += src.width - sw;
            }
            local.width = w;
            src.width = sw;
        } else {
            // Origin 0 fills from the bottom, which is the far end of y-down space.
            float h = local.height * f;
            float sh = src.height * f;
            if (fillOrigin == 0) {
                local.y += local.height - h;
                src.y += src.height - sh;
            }
            local.height = h;
            src.height = sh;
        }
        if (!sprite || !sprite->texture) {
            draw.Fill(gameObject(), local, c);
            return;
        }
    }
    draw.Picture(gameObject(), *sprite->texture, local, src, c);
}

// Expects a sprite with a texture, which Draw has checked. It cuts the rectangle and the source by
// four lines per axis and draws the resulting 3x3 grid cell by cell.
void Image::DrawSliced(UiDraw& draw, const Rect& local, Color c) {
    Rect src = sprite->TextureRect();
    // Border pixels are divided by the multiplier: at 2, a 20-pixel border is drawn 10 units wide.
    float m = pixelsPerUnitMultiplier > 0 ? 1 / pixelsPerUnitMultiplier : 1;
    // Texture borders: left, right, top (the sprite's "top" border), bottom.
    float sl = sprite->borderLeftBottom.x, sb = sprite->borderLeftBottom.y;
    float sr = sprite->borderRightTop.x, st = sprite->borderRightTop.y;
    float dl = sl * m, dr = sr * m, dt = st * m, db = sb * m;
    // Borders shrink together when the rectangle is smaller than them.
    if (dl + dr > local.width && dl + dr > 0) {
        // Two borders of 30 in a width of 40 are scaled by 40/60 to 20 each, which leaves no
        // middle column. The source borders stay whole, so the corners are squeezed, not cropped.
        float k = local.width / (dl + dr);
        dl *= k;
        dr *= k;
    }
    if (dt + db > local.height && dt + db > 0) {
        float k = local.height / (dt + db);
        dt *= k;
        db *= k;
    }
    float dx[4] = {local.x, local.x + dl, local.xMax() - dr, local.xMax()};
    float dy[4] = {local.y, local.y + dt, local.yMax() - db, local.yMax()};
    float sx[4] = {src.x, src.x + sl, src.xMax() - sr, src.xMax()};
    float sy[4] = {src.y, src.y + st, src.yMax() - sb, src.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            Rect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            // Borders of zero and fully squeezed middles give empty cells, which are skipped.
            if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0) continue;
            draw.Picture(gameObject(), *sprite->texture, d, s, c);
        }
}

} // namespace engine
