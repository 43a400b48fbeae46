#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace ts {

class Stage;

// Writes what design mode changed on a stage back into its stage.json. The file's text is
// patched where the changed values stand: new keys and objects go in beside their siblings,
// spaced like them; every other byte (key order, spacing, number forms, fields nobody here
// understands) stays as it was. The file is replaced
// atomically; a failure leaves it as it was.
//
// Objects a component made for the moment (GameObject::transient) are never written. A change
// that the text cannot take without rewriting what it does not understand (an object moved to
// another parent, siblings put in another order) is refused as a whole.
class StageSave {
public:
    // Right after `stage` was loaded from `folder`, before anything changed it. Null, with
    // `error`, when the file cannot be read again or does not match the stage.
    static std::unique_ptr<StageSave> Begin(const Stage& stage, const std::filesystem::path& folder,
                                            std::string& error);
    ~StageSave();

    // Writes the changes made since Begin (or since the last save). `message` says what
    // happened: "stage.json: 2 changes saved", "...: no change to save", or why nothing was
    // written; false in that last case.
    bool Save(const Stage& stage, std::string& message);

    // The text the changes since the last save make, without writing it; false, with `error`,
    // when they cannot be written.
    bool Patch(const Stage& stage, std::string& text, size_t& changes, std::string& error) const;

private:
    struct State;
    explicit StageSave(std::filesystem::path file);
    bool Follow(const Stage& stage, std::string text, std::string& error);  // text and stage from here on

    std::filesystem::path file_;
    std::unique_ptr<State> state_;
};

}  // namespace ts
