// Cards and the armour pieces they put on the hero.
//   card:  "color" (the persona colour: frame and face), "accent", "label" (the name),
//          "emblem" (one or two letters in the medallion)
//   armor: "slot" (chest, arm, hand or leg), "color", "accent"
#include "PaintKit.h"
#include "Painters.h"

namespace assetgen {

// Paints from back to front in the units of Space, whose origin is the centre and whose y points
// up; RoundRect takes a centre and half-sizes. Later fills cover earlier ones, so the order of the
// calls is the order of the layers.
Raster PaintCard(const Recipe& rc) {
    Space s = SizeOf(rc, 180, 270);
    Raster r(s.width, s.height);
    Rgba persona = rc.Colour("color", {0.2f, 0.45f, 0.95f, 1}), accent = rc.Colour("accent", {1, 0.9f, 0.4f, 1});
    std::string name = rc.Text("label", "CARD");
    Shape card = RoundRect(s.P(0, 0), {s.L(0.86f), s.L(1.31f)}, s.L(0.14f));
    Outlined(r, card, Solid(persona), s.L(0.03f));
    // The face is 0.1 units smaller than the card on each side, and that strip of plain persona
    // colour is the frame.
    Shape face = RoundRect(s.P(0, 0), {s.L(0.76f), s.L(1.21f)}, s.L(0.09f));
    r.Fill(face, Linear(s.P(0, 1.2f), Lighter(persona, 0.15f), s.P(0, -1.2f), Darker(persona, 0.65f)));
    r.Fill(Ring(s.P(0, 0.2f), s.L(0.66f), s.L(0.012f)), Solid(WithAlpha(accent, 0.6f)));

    // Medallion with the emblem letters.
    Shape medal = Circle(s.P(0, 0.2f), s.L(0.52f));
    // The glow goes down before the medallion, which covers its middle and leaves a halo around
    // the edge.
    r.FillSoft(medal, Solid(WithAlpha(Lighter(persona, 0.4f), 0.6f)), s.L(0.15f));
    // The gradient's centre sits up and to the left of the medallion's own, (-0.15, 0.38) against
    // (0, 0.2), which makes the disc look domed.
    Outlined(r, medal, Radial(s.P(-0.15f, 0.38f), s.L(0.75f), Lighter(persona, 0.55f), Darker(persona, 0.3f)),
             s.L(0.035f));
    r.Fill(Star(s.P(0, 0.2f), s.L(0.46f), s.L(0.3f), 12), Solid(WithAlpha(kWhite, 0.18f)));
    r.Fill(Ring(s.P(0, 0.2f), s.L(0.52f), s.L(0.03f)), Solid(accent));
    // Without an emblem the label's first character is used: "CARD" gives "C". An empty label
    // gives an empty emblem, as substr accepts position 0 there.
    std::string emblem = rc.Text("emblem", name.substr(0, 1));
    Label(r, emblem, s.P(0, 0.2f), s.L(0.7f), s.L(0.12f));
    Sheen(r, medal, 0.3f);

    // Name band at the foot, readable when the card is small in the card list.
    Outlined(r, RoundRect(s.P(0, -0.85f), {s.L(0.7f), s.L(0.22f)}, s.L(0.08f)), Solid(WithAlpha(kInk, 0.85f)),
             s.L(0.02f), accent);
    Label(r, name, s.P(0, -0.85f), s.L(1.25f), s.L(0.05f));
    r.Fill(RoundRect(s.P(0, 1.05f), {s.L(0.5f), s.L(0.05f)}, s.L(0.05f)), Solid(accent));
    // Last, so that the gloss lies over the name band and the medallion as well as the face.
    Sheen(r, card, 0.18f);
    return r;
}

// The slot is read before the raster is made because it picks the default size. Hand, leg and
// unknown names share 64 × 110; an unknown one is then reported in the final branch.
Raster PaintArmor(const Recipe& rc) {
    Rgba metal = rc.Colour("color", {0.2f, 0.45f, 0.95f, 1}), accent = rc.Colour("accent", {1, 0.85f, 0.25f, 1});
    std::string slot = rc.Text("slot", "chest");
    Space s = slot == "chest" ? SizeOf(rc, 150, 130) : slot == "arm" ? SizeOf(rc, 70, 100) : SizeOf(rc, 64, 110);
    Raster r(s.width, s.height);
    // Callers pass the top and bottom of the shape being filled, so each piece runs through the
    // whole light-to-dark range. The arm pad, centred at 0.1 with half-height 0.36, spans 0.46 to
    // -0.26. Change these together with the shape.
    auto plate = [&](Vec top, Vec bottom) { return Linear(top, Lighter(metal, 0.35f), bottom, Darker(metal, 0.45f)); };
    float rim = s.L(0.04f);
    if (slot == "chest") {
        Shape shield =
            Polygon({s.P(-0.66f, 0.5f), s.P(0.66f, 0.5f), s.P(0.6f, -0.05f), s.P(0, -0.58f), s.P(-0.6f, -0.05f)});
        Outlined(r, shield, plate(s.P(0, 0.5f), s.P(0, -0.58f)), rim);
        // The two strips meet at (0, -0.4) as a V, and the round gem is drawn over them.
        r.Fill(Capsule(s.P(-0.5f, 0.38f), s.P(0, -0.4f), s.L(0.04f)), Solid(accent));
        r.Fill(Capsule(s.P(0.5f, 0.38f), s.P(0, -0.4f), s.L(0.04f)), Solid(accent));
        Outlined(r, Circle(s.P(0, 0.1f), s.L(0.17f)), Radial(s.P(0, 0.12f), s.L(0.17f), kWhite, accent), s.L(0.03f));
        Sheen(r, shield);
    } else if (slot == "arm") {
        Shape pad = RoundRect(s.P(0, 0.1f), {s.L(0.28f), s.L(0.36f)}, s.L(0.2f));
        Outlined(r, pad, plate(s.P(0, 0.46f), s.P(0, -0.26f)), rim);
        r.Fill(Capsule(s.P(-0.2f, 0.12f), s.P(0.2f, 0.12f), s.L(0.05f)), Solid(accent));
        Sheen(r, pad);
    } else if (slot == "hand") {
        Shape guard = RoundRect(s.P(0, 0.1f), {s.L(0.23f), s.L(0.36f)}, s.L(0.12f));
        Outlined(r, guard, plate(s.P(0, 0.46f), s.P(0, -0.26f)), rim);
        // The fist reaches from -0.13 to -0.47 and the guard ends at -0.26, so the two overlap and
        // read as one piece.
        Outlined(r, Circle(s.P(0, -0.3f), s.L(0.17f)), plate(s.P(0, -0.13f), s.P(0, -0.47f)), rim);
        for (float y : {0.3f, 0.12f}) r.Fill(Capsule(s.P(-0.14f, y), s.P(0.14f, y), s.L(0.035f)), Solid(accent));
        Sheen(r, guard);
    } else if (slot == "leg") {
        Shape greave =
            Polygon({s.P(-0.25f, 0.38f), s.P(0.25f, 0.38f), s.P(0.2f, -0.45f), s.P(0, -0.52f), s.P(-0.2f, -0.45f)});
        Outlined(r, greave, plate(s.P(0, 0.38f), s.P(0, -0.52f)), rim);
        Outlined(r, Circle(s.P(0, 0.36f), s.L(0.13f)), Radial(s.P(0, 0.38f), s.L(0.13f), kWhite, accent), s.L(0.03f));
        r.Fill(Capsule(s.P(0, 0.15f), s.P(0, -0.35f), s.L(0.04f)), Solid(accent));
        Sheen(r, greave);
    } else {
        rc.Fail("/slot", "'" + slot + "' is not a slot: chest, arm, hand or leg");
    }
    return r;
}

}  // namespace assetgen
