#pragma once
// A toggle's state kept in the stage's preferences under a key, as 1 or 0: how the toggles that
// remember themselves read and write it.
#include <optional>
#include <string_view>

#include "content/Preferences.h"
#include "core/Stage.h"

namespace ts {

// The state kept under `key`; none without preferences or with nothing kept there.
inline std::optional<bool> KeptToggleState(const Stage& stage, std::string_view key) {
    const Preferences* p = Preferences::Of(stage);
    if (!p || !p->HasKey(key)) return std::nullopt;
    return p->GetInt(key) == 1;
}

// Keeps `on` under `key`, saved in the background; without preferences, nothing.
inline void KeepToggleState(Stage& stage, std::string_view key, bool on) {
    if (Preferences* p = Preferences::Of(stage)) {
        p->SetInt(key, on ? 1 : 0);
        p->SaveInBackground();
    }
}

}  // namespace ts
