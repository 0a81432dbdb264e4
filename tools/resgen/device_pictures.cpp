// The pictograms of the built-in device types: one drawing per family of device, on a rounded tile
// in its group's colour; numbered variants of a family carry their number in a badge.
#include "device_pictures.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "pictogram.h"

namespace {

// The near-white used for almost every main shape. StyleOf and the tile gradient in BuiltinGroups
// also mix toward it.
const Col White{0.97f, 0.97f, 0.97f};
// A light grey for secondary surfaces: the folder tab, printer paper, the package's left face and
// the CCTV front face.
const Col Paper{0.86f, 0.88f, 0.90f};

// Three shades of one group colour. Every family draws only with these, White and Paper, so all
// types in a group share one palette.
struct Style {
  Col base, dark, light;
};

// dark is base passed through Scale with 0.42; light is base passed to Mix with White at 0.55.
// Both depend only on the group colour, so BuiltinGroups computes them once per group.
Style StyleOf(Col base) { return {base, Scale(base, 0.42f), Mix(base, White, 0.55f)}; }

using Family = void (*)(Canvas&, const Style&, int variant);

// ---- Shared parts

void Badge(Canvas& c, const Style& s, const std::string& text) {
  // The badge sits in the lower right of the 200×200 tile, centred at (153,153). A dark disc of
  // radius 25 under a White disc of radius 21 leaves a 4-unit dark rim.
  c.Fill(Circle(153, 153, 25), s.dark);
  c.Fill(Circle(153, 153, 21), White);
  // Text longer than one character gets size 3.0 instead of 4.0. Every caller in the table passes
  // a single digit or letter, so 4.0 is what appears.
  c.Text(text, 153, 153, text.size() > 1 ? 3.0f : 4.0f, 2.2f, s.dark);
}

// Variant 1 gets no badge, so the first member of a family stays unmarked. For example, "bridge"
// is plain while "bridge2" carries "2".
void NumberBadge(Canvas& c, const Style& s, int variant) {
  if (variant > 1) Badge(c, s, std::to_string(variant));
}

// A White disc of radius r with dark grid lines inside it, usable at any size (radius 22 to 62
// here).
void GlobeAt(Canvas& c, const Style& s, float cx, float cy, float r) {
  c.Fill(Circle(cx, cy, r), White);
  // Lines are clipped to a disc 3 units smaller, so a White rim of 3 stays around the globe.
  const Sdf inside = Circle(cx, cy, r - 3);
  // Line width follows the radius but never drops below 1.2. r=62 gives about 2.07; r=30 gives
  // 30/30=1.0, raised to 1.2.
  const float w = std::max(1.2f, r / 30);
  // One vertical meridian, the equator and two parallels at r/2 above and below it, unioned and
  // then clipped to the inner disc.
  c.Fill(Intersect(inside, Union(Union(Seg(cx, cy - r, cx, cy + r, w), Seg(cx - r, cy, cx + r, cy, w)),
                                 Union(Seg(cx - r, cy - r / 2, cx + r, cy - r / 2, w),
                                       Seg(cx - r, cy + r / 2, cx + r, cy + r / 2, w)))),
         s.dark);
  // The curved meridians are an elliptical shell. For r=62 and w≈2.07, the outer ellipse is about
  // 29.97×62 and the inner about 25.83×57.86, leaving a band roughly 4 wide at the sides.
  c.Fill(Intersect(inside, Subtract(Ellipse(cx, cy, r * 0.45f + w, r), Ellipse(cx, cy, r * 0.45f - w, r - 2 * w))),
         s.dark);
}

// Proportions follow the half-sizes hw and hh. For Desktop's default (60,42), the screen inset is
// 0.12·60=7.2, giving a 52.8×34.8 screen. The neck is centred at cy+50.4 and the foot at cy+60.9.
void MonitorAt(Canvas& c, const Style& s, float cx, float cy, float hw, float hh) {
  c.Fill(Box(cx, cy, hw, hh, hw * 0.1f), White);
  c.Fill(Box(cx, cy, hw - hw * 0.12f, hh - hw * 0.12f, 2), s.dark);
  c.Fill(Box(cx, cy + hh + hh * 0.2f, hw * 0.12f, hh * 0.2f), White);
  c.Fill(Box(cx, cy + hh + hh * 0.45f, hw * 0.5f, hh * 0.1f, hh * 0.08f), White);
}

// The tab is drawn first, left of centre and above the body's top edge, so the body drawn after it
// covers the tab's lower part. At (100,108,64,46) the tab spans y 45.9–68.9 and the body starts at
// y 62.
void FolderAt(Canvas& c, float cx, float cy, float hw, float hh) {
  c.Fill(Box(cx - hw * 0.45f, cy - hh - hh * 0.1f, hw * 0.45f, hh * 0.25f, 5), Paper);
  c.Fill(Box(cx, cy, hw, hh, 8), White);
}

// k scales the whole figure; at k=1 around (100,100) the head is centred at y 68 with radius 24.
void PersonAt(Canvas& c, Col col, float cx, float cy, float k) {
  c.Fill(Circle(cx, cy - 32 * k, 24 * k), col);
  // The rounded box spans cy+4k to cy+72k. Intersecting it with the square-cornered box spanning
  // cy to cy+60k keeps the rounded shoulders and cuts the bottom flat at cy+60k.
  c.Fill(Intersect(Box(cx, cy + 38 * k, 48 * k, 34 * k, 30 * k), Box(cx, cy + 30 * k, 60 * k, 30 * k)), col);
}

// A 72×124 tower with three drive slots at cy−40, cy−24 and cy−8, and two lights near the bottom:
// base colour on the right, dark on the left.
void ServerTower(Canvas& c, const Style& s, float cx, float cy) {
  c.Fill(Box(cx, cy, 36, 62, 6), White);
  for (int i = 0; i < 3; ++i) c.Fill(Box(cx, cy - 40 + i * 16, 26, 4, 2), s.dark);
  c.Fill(Circle(cx + 20, cy + 40, 5), s.base);
  c.Fill(Circle(cx + 6, cy + 40, 5), s.dark);
}

void Rack(Canvas& c, const Style& s, float cx, float cy, float hw, int units) {
  for (int i = 0; i < units; ++i) {
    // Units are 34 apart and centred on cy. The first is at cy−(units−1)·17, so three units at
    // cy=100 sit at 66, 100 and 134. Each unit is 28 tall, leaving 6-unit gaps.
    float y = cy - (units - 1) * 17.0f + i * 34.0f;
    c.Fill(Box(cx, y, hw, 14, 4), White);
    c.Fill(Box(cx - hw * 0.25f, y, hw * 0.55f, 3, 1.5f), s.dark);
    c.Fill(Circle(cx + hw * 0.65f, y, 4), s.base);
  }
}

// The platter is centred 12 above the body's centre. The head arm runs from a pivot at (cx+36,
// cy+44) up to near the spindle.
void DiskAt(Canvas& c, const Style& s, float cx, float cy) {
  c.Fill(Box(cx, cy, 50, 62, 8), White);
  c.Fill(Circle(cx, cy - 12, 32), s.light);
  c.Fill(Ring(cx, cy - 12, 20, 1.5f), s.dark);
  c.Fill(Circle(cx, cy - 12, 6), s.dark);
  c.Fill(Seg(cx + 36, cy + 44, cx + 10, cy - 4, 5), s.dark);
  c.Fill(Circle(cx + 36, cy + 44, 7), s.dark);
}

// A cylinder: a box unioned with ellipses on its top and bottom edges. The ellipse height ry is
// 0.32·hw, so Db's hw=52 gives ry≈16.6.
void Database(Canvas& c, const Style& s, float cx, float cy, float hw, float hh) {
  const float ry = hw * 0.32f;
  c.Fill(Union(Box(cx, cy, hw, hh), Union(Ellipse(cx, cy - hh, hw, ry), Ellipse(cx, cy + hh, hw, ry))), White);
  for (int i = 0; i < 2; ++i) {
    // Band lines sit at one third and two thirds of the height. For Db (cy 100, hh 48) that is y
    // 84 and y 116.
    float y = cy - hh + (i + 1) * (2 * hh / 3);
    // Each band is an ellipse minus the same ellipse moved up 3, leaving a thin lower crescent.
    // The box spanning y−ry/2 to y+1.5·ry trims off its upper ends.
    c.Fill(Intersect(Subtract(Ellipse(cx, y, hw + 0.5f, ry + 2), Ellipse(cx, y - 3, hw + 2, ry + 2)),
                     Box(cx, y + ry / 2, hw - 1, ry)),
           s.dark);
  }
  // The lid is the top ellipse inset by 6 across and 4 down, in the light shade.
  c.Fill(Ellipse(cx, cy - hh, hw - 6, ry - 4), s.light);
}

// Draws a shaft from a to b, then a triangular head beyond b along the unit direction. Every call
// here passes distinct points: horizontal pairs in Bridge and a diagonal in InternetAccess.
void Arrow(Canvas& c, Col col, float ax, float ay, float bx, float by, float w) {
  c.Fill(Seg(ax, ay, bx, by, w), col);
  float dx = bx - ax, dy = by - ay, l = std::sqrt(dx * dx + dy * dy);
  dx /= l;
  dy /= l;
  // The head size is 3.5 times the shaft width. With w=4 it is 14: for (82,88)→(110,88) the tip is
  // (124,88) and the base corners are (110,102) and (110,74).
  const float h = w * 3.5f;
  c.Fill(Poly({{bx + dx * h, by + dy * h}, {bx - dy * h, by + dx * h}, {bx + dy * h, by - dx * h}}), col);
}

void Waves(Canvas& c, Col col, float cx, float cy, int n, float step, float w) {
  // n concentric arcs with radius step·i, starting at i=1, all over the same −135 to −45 degree
  // span. With step 20 and n=2 the radii are 20 and 40.
  for (int i = 1; i <= n; ++i) c.Fill(Arc(cx, cy, step * i, -135, -45, w), col);
}

// ---- Families

void Tablet(Canvas& c, const Style& s, int v) {
  // Variant 2 is landscape, with its button to the right at x 152. Every other variant is
  // portrait, with the button below at y 152 and the screen moved up by 6.
  if (v == 2) {
    c.Fill(Box(100, 100, 62, 44, 10), White);
    c.Fill(Box(94, 100, 48, 36, 3), s.dark);
    c.Fill(Circle(152, 100, 5), s.dark);
  } else {
    c.Fill(Box(100, 100, 44, 62, 10), White);
    c.Fill(Box(100, 94, 36, 48, 3), s.dark);
    c.Fill(Circle(100, 152, 5), s.dark);
  }
  // Only variant 3 ("tablet") adds a diagonal in the light shade across the screen, with Fill's
  // extra argument 0.5.
  if (v == 3) c.Fill(Seg(72, 128, 128, 60, 2), s.light, 0.5f);
}

void MobilePhone(Canvas& c, const Style& s, int) {
  // The antenna is drawn first, at the top right; the body drawn next covers its lower end.
  c.Fill(Seg(122, 52, 122, 26, 4), White);
  c.Fill(Box(100, 105, 32, 56, 8), White);
  c.Fill(Box(100, 88, 24, 24, 2), s.dark);
  // A 3×3 keypad at x 88, 100, 112 and y 124, 135, 146, below the screen.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) c.Fill(Box(88 + k * 12, 124 + r * 11, 4, 3, 1), s.dark);
}

void SmartPhone(Canvas& c, const Style& s, int) {
  c.Fill(Box(100, 100, 36, 64, 12), White);
  c.Fill(Box(100, 98, 30, 50, 3), s.dark);
  c.Fill(Seg(92, 43, 108, 43, 2), s.dark);
  c.Fill(Circle(100, 156, 5), s.dark);
  // A 3×3 icon grid in the light shade on the screen, 17 apart, starting at (83,66).
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) c.Fill(Box(83 + k * 17, 66 + r * 17, 6, 6, 2), s.light);
}

