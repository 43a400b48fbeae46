/*
 * Turns a label into one text draw item followed by its styled runs. The component's fields form a
 * base style, which either goes out as a single run or seeds the rich-text parser, and sizes are
 * converted to pixels at the end.
 */
#include "ui/Text.h"

#include "reflect/TypeBuilder.h"
#include "ui/RichTextParser.h"
#include "ui/ScreenRect.h"

namespace ts {

const TypeInfo& Text::StaticType() {
    static const TypeInfo t = TypeBuilder<Text>("Text", &Graphic::StaticType())
                                  .Field("text", &Text::text)
                                  .Field("fontSize", &Text::fontSize)
                                  .Field("fontStyle", &Text::fontStyle)
                                  .Field("alignment", &Text::alignment)
                                  .Field("richText", &Text::richText)
                                  .Build();
    return t;
}
const TypeInfo& Text::type() const { return StaticType(); }
TS_REGISTER_TYPE(Text)

const TypeInfo& RichText::StaticType() {
    static const TypeInfo t = TypeBuilder<RichText>("RichText", &Text::StaticType()).Build();
    return t;
}
const TypeInfo& RichText::type() const { return StaticType(); }
TS_REGISTER_TYPE(RichText)

void Text::Draw(DrawContext& ctx, int canvasOrder, const Rect* clip) const {
    if (text.empty()) return;
    const RectTransform& rt = *rectTransform();
    float scale = rt.lossyScale().y;  // canvas units to pixels
    TextRun base;
    // Set before parsing, since the parser multiplies the alpha of tag colours by this one.
    base.color = drawColor();
    base.size = float(fontSize);
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
    std::vector<TextRun> runs;
    if (richText) {
        ParseRichText(text, base, runs);
    } else {
        base.text = text;
        runs.push_back(std::move(base));
    }
    DrawItem& item = BeginItem(ctx, DrawKind::text, canvasOrder, clip);
    // A rotated label gets the upright box around its corners.
    item.rect = ScreenBounds(rt);
    item.alignment = alignment;
    for (TextRun& r : runs) {
        // Scaled after parsing so that sizes from tags are converted as well: at scale 2, a base
        // of 14 becomes 28 and <size=20> becomes 40.
        r.size *= scale;
        ctx.list().Run(std::move(r));
    }
}

}  // namespace ts
