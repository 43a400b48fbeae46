#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace ts {

class DecodeAhead;

// The typefaces text is drawn in, found by fontconfig (in the browser: the files packed with
// the page): a sans-serif face first, and a face for Chinese (and the rest of East Asia) as the
// fallback for characters the first lacks.
// Bold and italic use the families' own bold and italic faces, or slant and embolden the
// regular ones where there are none. Fonts are opened at a size on first use and kept.
class Fonts {
public:
    static constexpr int kPrimary = 0, kFallback = 1;

    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // False when no face was found at all (reported once): no text is drawn.
    bool ok() const { return !faces_[kPrimary][0].file.empty(); }
    // The face (kPrimary or kFallback) that draws the character.
    int FaceFor(char32_t codePoint, int pixels, bool bold, bool italic);
    // Null when the face cannot be opened (reported once).
    TTF_Font* Get(int face, int pixels, bool bold, bool italic);
    // The file of a face, for messages and tests.
    const std::string& FileOf(int face) const { return faces_[face][0].file; }

    // From now on a font of each style of the primary face, and of the fallback's once it has
    // been used, is kept opened on a thread of `ahead`, a sample drawn in it: a size not drawn
    // before takes it and only sets its size, instead of opening the file in the frame (a
    // millisecond, several for a face of East Asian characters).
    void OpenAhead(const std::shared_ptr<DecodeAhead>& ahead);
    // Fonts this thread opened itself, for tests.
    int openedHere() const { return openedHere_; }

private:
    struct Spares;  // opened ahead, not taken yet
    struct Face {
        std::string file;
        int index = 0;
        int synthetic = 0;  // TTF_STYLE_* that SDL2_ttf adds because the file lacks it
    };
    // Fills faces_, one implementation for desktops, one for the browser.
    void FindFaces();
    static const char* const kFinder;  // what finds the faces, for messages
    void AskSpare(int face, int style);

    Face faces_[2][4];                                     // [family][bold + 2 * italic]
    std::map<std::tuple<int, int, int>, TTF_Font*> open_;  // (face, style, pixels)
    std::shared_ptr<Spares> spares_;
    std::weak_ptr<DecodeAhead> ahead_;
    int openedHere_ = 0;
};

}  // namespace ts