void DeskPhone(Canvas& c, const Style& s, int v) {
  // A trapezoid base, then a handset made of a thick bar with two end discs, then a thinner light
  // stripe along the bar.
  c.Fill(Poly({{45, 158}, {155, 158}, {140, 98}, {60, 98}}), White);
  c.Fill(Union(Seg(60, 70, 140, 70, 12), Union(Circle(56, 84, 15), Circle(144, 84, 15))), White);
  c.Fill(Seg(60, 70, 140, 70, 4), s.light);
  // Variant 2 ("telephone") gets a dial ring with a hub; other variants get a 3×3 keypad.
  if (v == 2) {
    c.Fill(Ring(100, 128, 20, 5), s.dark);
    c.Fill(Circle(100, 128, 6), s.dark);
  } else {
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) c.Fill(Circle(84 + k * 16, 112 + r * 14, 4.5f), s.dark);
  }
}

void Dish(Canvas& c, const Style& s, int) {
  c.Fill(Seg(92, 120, 92, 160, 6), White);
  c.Fill(Seg(64, 162, 120, 162, 6), White);
  // The dish is a disc minus the same-size disc moved up and right, leaving a crescent that opens
  // to the upper right.
  c.Fill(Subtract(Circle(90, 92, 52), Circle(118, 64, 52)), White);
  c.Fill(Seg(90, 100, 134, 58, 3.5f), White);
  c.Fill(Circle(137, 55, 8), s.dark);
  // Waves go out from the feed point at (145,50), near the dark receiver.
  Waves(c, s.light, 145, 50, 2, 16, 3);
}

void Satellite(Canvas& c, const Style& s, int) {
  c.Fill(Seg(66, 100, 134, 100, 3), White);
  // Runs twice, with side −1 and +1, placing the panels at x 48 and 152. Each has three vertical
  // dividers 9.5 apart and one horizontal divider.
  for (int side = -1; side <= 1; side += 2) {
    const float cx = 100 + side * 52;
    c.Fill(Box(cx, 100, 28, 16, 2), White);
    for (int k = -1; k <= 1; ++k) c.Fill(Seg(cx + k * 9.5f, 86, cx + k * 9.5f, 114, 1.2f), s.dark);
    c.Fill(Seg(cx - 28, 100, cx + 28, 100, 1.2f), s.dark);
  }
  c.Fill(Box(100, 100, 18, 22, 4), White);
  c.Fill(Circle(100, 92, 6), s.dark);
  c.Fill(Seg(100, 122, 100, 138, 2.5f), White);
  c.Fill(Circle(100, 142, 6), White);
}

void AccessPoint(Canvas& c, const Style& s, int v) {
  c.Fill(Box(100, 132, 54, 20, 9), White);
  // Four lights at x 72–114: the first in the base colour, the rest dark.
  for (int k = 0; k < 4; ++k) c.Fill(Circle(72 + k * 14, 132, 4), k == 0 ? s.base : s.dark);
  // Variant 2 has one central mast with White waves from its tip; other variants have two splayed
  // antennas with light waves.
  if (v == 2) {
    c.Fill(Seg(100, 112, 100, 70, 4), White);
    Waves(c, White, 100, 70, 2, 18, 4);
  } else {
    c.Fill(Seg(68, 114, 60, 56, 4), White);
    c.Fill(Seg(132, 114, 140, 56, 4), White);
    Waves(c, s.light, 100, 100, 2, 20, 4);
  }
}

