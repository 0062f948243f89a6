// The classic 3D look shared by the frame and every control: the system colours, the raised
// and sunken edges, the dotted focus rectangle, and text with '&' mnemonics, wrapping and the
// embossed look of disabled text.
#pragma once

#include <string>
#include <vector>

#include "framework/draw/raster.h"
#include "framework/wintypes.h"

namespace fw {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kHighlightEdge = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDarkShadow = RGB(0, 0, 0);
constexpr COLORREF kWindowBack = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kSelectionBack = RGB(0, 0, 128);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr COLORREF kActiveCaption = RGB(0, 0, 128);
constexpr COLORREF kActiveCaptionEnd = RGB(16, 132, 208);
constexpr COLORREF kInactiveCaption = RGB(128, 128, 128);
constexpr COLORREF kInactiveCaptionEnd = RGB(192, 192, 192);
constexpr COLORREF kCaptionText = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaptionText = RGB(192, 192, 192);

// One pixel wide bevel: topLeft on the top and left lines, bottomRight on the bottom and right
// lines, which also take the two far corners.
void Bevel(const Surface& s, const CRect& r, COLORREF topLeft, COLORREF bottomRight);
void RaisedButtonEdge(const Surface& s, const CRect& r);  // push buttons, scroll arrows, thumbs
void RaisedWindowEdge(const Surface& s, const CRect& r);  // the dialog frame, menus
void SunkenEdge(const Surface& s, const CRect& r);        // client edges, 2 pixels
void StaticEdge(const Surface& s, const CRect& r);        // 1 pixel
void FrameRect(const Surface& s, const CRect& r, COLORREF color);
void DottedFocusRect(const Surface& s, const CRect& r);

// A label with its '&' mnemonic taken out: the text to show and where the underline goes.
struct Label {
  std::string text;
  int mnemonicStart = -1;  // byte offset into text, -1 without one
  int mnemonicLength = 0;
};
Label ParseMnemonic(const std::string& raw, bool noPrefix);
// The mnemonic character in lower case (ASCII), 0 without one.
char MnemonicKey(const std::string& raw);

int Utf8Length(unsigned char lead);
// Byte offset of the code point before / after offset.
int PrevCodePoint(const std::string& s, int offset);
int NextCodePoint(const std::string& s, int offset);

// One line of a label at (x, y), its mnemonic underlined; disabled draws it embossed.
void DrawLabel(const Surface& s, const Font* font, int x, int y, const Label& label, COLORREF color,
               bool disabled);
int LabelWidth(const Font* font, const Label& label);
// Lines of text broken to fit width: at spaces and between wide characters; a word wider
// than the width stands alone on its line.
std::vector<std::string> WrapText(const Font* font, const std::string& text, int width);

}  // namespace fw
