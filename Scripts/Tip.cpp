/*
 * Shows one caption at a time on a label with a close button, and plays voice clips on one audio
 * source. A caption stays until its delayed CloseTip call runs, so ShowTip and ChangeWord both
 * reset that call. Speak joins the two sides: it plays one line of a list and shows its words for
 * the length of the clip. PlayVoice picks the speaker.
 */
#include "Tip.h"

#include "Character.h"
#include "CyberCard.h"
#include "Morvane.h"
#include "Xtb.h"
#include "content/AssetField.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const RecordInfo& Tip::AudioContent::Record() {
    static const RecordInfo r = RecordBuilder<AudioContent>("AudioContent")
                                    .Field("audioClip", &AudioContent::audioClip)
                                    .Field("words", &AudioContent::words)
                                    .Build();
    return r;
}

const TypeInfo& Tip::StaticType() {
    static const TypeInfo t = TypeBuilder<Tip>("Tip")
                                  .Field("text", &Tip::text)
                                  .Field("textMesh", &Tip::textMesh)
                                  .Field("name", &Tip::name)
                                  .Field("CloseButton", &Tip::CloseButton)
                                  .Field("audioSource", &Tip::audioSource)
                                  .Field("audioList", &Tip::audioList)
                                  .Field("MainCnt", &Tip::MainCnt)
                                  .Op("ShowTip", +[](Tip& t, std::string word) { t.ShowTip(word, 2); })
                                  .Op("CloseTip", &Tip::CloseTip)
                                  .Op("ChangeWord", &Tip::ChangeWord)
                                  .Op("PlayVoice", &Tip::PlayVoice)
                                  .Op("PlaySound", &Tip::PlaySound)
                                  .Op("StopSound", &Tip::StopSound)
                                  .Op("CloseSound", &Tip::CloseSound)
                                  .Op("SetCnt", &Tip::SetCnt)
                                  .Build();
    return t;
}
const TypeInfo& Tip::type() const { return StaticType(); }
TS_REGISTER_TYPE(Tip)

void Tip::OnCreate() { instance = this; }

void Tip::ShowTip(const std::string& word, float time) {
    CloseTip();
    // A close still waiting belongs to the earlier caption and would cut this one short.
    CancelInvoke("CloseTip");
    CloseButton->SetActive(true);
    textMesh->text = word;
    Invoke("CloseTip", time);
    isShow = true;
}

void Tip::CloseTip() {
    textMesh->text.clear();
    isShow = false;
    CloseButton->SetActive(false);
}

// Swaps the words and restarts the close delay at two seconds; unlike ShowTip it leaves isShow and
// the close button as they are.
void Tip::ChangeWord(const std::string& word) {
    textMesh->text = word;
    CancelInvoke("CloseTip");
    Invoke("CloseTip", 2.0f);
}

void Tip::PlaySound(const std::string& path) {
    Resources* r = Resources::Of(stage());
    std::shared_ptr<AudioClip> clip = r ? r->Load<AudioClip>(path) : nullptr;
    audioSource->PlayOneShot(clip, 1);
    // A path that loads nothing leaves the previous clip's length in place.
    if (clip) curLength = clip->length;
}

void Tip::StopSound() { audioSource->Stop(); }

void Tip::CloseSound() {
    audioSource->Stop();
    CloseTip();
}

void Tip::SetCnt() {}

void Tip::Speak(const std::vector<AudioContent>& lines, int& index) {
    if (lines.empty()) return;
    // The index belongs to the caller, so a value outside this list starts again at 0.
    if (index < 0 || size_t(index) >= lines.size()) index = 0;
    const AudioContent& line = lines[size_t(index)];
    audioSource->PlayOneShot(line.audioClip, 1);
    // A line without a clip counts as 0 seconds, which is then also its caption's time.
    curLength = line.audioClip ? line.audioClip->length : 0.f;
    ShowTip(line.words, curLength);
    // With three lines the index goes 0, 1, 2 and back to 0.
    index = size_t(index) + 1 >= lines.size() ? 0 : index + 1;
}

void Tip::PlayVoice() {
    if (isShow) audioSource->Stop();
    Morvane* device = Morvane::instance.get();
    // A card without voice clips is passed over; the turn then goes to the blade while it is
    // visible, next to the character, and last to the list held here.
    if (device && device->curCard && !device->curCard->audioClipsV.empty()) {
        device->curCard->PlayCardVoice();
    } else if (Xtb* blade = Xtb::instance.get(); blade && blade->img && blade->img->activeInHierarchy()) {
        blade->PlayDollVoice();
    } else if (device && device->curChar) {
        device->curChar->PlayCharVoice();
    } else {
        Speak(audioList, MainCnt);
    }
}

}  // namespace ts