void Wireless(Canvas& c, const Style& s, int) {
  c.Fill(Circle(100, 142, 11), White);
  // Three White arcs of radius 28, 56 and 84 around the dot at (100,142).
  Waves(c, White, 100, 142, 3, 28, 7);
}

void WirelessAntenna(Canvas& c, const Style& s, int v) {
  c.Fill(Poly({{100, 72}, {128, 160}, {72, 160}}), White);
  // The mast triangle gets a smaller inner triangle in the base colour, so it reads as an outline.
  c.Fill(Poly({{100, 96}, {114, 148}, {86, 148}}), s.base);
  c.Fill(Circle(100, 66, 10), White);
  c.Fill(Arc(100, 66, 28, -160, -20, 4), White);
  // The outer arc is in the light shade and slightly narrower in angle than the White inner arc.
  c.Fill(Arc(100, 66, 48, -155, -25, 4), s.light);
  NumberBadge(c, s, v);
}

void Router(Canvas& c, const Style& s, int v) {
  c.Fill(Box(100, 130, 60, 22, 9), White);
  // Five lights; the first two in the base colour.
  for (int k = 0; k < 5; ++k) c.Fill(Circle(68 + k * 13, 130, 4), k < 2 ? s.base : s.dark);
  // Variant 2 is the wireless router with two antennas and waves. Other variants put a radius-30
  // globe above the box.
  if (v == 2) {  // wireless
    c.Fill(Seg(66, 110, 58, 58, 4), White);
    c.Fill(Seg(134, 110, 142, 58, 4), White);
    Waves(c, White, 100, 96, 2, 20, 4);
  } else {
    GlobeAt(c, s, 100, 70, 30);
  }
}

void Modem(Canvas& c, const Style& s, int) {
  c.Fill(Seg(150, 112, 168, 158, 4), White);
  // A trapezoid top, a flat box below it and a cable leaving at the right. Three lights are in the
  // base colour and two are dark.
  c.Fill(Poly({{40, 130}, {160, 130}, {148, 92}, {52, 92}}), White);
  c.Fill(Box(100, 136, 60, 10, 5), White);
  for (int k = 0; k < 5; ++k) c.Fill(Circle(72 + k * 14, 112, 4), k < 3 ? s.base : s.dark);
  Waves(c, s.light, 100, 80, 2, 16, 3);
}

void DiscPlayer(Canvas& c, const Style& s, int) {
  c.Fill(Circle(100, 72, 36), White);
  // A disc above the player body, with a light track ring and a dark hub.
  c.Fill(Ring(100, 72, 22, 2), s.light);
  c.Fill(Circle(100, 72, 8), s.dark);
  c.Fill(Box(100, 138, 62, 20, 6), White);
  c.Fill(Seg(56, 134, 112, 134, 2.5f), s.dark);
  c.Fill(Circle(140, 134, 5), s.base);
  c.Fill(Circle(152, 134, 3), s.dark);
}

void Disc(Canvas& c, const Style& s, int) {
  c.Fill(Circle(100, 100, 62), White);
  // The gloss is the annulus between radius 26 and 52, clipped to a triangle from the centre
  // toward the upper right, leaving one wedge-shaped highlight.
  c.Fill(Intersect(Subtract(Circle(100, 100, 52), Circle(100, 100, 26)),
                   Poly({{100, 100}, {180, 30}, {180, 80}})),
         s.light);
  c.Fill(Ring(100, 100, 20, 1.5f), s.dark);
  c.Fill(Circle(100, 100, 10), s.dark);
}

void Bridge(Canvas& c, const Style& s, int v) {
  // Two boxes with three dark lines each, and arrows between them in opposite directions: right on
  // top, left below.
  c.Fill(Box(50, 100, 24, 34, 7), White);
  c.Fill(Box(150, 100, 24, 34, 7), White);
  for (int k = 0; k < 3; ++k) {
    c.Fill(Seg(40, 84 + k * 14, 60, 84 + k * 14, 2), s.dark);
    c.Fill(Seg(140, 84 + k * 14, 160, 84 + k * 14, 2), s.dark);
  }
  Arrow(c, White, 82, 88, 110, 88, 4);
  Arrow(c, White, 118, 112, 90, 112, 4);
  NumberBadge(c, s, v);
}

void Camera(Canvas& c, const Style& s, int) {
  // The viewfinder hump is drawn before the body, so only its top shows.
  c.Fill(Box(78, 70, 20, 12, 4), White);
  c.Fill(Box(100, 110, 62, 40, 10), White);
  c.Fill(Circle(100, 112, 28), s.dark);
  c.Fill(Circle(100, 112, 18), s.light);
  // A small White highlight sits off-centre on the lens.
  c.Fill(Circle(108, 104, 5), White);
  c.Fill(Box(144, 86, 8, 5, 2), s.dark);
}

void Cctv(Canvas& c, const Style& s, int v) {
  c.Fill(Box(94, 152, 26, 8, 3), White);
  c.Fill(Seg(94, 146, 94, 110, 6), White);
  // The body is a tilted quadrilateral with its front face in Paper and a dark lens there.
  // Variants 2 and 3 (the security cameras) get a number badge.
  c.Fill(Poly({{42, 74}, {138, 54}, {146, 92}, {50, 112}}), White);
  c.Fill(Poly({{138, 54}, {158, 58}, {160, 84}, {146, 92}}), Paper);
  c.Fill(Circle(150, 72, 8), s.dark);
  c.Fill(Seg(56, 92, 126, 77, 2), s.light);
  NumberBadge(c, s, v);
}

void WebCam(Canvas& c, const Style& s, int) {
  c.Fill(Box(100, 156, 38, 7, 6), White);
  c.Fill(Seg(100, 126, 100, 152, 6), White);
  // A large White disc with a dark lens and a light centre; a small base-coloured light sits at
  // its upper right.
  c.Fill(Circle(100, 84, 46), White);
  c.Fill(Circle(100, 84, 24), s.dark);
  c.Fill(Circle(100, 84, 11), s.light);
  c.Fill(Circle(128, 56, 4), s.base);
}

void Connection(Canvas& c, const Style& s, int v) {
  // A cable from the left, a plug with two prongs, and a socket with two dark holes facing it.
  c.Fill(Seg(24, 100, 52, 100, 6), White);
  c.Fill(Box(70, 100, 22, 20, 5), White);
  c.Fill(Seg(92, 91, 106, 91, 3.5f), White);
  c.Fill(Seg(92, 109, 106, 109, 3.5f), White);
  c.Fill(Box(134, 100, 20, 20, 5), White);
  c.Fill(Circle(134, 91, 3.5f), s.dark);
  c.Fill(Circle(134, 109, 3.5f), s.dark);
  c.Fill(Seg(154, 100, 176, 100, 6), White);
  NumberBadge(c, s, v);
}

