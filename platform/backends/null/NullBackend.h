#pragma once

namespace ts {

class Stage;

// The deterministic backend for tests and runs without a display: every engine service is
// present and does its work, and what a real backend would have shown or played is recorded
// instead. Install it before loading a stage.
void InstallNullBackend(Stage& stage);

}  // namespace ts
