#pragma once
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ILogoItem.h"
#include "core/Component.h"
#include "reflect/Enum.h"
#include "runtime/Ref.h"

namespace ts {

class GameObject;

// Which renderer the logos of a ring use.
TS_ENUM(LogoRenderMode, UGUI, SpriteRenderer)

// Lays the children of its object (the logos, inactive ones included) out evenly on a circle,
// smaller as there are more, and keeps them there: a cheap change check every fourth frame and
// whenever its children change. Runs while the stage is designed too, with commands to add
// logos from a template, remove them, convert them between UI images and sprite renderers, and
// write a layout diagnosis to the log.
class MultiLogoList : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    LogoRenderMode renderMode = LogoRenderMode::UGUI;
    Ref<GameObject> logoPre;                  // the template AddLogo clones
    float radius = 100;                       // pixels
    Vector2 baseSize{100, 100};               // pixels: one logo alone
    float pixelToWorld = 0.01f;               // world units per pixel, for sprite logos and plain children
    bool keepAspect = true;                   // sprite logos keep their aspect ratio
    std::string sortingLayerName = "Default"; // for sprite logos; empty leaves it alone
    int orderInLayer = 0;
    float scaleMultiplier = 0.9f;             // shrink per additional logo, 0.1 to 1
    float countFactor = 0.1f;                 // the size scale many logos approach
    bool autoRefresh = true;
    Ref<Image> alphaSource;                   // every logo follows its transparency
    Ref<SpriteRenderer> alphaSourceSprite;    // the same, when alphaSource is not set
    bool normalizeAnchors = true;             // UI logos get centred anchors and pivot
    bool autoHideUnusedRenderer = true;       // switch off the renderer of the kind not used

    static constexpr int DirtyCheckInterval = 4;     // frames
    static constexpr float PositionEpsilon = 0.0001f;  // squared distance, in the child's units

    void Refresh();
    GameObject* AddLogo(std::shared_ptr<Sprite> sprite);
    void ClearAllImages();
    void ConvertChildrenToCurrentMode();
    void DumpLayout();
    void RequestAutoRefresh() { TryAutoRefresh(); }

    // Ring positions in pixels: the centre for one, left and right for two, a fixed triangle
    // for three, else evenly from the top counter-clockwise.
    static std::vector<Vector2> ComputePositions(int count, float r);
    float SizeScale(int count) const;
    bool IsDirty() const;
    int layoutCount() const { return cachedChildCount; }
    std::vector<Vector2> Positions() const;  // where each child is now, in its own units

protected:
    void OnActivate() override { Refresh(); }
    void OnFrame() override;
    void OnChildrenChanged() override;
    void OnSettingsEdited() override;

private:
    using Item = std::variant<UguiItem, SpriteItem, RawTransformItem>;
    static ILogoItem& AsItem(Item& item);
    Item GetItem(Transform& t);
    Item ItemFor(Transform& t) const;  // GetItem without the warning
    void HideOtherRenderer(Transform& t, const Item& used) const;
    void TryAutoRefresh();
    void DoRefresh();
    void UpdateSnapshot(const std::vector<Vector2>& positions);
    std::shared_ptr<Sprite> GetChildSprite(const Transform& t) const;
    float GetSourceAlpha() const;
    void ApplyAlpha(float a);
    void ConfigureRenderer(GameObject& go, std::shared_ptr<Sprite> sprite);

    std::set<uint64_t> warnedChildren;  // children already warned about having no renderer
    int cachedChildCount = -1;          // -1: never laid out
    std::vector<std::shared_ptr<Sprite>> cachedSprites;
    std::vector<Vector2> cachedTargets;
    LogoRenderMode cachedMode = LogoRenderMode::UGUI;
    float cachedRadius = 0;
    Vector2 cachedBaseSize;
    float cachedScaleMultiplier = 0;
    float cachedCountFactor = 0;
    float cachedPixelToWorld = 0;
    bool cachedKeepAspect = false;
    bool isRefreshing = false;
    int dirtyCheckCounter = 0;
};

}  // namespace ts
