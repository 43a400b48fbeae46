#pragma once
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSource.h"
#include "core/Component.h"
#include "reflect/TypeInfo.h"
#include "ui/Text.h"

namespace ts {

// The caption service: a line of words shown for a while, and the channel voice lines are
// spoken on.
class Tip : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // A voice line: a spoken clip and the caption shown while it is heard.
    struct AudioContent {
        std::shared_ptr<AudioClip> audioClip;
        std::string words;
        static const RecordInfo& Record();
    };

    inline static Ref<Tip> instance;

    Ref<Text> text;
    Ref<RichText> textMesh;  // the caption label
    bool isShow = false;
    std::string name;
    Ref<GameObject> CloseButton;
    Ref<AudioSource> audioSource;  // the voice channel
    float curLength = 0;           // seconds
    std::vector<AudioContent> audioList;
    int MainCnt = 0;

    void ShowTip(const std::string& word, float time);
    void CloseTip();
    void ChangeWord(const std::string& word);
    void PlayVoice();
    void PlaySound(const std::string& path);
    void StopSound();
    void CloseSound();
    void SetCnt();

    // The next line of `lines` with its caption, as every owner of voice lines speaks it;
    // `index` wraps. An empty list says nothing.
    void Speak(const std::vector<AudioContent>& lines, int& index);

protected:
    void OnCreate() override;
};

}  // namespace ts
