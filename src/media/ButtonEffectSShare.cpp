#include "media/ButtonEffectSShare.h"

#include "media/ButtonEffectSendEmail.h"
#include "textentry/CustomInputField.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/device/Os.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"

TOVRA_REGISTER_TYPE(ButtonEffectSShare, "ButtonEffectSShare");

void ButtonEffectSShare::Register(engine::TypeBuilder<ButtonEffectSShare>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("emailSentSFX", &ButtonEffectSShare::emailSentSFX);
    t.Setting("emailAdress", &ButtonEffectSShare::emailAdress);
    t.Setting("subject", &ButtonEffectSShare::subject);
    t.Setting("body", &ButtonEffectSShare::body);
    t.Message("OnPointerUp", static_cast<void (ButtonEffectSShare::*)()>(&ButtonEffectSShare::OnPointerUp));
}

std::string ButtonEffectSShare::SharedFilePath() {
    return engine::AppData::Path() + "/share/expl.jpg";
}

void ButtonEffectSShare::Start() {
    diagnosticsCamera = engine::Ref<engine::Camera>(ButtonEffectSendEmail::FindDiagnosticsCamera());
}

void ButtonEffectSShare::OnPointerUp() {
    std::vector<std::uint8_t> jpeg = ButtonEffectSendEmail::Snapshot(diagnosticsCamera.get());
    // Empty covers a missing camera, a missing target and a failed encoding alike, and leaves an
    // earlier file untouched.
    if (jpeg.empty()) {
        engine::Log::Warning("Nothing to share: there is no picture of the \"DiagnosticsCamera\".");
        return;
    }
    const std::string path = SharedFilePath();
    // The folder has to exist before the write, which goes to a path inside it.
    engine::Files::EnsureDirectory(engine::AppData::Path() + "/share");
    if (!engine::ImageCodec::WriteFileAtomic(path, jpeg)) {
        engine::Log::Warning("The picture to share cannot be written to " + path + ".");
        return;
    }
    engine::Log::Info("Sharing " + path);
    engine::Os::ShareFile(path, "image/jpeg");
}
