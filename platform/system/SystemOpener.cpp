/*
 * Keeps the opener as a service of the stage, which takes ownership on Install.
 */
#include "system/SystemOpener.h"

#include "core/Stage.h"

namespace ts {

SystemOpener* SystemOpener::Of(const Stage& stage) { return stage.service<SystemOpener>(); }

void SystemOpener::Install(Stage& stage, std::unique_ptr<SystemOpener> opener) { stage.SetService(std::move(opener)); }

}  // namespace ts