// The paper sheet is drawn first, so the body covers its lower half. The output tray paper comes
// after the body, so it lies in front.
void Printer(Canvas& c, const Style& s, int v, bool folder) {
  c.Fill(Box(100, 72, 34, 26, 2), Paper);
  c.Fill(Box(100, 118, 62, 30, 8), White);
  c.Fill(Seg(60, 132, 140, 132, 2.5f), s.dark);
  c.Fill(Circle(142, 108, 5), s.base);
  c.Fill(Box(100, 150, 34, 14, 1), Paper);
  for (int k = 0; k < 2; ++k) c.Fill(Seg(80, 146 + k * 8, 120, 146 + k * 8, 1.5f), s.dark);
  // With folder set, a small folder in the light shade with a White inset is drawn over the top
  // left. "folder print" uses this with variant 1, so it has no badge.
  if (folder) {
    c.Fill(Box(50, 48, 16, 6, 3), s.light);
    c.Fill(Box(58, 64, 30, 20, 5), s.light);
    c.Fill(Box(58, 64, 26, 16, 4), White);
  }
  NumberBadge(c, s, v);
}
void PrinterPlain(Canvas& c, const Style& s, int v) { Printer(c, s, v, false); }
void FolderPrint(Canvas& c, const Style& s, int v) { Printer(c, s, v, true); }

void Printer3d(Canvas& c, const Style& s, int v) {
  // A frame of two posts and a top bar, a gantry bar at y 72 with a nozzle triangle, and a printed
  // block with three layer lines.
  c.Fill(Seg(52, 46, 52, 158, 6), White);
  c.Fill(Seg(148, 46, 148, 158, 6), White);
  c.Fill(Seg(52, 46, 148, 46, 6), White);
  c.Fill(Box(100, 160, 58, 8, 3), White);
  c.Fill(Seg(52, 72, 148, 72, 3), White);
  c.Fill(Poly({{88, 66}, {112, 66}, {100, 90}}), White);
  c.Fill(Box(100, 138, 24, 14, 2), White);
  for (int k = 0; k < 3; ++k) c.Fill(Seg(78, 129 + k * 8, 122, 129 + k * 8, 1.2f), s.dark);
  NumberBadge(c, s, v);
}

void Power(Canvas& c, const Style& s, int) {
  // A ring behind a seven-point lightning bolt; the ring is given Fill's extra argument 0.7.
  c.Fill(Ring(100, 100, 66, 5), White, 0.7f);
  c.Fill(Poly({{112, 36}, {62, 110}, {94, 110}, {84, 166}, {138, 86}, {106, 86}, {124, 36}}), White);
}

void Firewall(Canvas& c, const Style& s, int v) {
  // A flame in the light shade sits above the wall.
  c.Fill(Poly({{100, 26}, {122, 56}, {112, 52}, {116, 70}, {84, 70}, {88, 52}, {78, 56}}), s.light);
  for (int r = 0; r < 4; ++r) {
    float y = 86 + r * 22;
    // Odd rows shift by −20 so joints alternate. Rows sit at y 86, 108, 130 and 152.
    float off = (r % 2) ? -20 : 0;
    for (int k = -1; k < 4; ++k) {
      float x0 = 40 + off + k * 40, x1 = x0 + 36;
      // Bricks are clipped to x 40–160, and slivers under 6 wide are skipped. Row 0 keeps 40–76,
      // 80–116 and 120–156; its k=−1 and k=3 bricks clip to nothing. Row 1 keeps 40–56, 60–96,
      // 100–136 and 140–160.
      x0 = std::max(x0, 40.0f);
      x1 = std::min(x1, 160.0f);
      if (x1 - x0 < 6) continue;
      c.Fill(Box((x0 + x1) / 2, y, (x1 - x0) / 2, 9, 2), White);
    }
  }
  NumberBadge(c, s, v);
}

void Shield(Canvas& c, const Style& s, int) {
  c.Fill(Poly({{100, 32}, {154, 52}, {150, 108}, {100, 166}, {50, 108}, {46, 52}}), White);
  // A check mark made of two joined segments on the shield.
  c.Fill(Union(Seg(74, 100, 94, 122, 7), Seg(94, 122, 130, 78, 7)), s.dark);
}

void Wheel(Canvas& c, const Style& s, int) {
  // A thick rim, a hub, and spokes to the left, right and bottom only.
  c.Fill(Ring(100, 100, 56, 12), White);
  c.Fill(Circle(100, 100, 16), White);
  c.Fill(Seg(44, 100, 156, 100, 7), White);
  c.Fill(Seg(100, 100, 100, 156, 7), White);
  c.Fill(Circle(100, 100, 6), s.dark);
}

void Gamepad(Canvas& c, const Style& s, int) {
  // The body is a rounded box unioned with two grip discs below it. A dark D-pad is on the left
  // and four buttons in a diamond are on the right, alternating base and dark.
  c.Fill(Union(Box(100, 100, 62, 28, 26), Union(Circle(58, 122, 26), Circle(142, 122, 26))), White);
  c.Fill(Seg(50, 104, 78, 104, 4.5f), s.dark);
  c.Fill(Seg(64, 90, 64, 118, 4.5f), s.dark);
  c.Fill(Circle(140, 92, 6), s.base);
  c.Fill(Circle(153, 105, 6), s.dark);
  c.Fill(Circle(140, 118, 6), s.dark);
  c.Fill(Circle(127, 105, 6), s.base);
}

void Joystick(Canvas& c, const Style& s, int) {
  // A base with a dark button, a stick, and a ball top with a light highlight.
  c.Fill(Box(100, 150, 52, 16, 9), White);
  c.Fill(Seg(100, 140, 100, 72, 7), White);
  c.Fill(Circle(100, 60, 20), White);
  c.Fill(Circle(132, 138, 6), s.dark);
  c.Fill(Circle(94, 54, 6), s.light);
}

void Globe(Canvas& c, const Style& s, int v) {
  GlobeAt(c, s, 100, 100, 62);
  // Variant 2's orbit is a radius-74 ring clipped to the strip from y 84 to 116. Only two short
  // arcs remain, left and right of the globe.
  if (v == 2) c.Fill(Intersect(Ring(100, 100, 74, 4), Box(100, 100, 80, 16)), White);
  // Variant 3 gets a pointer: a dark arrow shape with a slightly smaller White copy on top.
  if (v == 3) {
    c.Fill(Poly({{128, 118}, {128, 170}, {140, 158}, {152, 178}, {160, 172}, {148, 152}, {164, 150}}), s.dark);
    c.Fill(Poly({{131, 125}, {131, 162}, {140, 153}, {151, 171}, {155, 168}, {145, 149}, {157, 148}}), White);
  }
  // Only variants 4 and above get a number. Variants 2 and 3 are told apart by their drawing, so
  // "internet4" is the only numbered globe.
  NumberBadge(c, s, v >= 4 ? v : 1);
}

void InternetAccess(Canvas& c, const Style& s, int) {
  // The globe moves up and left to make room for a dark disc at (146,146) holding a diagonal
  // arrow.
  GlobeAt(c, s, 92, 92, 54);
  c.Fill(Circle(146, 146, 26), s.dark);
  Arrow(c, White, 134, 134, 150, 150, 4);
}

void GlobeStand(Canvas& c, const Style& s, int) {
  // The arc of radius 66 is drawn before the radius-52 globe, so it stays outside the globe as a
  // holder ring.
  c.Fill(Arc(96, 90, 66, 20, 160, 5), White);
  c.Fill(Seg(96, 156, 96, 170, 5), White);
  c.Fill(Box(96, 172, 30, 5, 4), White);
  GlobeAt(c, s, 96, 90, 52);
}

