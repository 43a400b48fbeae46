#pragma once
#include <string>
#include <vector>

#include "host/Options.h"

namespace ts {

class Stage;

// A control a finger cannot use as laid out: `kind` is "small" (its hit area under 48 dp on a
// side), "off screen" (its hit area, or a text's rectangle, not wholly on the screen) or
// "covered" (a press on part of it reaches `other`, another control or a caption, instead).
// `panel` names the hidden object that was opened to show it, empty on the screen as loaded.
struct LayoutProblem {
    std::string screen, panel, path, kind, other;
    float width = 0, height = 0;  // dp
};

// The problems of the stage as it stands on its screen now, `panel` being the opened one.
std::vector<LayoutProblem> LayoutProblemsOf(Stage& stage, const std::string& panel);

// Lays the stage out on one screen, first as loaded, then with each hidden child of a canvas
// shown in turn (with what it holds hidden), and collects what LayoutProblemsOf finds once each.
// False, with `error`, when the headless backend cannot start.
bool CheckLayout(const Options& options, const LayoutScreen& screen, std::vector<LayoutProblem>& problems,
                 std::string& error);

// "SCREEN[ with PANEL]: PATH: WxH dp, KIND[ by OTHER]".
std::string LayoutProblemLine(const LayoutProblem& p);

// `toystage check --layout`: every problem on every screen of `options`, one line each and a
// count (or, with --json, a list); kExitFailed when there is any.
int CheckLayouts(const Options& options);

}  // namespace ts
