#pragma once

#include "engine/core/Component.h"

namespace engine {

class Camera;

// A picture of its element: the element and everything under it are drawn into the target picture
// of `camera` (width x height pixels; made when the camera has none of that size) whenever the
// camera draws, besides showing on screen as usual. A disabled camera draws only when asked
// (Camera::Render), which is how a piece of a screen becomes a picture to send.
class ElementPicture : public Component {
public:
    Ref<Camera> camera;
    int width = 1000;
    int height = 620;

    static void Register(TypeBuilder<ElementPicture>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Camera> drawnBy_;
    int step_ = 0;
};

} // namespace engine