void Package(Canvas& c, const Style& s, int v, bool media) {
  // An isometric box: a White top, a left face in Paper, and a right face in Paper mixed 15%
  // toward the base colour.
  c.Fill(Poly({{100, 44}, {156, 70}, {100, 96}, {44, 70}}), White);
  c.Fill(Poly({{44, 70}, {100, 96}, {100, 162}, {44, 136}}), Paper);
  c.Fill(Poly({{100, 96}, {156, 70}, {156, 136}, {100, 162}}), Mix(Paper, s.base, 0.15f));
  // A tape strip in the light shade across the top face.
  c.Fill(Seg(72, 57, 128, 83, 5), s.light);
  // With media set, a dark music note is added on the left face.
  if (media) {
    c.Fill(Circle(70, 126, 9), s.dark);
    c.Fill(Seg(77, 126, 77, 96, 3), s.dark);
    c.Fill(Seg(77, 96, 88, 104, 3), s.dark);
  }
  NumberBadge(c, s, v);
}
void NetworkPackage(Canvas& c, const Style& s, int v) { Package(c, s, v, false); }
void MediaPackage(Canvas& c, const Style& s, int v) { Package(c, s, v, true); }

void WiredNetwork(Canvas& c, const Style& s, int) {
  // A tree: a top box joined by lines to two lower boxes, each with a dark screen inset.
  c.Fill(Seg(100, 66, 100, 100, 5), White);
  c.Fill(Seg(50, 100, 150, 100, 5), White);
  c.Fill(Seg(50, 100, 50, 130, 5), White);
  c.Fill(Seg(150, 100, 150, 130, 5), White);
  c.Fill(Box(100, 56, 24, 18, 4), White);
  c.Fill(Box(50, 140, 24, 18, 4), White);
  c.Fill(Box(150, 140, 24, 18, 4), White);
  for (auto [x, y] : {std::pair{100.0f, 56.0f}, {50.0f, 140.0f}, {150.0f, 140.0f}})
    c.Fill(Box(x, y, 17, 11, 2), s.dark);
}

// Symbols placed inside folders and in Multimedia. MarkedFolder takes one as a template argument.
enum class Mark { Doc, Film, Note, Picture, Play, Share };

// Each mark is centred on (cx,cy) and about 52×48 or smaller, so it fits inside a folder body.
void MarkAt(Canvas& c, const Style& s, Mark m, float cx, float cy) {
  switch (m) {
    case Mark::Doc:
      c.Fill(Box(cx, cy, 18, 24, 2), s.light);
      // Four text lines at cy−14, cy−5, cy+4 and cy+13.
      for (int k = 0; k < 4; ++k) c.Fill(Seg(cx - 11, cy - 14 + k * 9, cx + 11, cy - 14 + k * 9, 1.6f), s.dark);
      break;
    case Mark::Film:
      c.Fill(Box(cx, cy, 26, 18, 2), s.dark);
      for (int k = 0; k < 4; ++k) {
        // Sprocket holes at x offsets −18, −6, 6 and 18, along both the top and bottom edges.
        c.Fill(Box(cx - 18 + k * 12, cy - 13, 3, 2), White);
        c.Fill(Box(cx - 18 + k * 12, cy + 13, 3, 2), White);
      }
      c.Fill(Box(cx, cy, 18, 8, 1), s.light);
      break;
    case Mark::Note:
      // A note head, a stem and a flag.
      c.Fill(Ellipse(cx - 8, cy + 14, 10, 8), s.dark);
      c.Fill(Seg(cx + 1, cy + 14, cx + 1, cy - 22, 3), s.dark);
      c.Fill(Seg(cx + 1, cy - 22, cx + 16, cy - 10, 3.5f), s.dark);
      break;
    case Mark::Picture:
      c.Fill(Box(cx, cy, 26, 20, 2), s.dark);
      // A mountain outline and a White sun inside a dark frame.
      c.Fill(Poly({{cx - 22, cy + 16}, {cx - 6, cy - 6}, {cx + 6, cy + 8}, {cx + 12, cy}, {cx + 22, cy + 16}}), s.light);
      c.Fill(Circle(cx + 12, cy - 9, 5), White);
      break;
    case Mark::Play:
      // A dark disc with a White triangle that points right.
      c.Fill(Circle(cx, cy, 22), s.dark);
      c.Fill(Poly({{cx - 7, cy - 12}, {cx + 13, cy}, {cx - 7, cy + 12}}), White);
      break;
    case Mark::Share:
      // Three nodes, the left one linked to the two on the right.
      c.Fill(Seg(cx - 16, cy, cx + 14, cy - 16, 2.5f), s.dark);
      c.Fill(Seg(cx - 16, cy, cx + 14, cy + 16, 2.5f), s.dark);
      c.Fill(Circle(cx - 16, cy, 7), s.dark);
      c.Fill(Circle(cx + 14, cy - 16, 7), s.dark);
      c.Fill(Circle(cx + 14, cy + 16, 7), s.dark);
      break;
  }
}

// The mark is a template argument, so each mark yields a separate function of the Family signature
// that can sit in the type table.
template <Mark M>
void MarkedFolder(Canvas& c, const Style& s, int v) {
  FolderAt(c, 100, 108, 64, 46);
  // The mark sits 4 below the folder's centre, which keeps clear of the tab.
  MarkAt(c, s, M, 100, 112);
  NumberBadge(c, s, v);
}

void Multimedia(Canvas& c, const Style& s, int) {
  // A White film panel with a film mark, and a White disc with a note mark overlapping at the
  // lower right.
  c.Fill(Box(84, 88, 48, 36, 4), White);
  MarkAt(c, s, Mark::Film, 84, 88);
  c.Fill(Circle(132, 136, 26), White);
  MarkAt(c, s, Mark::Note, 134, 136);
}

void Desktop(Canvas& c, const Style& s, int v) {
  // Variant 1 and any value not listed fall to the default single monitor.
  switch (v) {
    case 2:
      MonitorAt(c, s, 84, 86, 50, 36);
      // Variant 2 adds a tower at the right with a dark slot and a base-coloured light.
      c.Fill(Box(156, 104, 16, 50, 4), White);
      c.Fill(Seg(148, 74, 164, 74, 2), s.dark);
      c.Fill(Circle(156, 138, 4), s.base);
      break;
    case 3:
      MonitorAt(c, s, 100, 82, 70, 38);
      break;
    case 4:
      // Variant 4 draws a Paper shape first; the monitor drawn after it covers most of it.
      c.Fill(Poly({{70, 64}, {130, 64}, {146, 124}, {54, 124}}), Paper);
      MonitorAt(c, s, 100, 86, 52, 42);
      break;
    case 5:
      MonitorAt(c, s, 100, 76, 58, 38);
      c.Fill(Box(100, 162, 52, 8, 3), White);
      // Variant 5 adds a keyboard with six keys at x 66 to 136.
      for (int k = 0; k < 6; ++k) c.Fill(Box(66 + k * 14, 162, 4, 3, 1), s.dark);
      break;
    default:
      MonitorAt(c, s, 100, 86, 60, 42);
      break;
  }
}

void Laptop(Canvas& c, const Style& s, int v) {
  c.Fill(Box(100, 86, 52, 38, 5), White);
  c.Fill(Box(100, 86, 45, 31, 2), s.dark);
  c.Fill(Poly({{38, 130}, {162, 130}, {174, 148}, {26, 148}}), White);
  c.Fill(Seg(84, 139, 116, 139, 2.5f), s.dark);
  // Variant 3 adds a White mouse at the right edge of the base.
  if (v == 3) {
    c.Fill(Ellipse(166, 150, 9, 13), White);
  }
  // Variant 2 adds a glare panel in the light shade, passed 0.5 as Fill's extra argument.
  if (v == 2) c.Fill(Poly({{70, 72}, {130, 72}, {130, 100}, {70, 100}}), s.light, 0.5f);
  // Only variant 4 is numbered; variants 2 and 3 are told apart by the mouse and the glare.
  NumberBadge(c, s, v == 4 ? 4 : 1);
}

