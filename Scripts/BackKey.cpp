/*
 * Routes each back press to exactly one outcome, tried in a fixed order: panel, device, then the
 * start screen's quit prompt. OnFrame does the routing and returns after the first match, so the
 * order of the branches is the priority. Only the start screen branch keeps state, the time of the
 * last hint.
 */
#include "BackKey.h"

#include "Morvane.h"
#include "Tip.h"
#include "VideoManager.h"
#include "core/Application.h"
#include "core/Stage.h"
#include "input/BackAction.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& BackKey::StaticType() {
    static const TypeInfo t = TypeBuilder<BackKey>("BackKey")
                                  .Field("backButton", &BackKey::backButton)
                                  .Field("closeButtons", &BackKey::closeButtons)
                                  .Field("quitHint", &BackKey::quitHint)
                                  .Field("quitWindow", &BackKey::quitWindow)
                                  .Build();
    return t;
}
const TypeInfo& BackKey::type() const { return StaticType(); }
TS_REGISTER_TYPE(BackKey)

namespace {
bool Shown(const Ref<Button>& b) { return b && b->gameObject().activeInHierarchy(); }

bool VideoShown() {
    const VideoManager* video = VideoManager::instance.get();
    return video && video->SkioImage && video->SkioImage->activeInHierarchy();
}
}  // namespace

void BackKey::OnFrame() {
    // Tested before Take, so a press during a video is not taken here.
    if (!BackAction::PressedThisFrame() || VideoShown()) return;  // a video ends by its own service
    if (!BackAction::Take()) return;
    for (const Ref<Button>& close : closeButtons)
        if (Shown(close)) {
            close->Click();
            return;
        }
    Morvane* device = Morvane::instance.get();
    if (device && device->morvaneState != MorvaneState::beforeEnter) {
        if (Shown(backButton))
            backButton->Click();
        else
            device->Back();
        return;
    }
    // Back leaves its own control on show: on the start screen the key means quit.
    const double now = stage().clock().unscaledTime();
    // With a window of 2, backs at 10.0 and 11.5 quit; a second one at 12.5 shows the hint again
    // and starts a new window. The far negative starting value keeps the first back from quitting.
    if (now - lastBack_ <= quitWindow) {
        Application::Quit();
        return;
    }
    lastBack_ = now;
    if (Tip* tip = Tip::instance.get()) tip->ShowTip(quitHint, quitWindow);
}

}  // namespace ts
