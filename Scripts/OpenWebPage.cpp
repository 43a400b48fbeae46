#include "OpenWebPage.h"

#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "system/OpenURL.h"

namespace ts {

const TypeInfo& OpenWebPage::StaticType() {
    static const TypeInfo t =
        TypeBuilder<OpenWebPage>("OpenWebPage").Field("url", &OpenWebPage::url).Op("Open", &OpenWebPage::Open).Build();
    return t;
}
const TypeInfo& OpenWebPage::type() const { return StaticType(); }
TS_REGISTER_TYPE(OpenWebPage)

void OpenWebPage::Open() {
    if (url.find_first_not_of(" \t\r\n\v\f") == std::string::npos) {
        Log::Warning("URL为空！", this);
        return;
    }
    OpenURL(stage(), url);  // anything but a web address is refused there, with its text
}

}  // namespace ts