void Workgroup(Canvas& c, const Style& s, int) {
  // A bus line under two monitors, with a drop line in the middle.
  c.Fill(Seg(60, 150, 140, 150, 4), White);
  c.Fill(Seg(60, 116, 60, 150, 4), White);
  c.Fill(Seg(140, 116, 140, 150, 4), White);
  c.Fill(Seg(100, 150, 100, 168, 4), White);
  MonitorAt(c, s, 60, 72, 36, 26);
  MonitorAt(c, s, 140, 72, 36, 26);
}

void Terminal(Canvas& c, const Style& s, int v) {
  MonitorAt(c, s, 100, 84, 62, 44);
  // A chevron and an underscore in the light shade form a prompt on the screen.
  c.Fill(Seg(62, 66, 76, 78, 3.5f), s.light);
  c.Fill(Seg(76, 78, 62, 90, 3.5f), s.light);
  c.Fill(Seg(84, 92, 104, 92, 3.5f), s.light);
  NumberBadge(c, s, v);
}

void Map(Canvas& c, const Style& s, int v) {
  // An eight-point folded map in three panels, with fold lines at x 78 and 122.
  c.Fill(Poly({{36, 60}, {78, 44}, {122, 60}, {164, 44}, {164, 144}, {122, 160}, {78, 144}, {36, 160}}), White);
  c.Fill(Seg(78, 44, 78, 144, 1.5f), s.light);
  c.Fill(Seg(122, 60, 122, 160, 1.5f), s.light);
  // Variant 3 has a dotted route of five zig-zagging dots. Variant 4 has a compass rose. Every
  // other variant has a pin: a disc unioned with a downward triangle, and a White hole.
  if (v == 3) {
    for (int k = 0; k < 5; ++k) c.Fill(Circle(50 + k * 20, 130 - k * 14 + (k % 2) * 8, 3.5f), s.dark);
  } else if (v == 4) {
    c.Fill(Poly({{100, 62}, {112, 100}, {100, 138}, {88, 100}}), s.dark);
    c.Fill(Poly({{62, 100}, {100, 88}, {138, 100}, {100, 112}}), s.light);
  } else {
    c.Fill(Union(Circle(100, 82, 20), Poly({{84, 92}, {116, 92}, {100, 128}})), s.dark);
    c.Fill(Circle(100, 82, 8), White);
  }
  // Only variants 2 and 5 are numbered, since 3 and 4 differ by drawing.
  NumberBadge(c, s, v == 2 || v == 5 ? v : 1);
}

void Server(Canvas& c, const Style& s, int v) {
  // Odd variants (1, 3, 5, 7) draw a tower and even ones draw a three-unit rack. Every variant
  // except 1 carries its number.
  if (v % 2 == 1) ServerTower(c, s, 100, 100);
  else Rack(c, s, 100, 100, 56, 3);
  NumberBadge(c, s, v);
}

template <char L>
void LetterServer(Canvas& c, const Style& s, int) {
  // The tower moves left to x 84, leaving the lower-right badge corner for the letter.
  ServerTower(c, s, 84, 100);
  Badge(c, s, std::string(1, L));
}

void InternetServer(Canvas& c, const Style& s, int) {
  ServerTower(c, s, 84, 100);
  // A dark disc of radius 28 under the radius-24 globe leaves a 4-unit dark outline.
  c.Fill(Circle(150, 150, 28), s.dark);
  GlobeAt(c, s, 150, 150, 24);
}

void NetworkServer(Canvas& c, const Style& s, int) {
  // The tower is raised to y 84 so a network line with two end nodes fits under it.
  ServerTower(c, s, 100, 84);
  c.Fill(Seg(100, 146, 100, 166, 4), White);
  c.Fill(Seg(48, 166, 152, 166, 4), White);
  c.Fill(Circle(48, 166, 7), White);
  c.Fill(Circle(152, 166, 7), White);
}

void DataCenter(Canvas& c, const Style& s, int v) {
  // Three cabinets at x 52, 100 and 148, each with five dark slots 18 apart from y 62. Variant 2
  // adds a floor bar under them.
  for (int k = 0; k < 3; ++k) {
    float x = 52 + k * 48;
    c.Fill(Box(x, 104, 20, 56, 4), White);
    for (int r = 0; r < 5; ++r) c.Fill(Box(x, 62 + r * 18, 13, 3, 1), s.dark);
  }
  if (v == 2) c.Fill(Box(100, 170, 76, 4, 2), White);
  NumberBadge(c, s, v);
}

void InternetDocument(Canvas& c, const Style& s, int) {
  // A page with its top right corner cut off; the Paper triangle fills the fold.
  c.Fill(Poly({{56, 32}, {124, 32}, {148, 56}, {148, 168}, {56, 168}}), White);
  c.Fill(Poly({{124, 32}, {124, 56}, {148, 56}}), Paper);
  for (int k = 0; k < 4; ++k) c.Fill(Seg(70, 66 + k * 14, 130, 66 + k * 14, 2), s.dark);
  // The outlined globe from InternetServer, at a slightly smaller size on the page.
  c.Fill(Circle(110, 136, 26), s.dark);
  GlobeAt(c, s, 110, 136, 22);
}

void SharedFolder(Canvas& c, const Style& s, int v) {
  FolderAt(c, 100, 104, 64, 46);
  // The share mark sits in the folder, and an arc below the folder stands for holding hands.
  MarkAt(c, s, Mark::Share, 100, 108);
  c.Fill(Arc(100, 170, 40, 200, 340, 5), White);
  NumberBadge(c, s, v);
}

void SharedResource(Canvas& c, const Style& s, int) {
  // Links are drawn first, so the three White node discs cover their ends; the dark centres come
  // last.
  c.Fill(Seg(60, 100, 140, 58, 6), White);
  c.Fill(Seg(60, 100, 140, 142, 6), White);
  c.Fill(Circle(60, 100, 22), White);
  c.Fill(Circle(140, 58, 22), White);
  c.Fill(Circle(140, 142, 22), White);
  c.Fill(Circle(60, 100, 10), s.dark);
  c.Fill(Circle(140, 58, 10), s.dark);
  c.Fill(Circle(140, 142, 10), s.dark);
}

void Db(Canvas& c, const Style& s, int v) {
  // A cylinder of 104 by 96 plus its ellipse caps, with a number from variant 2 on.
  Database(c, s, 100, 100, 52, 48);
  NumberBadge(c, s, v);
}

void Disk(Canvas& c, const Style& s, int v) {
  DiskAt(c, s, 100, 100);
  NumberBadge(c, s, v);
}

template <char L>
void LetterDisk(Canvas& c, const Style& s, int) {
  // The disk moves left to x 92 to make room for the letter badge.
  DiskAt(c, s, 92, 100);
  Badge(c, s, std::string(1, L));
}

void NetworkDrive(Canvas& c, const Style& s, int v) {
  // A drive box with a slot and a light, and a line dropping to a bar with two end nodes.
  c.Fill(Box(100, 80, 60, 26, 7), White);
  c.Fill(Seg(56, 80, 110, 80, 3), s.dark);
  c.Fill(Circle(140, 80, 5), s.base);
  c.Fill(Seg(100, 106, 100, 140, 5), White);
  c.Fill(Seg(52, 140, 148, 140, 5), White);
  c.Fill(Circle(52, 140, 10), White);
  c.Fill(Circle(148, 140, 10), White);
  NumberBadge(c, s, v);
}

