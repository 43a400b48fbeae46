#pragma once
#include <string>

#include "reflect/Enum.h"
#include "ui/Graphic.h"

namespace ts {

TS_ENUM(FontStyle, Normal, Bold, Italic, BoldItalic)

// A text label in its UI rectangle, wrapped at its width. The backend chooses the typeface.
class Text : public Graphic {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string text;
    int fontSize = 14;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = false;  // read <b>, <i>, <color=…>, <size=…> tags (ui/RichTextParser.h)

    void Draw(DrawContext& ctx, int canvasOrder, const Rect* clip) const override;
};

// A label that reads rich-text tags.
class RichText : public Text {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    RichText() { richText = true; }
};

}  // namespace ts
