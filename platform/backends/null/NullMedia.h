#pragma once

namespace ts {

class Stage;

// The null backend's sound, video and system services: a recording mixer, header-reading
// decoders for audio and video clips, a recording web-address opener, and preferences kept in
// memory (tests and headless runs never touch the user's own settings; a host that wants
// them on disk installs Preferences with a file afterwards).
void InstallNullMedia(Stage& stage);

}  // namespace ts