void Danger(Canvas& c, const Style& s, int) {
  // The triangle passes through Grow with 8, so the sign is larger than its three points. The mark
  // inside is a bar and a dot.
  c.Fill(Grow(Poly({{100, 42}, {160, 150}, {40, 150}}), 8), White);
  c.Fill(Seg(100, 78, 100, 116, 7), s.dark);
  c.Fill(Circle(100, 134, 7), s.dark);
}

void Identification(Canvas& c, const Style& s, int) {
  c.Fill(Box(100, 100, 68, 44, 8), White);
  // A light photo area with a dark person at scale 0.38, and three text lines at the right; the
  // last one is shorter.
  c.Fill(Box(66, 100, 20, 26, 3), s.light);
  PersonAt(c, s.dark, 66, 104, 0.38f);
  c.Fill(Seg(100, 84, 148, 84, 3), s.dark);
  c.Fill(Seg(100, 100, 148, 100, 3), s.dark);
  c.Fill(Seg(100, 116, 132, 116, 3), s.dark);
}

void NetworkLevel(Canvas& c, const Style& s, int) {
  // Four bars 32 apart with heights 22, 46, 70 and 94, all ending at y 156. The tallest (k=3,
  // spanning 62–156) is in the light shade.
  for (int k = 0; k < 4; ++k) {
    float h = 22 + k * 24;
    c.Fill(Box(52 + k * 32, 156 - h / 2, 11, h / 2, 3), k < 3 ? White : s.light);
  }
}

void NetworkPlaces(Canvas& c, const Style& s, int) {
  // A globe at the upper right, with a small monitor in front on a dark backing box.
  GlobeAt(c, s, 112, 86, 50);
  c.Fill(Box(66, 138, 34, 24, 4), s.dark);
  MonitorAt(c, s, 66, 132, 28, 18);
}

void NetworkUnlock(Canvas& c, const Style& s, int) {
  // An open padlock: the shackle arc and its left leg, and a lock body at the lower left with a
  // dark keyhole.
  c.Fill(Arc(126, 84, 24, 180, 360, 7), White);
  c.Fill(Seg(102, 84, 102, 104, 7), White);
  c.Fill(Box(86, 126, 44, 34, 7), White);
  c.Fill(Circle(86, 120, 8), s.dark);
  c.Fill(Seg(86, 120, 86, 140, 4), s.dark);
}

void SocialNetwork(Canvas& c, const Style& s, int) {
  // Five nodes in a pentagon around the centre. Spokes are White; rim edges (each k joined to k+1
  // mod 5) are light. The node discs are drawn last, over the line ends.
  const float pts[5][2] = {{100, 44}, {156, 84}, {134, 152}, {66, 152}, {44, 84}};
  for (auto& p : pts) c.Fill(Seg(100, 100, p[0], p[1], 3), White);
  for (int k = 0; k < 5; ++k)
    c.Fill(Seg(pts[k][0], pts[k][1], pts[(k + 1) % 5][0], pts[(k + 1) % 5][1], 2), s.light);
  c.Fill(Circle(100, 100, 18), White);
  for (auto& p : pts) c.Fill(Circle(p[0], p[1], 13), White);
  c.Fill(Circle(100, 100, 8), s.dark);
}

void Testimonials(Canvas& c, const Style& s, int) {
  // A speech bubble: a rounded box unioned with a tail triangle, holding three dots.
  c.Fill(Union(Box(100, 88, 64, 44, 16), Poly({{66, 120}, {96, 120}, {60, 160}})), White);
  for (int k = 0; k < 3; ++k) c.Fill(Circle(76 + k * 24, 88, 8), s.dark);
}

void User(Canvas& c, const Style& s, int v) {
  PersonAt(c, White, 100, 100, 1.0f);
  // Variant 2 adds a dark tie triangle at the neck.
  if (v == 2) c.Fill(Poly({{86, 106}, {114, 106}, {100, 130}}), s.dark);
}

void UserMale(Canvas& c, const Style& s, int) {
  PersonAt(c, White, 100, 100, 1.0f);
  // A longer five-point tie in the dark shade.
  c.Fill(Poly({{94, 106}, {106, 106}, {110, 140}, {100, 150}, {90, 140}}), s.dark);
}

void UserFemale(Canvas& c, const Style& s, int) {
  // The dark hair is an ellipse cut by a box, drawn before the head so the face covers its centre.
  // The body is a triangle passed through Grow with 6.
  c.Fill(Intersect(Ellipse(100, 78, 32, 38), Box(100, 80, 40, 32)), s.dark);
  c.Fill(Circle(100, 68, 24), White);
  c.Fill(Grow(Poly({{100, 106}, {146, 164}, {54, 164}}), 6), White);
}

void UserInformation(Canvas& c, const Style& s, int) {
  PersonAt(c, White, 88, 100, 0.95f);
  // An info disc at the lower right: dark rim, light fill, dot and stem.
  c.Fill(Circle(150, 148, 26), s.dark);
  c.Fill(Circle(150, 148, 22), s.light);
  c.Fill(Circle(150, 136, 4.5f), s.dark);
  c.Fill(Seg(150, 146, 150, 162, 4), s.dark);
}

void Users(Canvas& c, const Style& s, int) {
  // The back figure is drawn first, in the light shade and smaller, so the front White figure
  // overlaps it.
  PersonAt(c, s.light, 126, 92, 0.85f);
  PersonAt(c, White, 84, 108, 0.95f);
}

// One library entry: its name and id go into the library, and draw is called with variant.
struct TypeDef {
  const char* name;
  uint16_t id;
  Family draw;
  int variant;
};

// colour sets the tile and, through StyleOf, every shade the group's families use.
struct GroupDef {
  const char* name;
  Col colour;
  std::vector<TypeDef> types;
};

