/*
 * Turns the text of an input script into a list of timed steps. ParseInputScript goes line by
 * line, Split cuts a line into words, and Step reads the verb, checks its arguments and appends a
 * step. A running time is carried from line to line: wait, at and drag move it on, and a step
 * records the time at which it starts. The first bad line ends the parse with its number in the
 * error; the steps read before it stay in the result.
 */
#include "scripting/InputScript.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "content/FileCheck.h"
#include "reflect/JsonText.h"

namespace ts {
namespace {

// Words of a line: runs of non-space characters, or "double-quoted" text (object names may
// hold spaces); a # outside quotes starts a comment.
bool Split(std::string_view line, std::vector<std::string>& words, std::string& error) {
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // There are no escapes: the word is exactly what stands between two quotes, and ""
            // gives an empty word.
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "a quote is not closed";
                return false;
            }
            words.emplace_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A # ends a word even with no blank before it, so a#b gives the word a and the rest
            // is a comment.
            size_t end = line.find_first_of(" \t\r#", i);
            if (end == std::string_view::npos) end = line.size();
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool Number(const std::string& word, double& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // from_chars also reads inf and nan. They are refused here, as a nan would pass range tests
    // such as seconds < 0.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out);
}

// A headless run lasts as long as its script: a step months away would keep it going for days.
// A week leaves room for the monkey's longest runs, whose written scripts must read back.
constexpr double kLongestScript = 7 * 86400;  // seconds

bool Within(double time, std::string& error) {
    if (time <= kLongestScript) return true;
    error = "the script would run past " + std::to_string(int(kLongestScript)) + " s (a week)";
    return false;
}

// TARGET at words[at...]: PATH | world X Y [Z] | screen X Y. Moves `at` past it.
bool Target(const std::vector<std::string>& w, size_t& at, ScriptTarget& out, std::string& error) {
    if (at >= w.size()) {
        error = "a target is missing: an object path, 'world X Y' or 'screen X Y'";
        return false;
    }
    if (w[at] != "world" && w[at] != "screen") {
        // A word other than world or screen is taken as an object path unchecked, since no stage
        // is at hand here.
        out = {ScriptTarget::Kind::object, w[at++], {}};
        return true;
    }
    const bool world = w[at] == "world";
    ++at;
    double v[3] = {0, 0, 0};
    // The third number is optional and for world alone. In "world 1 2 to world 3 4" the word after
    // 2 is no number, so two are taken, z stays 0 and "to" is left for drag to read.
    const size_t count = world && at + 2 < w.size() && Number(w[at + 2], v[2]) ? 3 : 2;
    for (size_t k = 0; k < 2; ++k)
        if (at + k >= w.size() || !Number(w[at + k], v[k])) {
            error = std::string(world ? "world" : "screen") + " needs two numbers";
            return false;
        }
    // Tested before the conversion below, because a double outside float's range has no defined
    // float value.
    for (double c : v)
        if (std::fabs(c) > FLT_MAX) {
            error = "a coordinate beyond a float's range (about 3.4e38)";
            return false;
        }
    at += count;
    out = {world ? ScriptTarget::Kind::world : ScriptTarget::Kind::screen,
           {},
           Vector3(float(v[0]), float(v[1]), float(v[2]))};
    return true;
}

bool Step(std::string_view line, const std::vector<std::string>& w, int number, double& time, InputScript& script,
          std::string& error) {
    const std::string& verb = w[0];
    // The line as written, without trailing comment and outer blanks: "  click Door # open" is
    // kept as "click Door".
    std::string shown(line.substr(0, line.find(" #")));
    shown.erase(0, shown.find_first_not_of(" \t"));
    shown.erase(shown.find_last_not_of(" \t\r") + 1);
    ScriptStep step;
    step.line = number;
    step.text = shown;
    // Taken before a drag adds its duration, so it is the moment the step begins.
    step.time = time;
    size_t at = 1;
    double seconds = 0;
    if (verb == "wait" || verb == "at") {
        if (w.size() != 2 || !Number(w[1], seconds) || seconds < 0) {
            error = verb + " needs a number of seconds >= 0";
            return false;
        }
        // The slack forgives rounding in summed waits: three waits of 0.1 add up to slightly more
        // than 0.3, and "at 0.3" must still be accepted after them.
        if (verb == "at" && seconds + 1e-9 < time) {
            error = "at " + w[1] + " goes back in time (the script is at " + std::to_string(time) + " s)";
            return false;
        }
        time = verb == "wait" ? time + seconds : seconds;
        if (!Within(time, error)) return false;
        // wait and at add no step of their own, so the end is raised here; a wait on the last line
        // still lengthens the script.
        script.end = std::max(script.end, time);
        return true;
    }
    if (verb == "press" || verb == "move" || verb == "click") {
        step.kind = verb == "press"  ? ScriptStep::Kind::press
                    : verb == "move" ? ScriptStep::Kind::move
                                     : ScriptStep::Kind::click;
        if (!Target(w, at, step.target, error)) return false;
    } else if (verb == "release") {
        step.kind = ScriptStep::Kind::release;
        // A release may stand alone; a target is read only when more words follow.
        step.hasTarget = w.size() > 1;
        if (step.hasTarget && !Target(w, at, step.target, error)) return false;
    } else if (verb == "back") {
        step.kind = ScriptStep::Kind::back;
    } else if (verb == "seed") {
        step.kind = ScriptStep::Kind::seed;
        // Nineteen digits stay below the 64-bit limit of about 1.8e19, so stoull cannot overflow
        // and throw.
        const bool whole = w.size() == 2 && !w[1].empty() && w[1].size() <= 19 &&
                           w[1].find_first_not_of("0123456789") == std::string::npos;
        if (!whole) {
            error = "seed needs a whole number";
            return false;
        }
        step.seed = std::stoull(w[1]);
        at = 2;
    } else if (verb == "drag") {
        step.kind = ScriptStep::Kind::drag;
        if (!Target(w, at, step.target, error)) return false;
        if (at >= w.size() || w[at] != "to") {
            error = "drag needs: drag TARGET to TARGET over SECONDS";
            return false;
        }
        ++at;
        if (!Target(w, at, step.to, error)) return false;
        // In "drag A to B over 0.5" the second Target leaves `at` on "over", and exactly one word,
        // the duration, must follow it.
        if (at + 2 != w.size() || w[at] != "over" || !Number(w[at + 1], step.duration) || step.duration < 0) {
            error = "drag needs: drag TARGET to TARGET over SECONDS";
            return false;
        }
        at = w.size();
        // The next step starts when the drag ends: one of 0.5 s begun at 2 s moves the time to
        // 2.5.
        time += step.duration;
        if (!Within(time, error)) return false;
    } else if (verb == "expect") {
        // expect FIELD == VALUE (or !=); the value is the rest of the line, JSON or else plain text.
        const size_t eq = w.size() < 3 ? std::string_view::npos : line.find(w[2], line.find(w[1]) + w[1].size());
        // eq is the place of the operator in the raw line, searched for after the field. The size
        // test comes first because w[2] exists only with three words or more.
        if (w.size() < 3 || (w[2] != "==" && w[2] != "!=") || eq == std::string_view::npos) {
            error = "expect needs: expect Type.field == VALUE (or !=)";
            return false;
        }
        step.kind = ScriptStep::Kind::expect;
        step.field = w[1];
        step.equal = w[2] == "==";
        // Cut from the raw line and not from the words, since Split drops the quotes that a JSON
        // string needs and breaks the value at blanks.
        std::string value(line.substr(eq + 2));
        if (size_t hash = value.find(" #"); hash != std::string::npos) value.resize(hash);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        if (value.empty()) {
            error = "expect needs a value after " + w[2];
            return false;
        }
        std::string notJson;
        // The parser's message is dropped on purpose: text that is not JSON is no error here but
        // is kept as a string.
        if (!ParseJson(value, step.expected, notJson)) step.expected = value;
        at = w.size();
    } else {
        error = "unknown step '" + Excerpt(verb) + "'";
        return false;
    }
    // A verb leaves `at` behind the last word it understood, so leftovers show here: "back now"
    // stops at 1 of 2 words and names 'now'.
    if (at != w.size()) {
        error = "unexpected '" + Excerpt(w[at]) + "'";
        return false;
    }
    script.steps.push_back(std::move(step));
    script.end = std::max(script.end, time);
    return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, const std::string& file, InputScript& out, std::string& error) {
    out = {file, {}, 0};
    double time = 0;
    int number = 0;
    // The <= lets an empty text, or the empty rest after a final newline, through as one last
    // blank line; start then passes the size and ends the loop.
    for (size_t start = 0; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> words;
        std::string problem;
        // The limits on line count and length are tested before Split, so an oversized line is not
        // cut into words. number counts from 0, and messages add 1.
        if (size_t(number) >= kMaxScriptLines)
            problem = "more than " + std::to_string(kMaxScriptLines) + " lines";
        else if (line.size() > kMaxScriptLineBytes)
            problem = "a line of " + std::to_string(line.size()) + " bytes; a line holds at most " +
                      std::to_string(kMaxScriptLineBytes);
        else if (Split(line, words, problem) && !words.empty() && out.steps.size() >= kMaxScriptSteps)
            problem = "more than " + std::to_string(kMaxScriptSteps) + " steps";
        // A problem found above keeps Step from running on that line. A line without words is
        // blank or a comment and is passed over.
        if (!problem.empty() || (!words.empty() && !Step(line, words, number + 1, time, out, problem))) {
            error = file + ":" + std::to_string(number + 1) + ": " + problem;
            return false;
        }
    }
    return true;
}

bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error) {
    std::string text;
    // The reader returns its problem as text, empty on success, which is turned into this
    // function's bool and error.
    if (std::string problem = ReadWholeFile(file, text); !problem.empty()) {
        error = file.string() + ": the input script " + problem;
        return false;
    }
    return ParseInputScript(text, file.string(), out, error);
}

}  // namespace ts
