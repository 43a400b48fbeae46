/*
 * Gives a stage recording sound and video, then an address opener, vibration and preferences,
 * these last three only where none is installed yet, so a host's earlier choice stays.
 */
#include "backends/null/NullMedia.h"

#include "backends/null/NullAudio.h"
#include "backends/null/NullHaptics.h"
#include "backends/null/NullOpener.h"
#include "backends/null/NullVideo.h"
#include "content/Preferences.h"

namespace ts {

void InstallNullMedia(Stage& stage) {
    InstallNullAudio(stage);
    InstallNullVideo(stage);
    if (!SystemOpener::Of(stage)) SystemOpener::Install(stage, std::make_unique<NullOpener>());
    if (!Haptics::Of(stage)) Haptics::Install(stage, std::make_unique<NullHaptics>());
    if (!Preferences::Of(stage)) Preferences::Install(stage, {});
}

}  // namespace ts