const std::vector<GroupDef>& Groups() {
  // Built on the first call and kept for later ones. The order here sets the order of groups and
  // types in the output. "Default" has no types, so it yields an empty group.
  static const std::vector<GroupDef> g = {
      {"Default", {0.5f, 0.5f, 0.5f}, {}},
      {"Communication",
       {0.16f, 0.47f, 0.73f},
       {{"ipad", 64265, Tablet, 1},
        {"ipad2", 34563, Tablet, 2},
        {"office phone", 9967, DeskPhone, 1},
        {"phone", 45529, MobilePhone, 1},
        {"satellite antenna", 37982, Dish, 1},
        {"satellite", 32033, Satellite, 1},
        {"smart phone", 55439, SmartPhone, 1},
        {"telephone", 56823, DeskPhone, 2}}},
      {"Devices",
       {0.07f, 0.58f, 0.50f},
       {{"access point", 19597, AccessPoint, 1},
        {"access point2", 5820, AccessPoint, 2},
        {"bluray player", 28134, DiscPlayer, 1},
        {"bridge", 35834, Bridge, 1},
        {"bridge2", 48878, Bridge, 2},
        {"bridge3", 47888, Bridge, 3},
        {"camera", 33617, Camera, 1},
        {"cctv camera", 33452, Cctv, 1},
        {"connection", 10791, Connection, 1},
        {"connection2", 12976, Connection, 2},
        {"connection3", 37081, Connection, 3},
        {"folder print", 39976, FolderPrint, 1},
        {"internet router", 6773, Router, 1},
        {"modem", 27470, Modem, 1},
        {"power manager", 60718, Power, 1},
        {"printer 3d", 50380, Printer3d, 1},
        {"printer 3d2", 5206, Printer3d, 2},
        {"printer", 15563, PrinterPlain, 1},
        {"printer2", 55009, PrinterPlain, 2},
        {"security camera", 6496, Cctv, 2},
        {"security camera2", 56156, Cctv, 3},
        {"webcamera", 15231, WebCam, 1},
        {"wireless antenna", 49121, WirelessAntenna, 1},
        {"wireless antenna2", 20609, WirelessAntenna, 2},
        {"wireless antenna3", 12631, WirelessAntenna, 3},
        {"wireless router", 58314, Router, 2},
        {"wireless", 22330, Wireless, 1}}},
      {"Firewall",
       {0.78f, 0.24f, 0.17f},
       {{"firewall", 64600, Firewall, 1},
        {"firewall2", 30914, Firewall, 2},
        {"firewall3", 27341, Firewall, 3},
        {"network protector", 64640, Shield, 1}}},
      {"Gaming",
       {0.53f, 0.27f, 0.66f},
       {{"game wheel", 3163, Wheel, 1}, {"input gaming", 35879, Gamepad, 1}, {"joystick", 17410, Joystick, 1}}},
      {"Internet",
       {0.18f, 0.58f, 0.84f},
       {{"internet", 22265, Globe, 1},
        {"internet2", 16412, Globe, 2},
        {"internet3", 42960, Globe, 3},
        {"internet4", 59524, Globe, 4},
        {"internet access", 26421, InternetAccess, 1},
        {"network package", 49670, NetworkPackage, 1},
        {"wired network", 52949, WiredNetwork, 1}}},
      {"Multimedia",
       {0.80f, 0.31f, 0.53f},
       {{"documents folder", 3975, MarkedFolder<Mark::Doc>, 1},
        {"documents folder2", 45437, MarkedFolder<Mark::Doc>, 2},
        {"documents folder3", 48252, MarkedFolder<Mark::Doc>, 3},
        {"dvd", 50213, Disc, 1},
        {"movie folder", 21478, MarkedFolder<Mark::Film>, 1},
        {"multimedia", 8235, Multimedia, 1},
        {"music folder", 63661, MarkedFolder<Mark::Note>, 1},
        {"music folder2", 16615, MarkedFolder<Mark::Note>, 2},
        {"package multimedia", 2901, MediaPackage, 1},
        {"package multimedia2", 46943, MediaPackage, 2},
        {"pictures folder", 439, MarkedFolder<Mark::Picture>, 1},
        {"video folder", 3279, MarkedFolder<Mark::Play>, 1},
        {"video folder2", 11594, MarkedFolder<Mark::Play>, 2}}},
      {"Personal computer",
       {0.27f, 0.34f, 0.60f},
       {{"desktop computer1", 24867, Desktop, 1},
        {"desktop computer2", 37157, Desktop, 2},
        {"desktop computer3", 19674, Desktop, 3},
        {"desktop computer4", 52399, Desktop, 4},
        {"desktop computer5", 64953, Desktop, 5},
        {"laptop", 20684, Laptop, 1},
        {"laptop2", 31824, Laptop, 2},
        {"laptop3", 58577, Laptop, 3},
        {"laptop4", 5193, Laptop, 4},
        {"network workgroup", 48583, Workgroup, 1},
        {"tablet", 3064, Tablet, 3},
        {"terminal", 25989, Terminal, 1},
        {"terminal2", 49065, Terminal, 2}}},
      {"Positioning",
       {0.29f, 0.62f, 0.24f},
       {{"globe", 14545, GlobeStand, 1},
        {"map", 58262, Map, 1},
        {"map2", 43670, Map, 2},
        {"map3", 45964, Map, 3},
        {"map4", 36804, Map, 4},
        {"map5", 16813, Map, 5}}},
      {"Server",
       {0.22f, 0.31f, 0.40f},
       {{"data center", 51828, DataCenter, 1},
        {"data center2", 30161, DataCenter, 2},
        {"http provider", 35951, LetterServer<'H'>, 1},
        {"imap server", 46448, LetterServer<'I'>, 1},
        {"internet server", 26657, InternetServer, 1},
        {"network server", 10275, NetworkServer, 1},
        {"pop3 server", 21662, LetterServer<'P'>, 1},
        {"server", 12043, Server, 1},
        {"server2", 62546, Server, 2},
        {"server3", 32214, Server, 3},
        {"server4", 42852, Server, 4},
        {"server5", 25106, Server, 5},
        {"server6", 35311, Server, 6},
        {"server7", 47618, Server, 7},
        {"smtp server", 17325, LetterServer<'S'>, 1}}},
      {"Shared resources",
       {0.88f, 0.58f, 0.10f},
       {{"internet document", 63045, InternetDocument, 1},
        {"shared folder", 53672, SharedFolder, 1},
        {"shared folder2", 53729, SharedFolder, 2},
        {"shared folder3", 1027, SharedFolder, 3},
        {"shared resource", 17040, SharedResource, 1}}},
      {"Storage",
       {0.55f, 0.40f, 0.25f},
       {{"database1", 39156, Db, 1},
        {"database2", 3945, Db, 2},
        {"database3", 31645, Db, 3},
        {"database4", 36408, Db, 4},
        {"database5", 2099, Db, 5},
        {"disk1", 53282, Disk, 1},
        {"disk2", 8366, Disk, 2},
        {"disk3", 42007, Disk, 3},
        {"disk4", 15444, Disk, 4},
        {"hd apple", 20460, LetterDisk<'A'>, 1},
        {"hd linux", 17885, LetterDisk<'L'>, 1},
        {"hd windows", 34399, LetterDisk<'W'>, 1},
        {"network drive1", 4684, NetworkDrive, 1},
        {"network drive2", 46432, NetworkDrive, 2},
        {"network drive3", 1268, NetworkDrive, 3}}},
      {"User",
       {0.93f, 0.45f, 0.13f},
       {{"danger", 38600, Danger, 1},
        {"identification", 51763, Identification, 1},
        {"network level", 2554, NetworkLevel, 1},
        {"network places", 23631, NetworkPlaces, 1},
        {"network unlock", 56214, NetworkUnlock, 1},
        {"social network", 38311, SocialNetwork, 1},
        {"testimonials", 42514, Testimonials, 1},
        {"user female", 32689, UserFemale, 1},
        {"user information", 35514, UserInformation, 1},
        {"user male", 45875, UserMale, 1},
        {"user", 22744, User, 1},
        {"user2", 54650, User, 2},
        {"users", 40719, Users, 1}}},
  };
  return g;
}

}  // namespace

std::vector<BuiltinGroup> BuiltinGroups() {
  // For each group and each type: a fresh 200×200 canvas, the shared tile, then the family
  // drawing, encoded to PNG. Groups keep the table order, including empty ones.
  std::vector<BuiltinGroup> out;
  for (const GroupDef& g : Groups()) {
    BuiltinGroup bg{g.name, {}};
    const Style s = StyleOf(g.colour);
    for (const TypeDef& t : g.types) {
      Canvas c(200, 200);
      // A 180-unit square with corner radius 28 leaves a 10-unit transparent margin on every side.
      const Sdf tile = Box(100, 100, 90, 90, 28);
      // The gradient runs across 10 to 190, the tile's extent, from the colour mixed 22% toward
      // White to the colour passed to Scale with 0.86.
      c.FillGradient(tile, Mix(g.colour, White, 0.22f), Scale(g.colour, 0.86f), 10, 190);
      // The tile minus a box 3 units smaller leaves a 3-unit rim, darker than the tile.
      c.Fill(Subtract(tile, Box(100, 100, 87, 87, 25)), Scale(g.colour, 0.7f));
      t.draw(c, s, t.variant);
      // Each type is stored with its name, its id and the PNG bytes of its own canvas.
      bg.types.push_back({t.name, t.id, EncodePngRgba(200, 200, c.Rgba())});
    }
    out.push_back(std::move(bg));
  }
  return out;
}
