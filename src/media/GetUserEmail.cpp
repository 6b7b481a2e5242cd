/*
 * Asks the platform bridge for the e-mail address once, at Start, and hands it to the text element
 * of this component's own object.
 */
#include "media/GetUserEmail.h"

#include "localization/TextElement.h"
#include "userdata/TovraPluginBridge.h"

TOVRA_REGISTER_TYPE(GetUserEmail, "GetUserEmail");

void GetUserEmail::Register(engine::TypeBuilder<GetUserEmail>& t) {
    t.Base<engine::Component>();
}

void GetUserEmail::Start() {
    Quarn::Framework::Localization::TextElement::SetText(gameObject(), TovraPluginBridge::GetUserEmail(),
                                                         "GetUserEmail");
}
