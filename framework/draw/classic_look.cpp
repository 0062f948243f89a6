// Edges, focus marks and labels in the classic grey 3D style.
#include "framework/draw/classic_look.h"

namespace fw {

// Paints edges and text without keeping any state between calls. The edges are all built from
// one-pixel bevels, nested for the two-pixel kinds. For labels, ParseMnemonic turns raw text into
// a Label, which LabelWidth measures and DrawLabel paints with its underline. WrapText works on
// plain text instead and shares the code point stepping, so that no line ends inside a UTF-8
// character.
void Bevel(const Surface& s, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  if (r.IsRectEmpty()) return;
  FillRect(s, CRect(r.left, r.top, r.right - 1, r.top + 1), topLeft);
  FillRect(s, CRect(r.left, r.top, r.left + 1, r.bottom - 1), topLeft);
  FillRect(s, CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
  FillRect(s, CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
}

void RaisedButtonEdge(const Surface& s, const CRect& r) {
  Bevel(s, r, kHighlightEdge, kDarkShadow);
  // In a rectangle two pixels wide or high the inner one is empty, and Bevel draws nothing for it.
  Bevel(s, CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kFace, kShadow);
}

void RaisedWindowEdge(const Surface& s, const CRect& r) {
  Bevel(s, r, kFace, kDarkShadow);
  Bevel(s, CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kHighlightEdge, kShadow);
}

// Dark lines at the top left and light ones at the bottom right make the area look pressed in.
void SunkenEdge(const Surface& s, const CRect& r) {
  Bevel(s, r, kShadow, kHighlightEdge);
  Bevel(s, CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kDarkShadow, kFace);
}

void StaticEdge(const Surface& s, const CRect& r) { Bevel(s, r, kShadow, kHighlightEdge); }

void FrameRect(const Surface& s, const CRect& r, COLORREF color) { Bevel(s, r, color, color); }

// Every other pixel of the outline inverted, so the mark shows on any background.
void DottedFocusRect(const Surface& s, const CRect& r) {
  if (r.IsRectEmpty()) return;
  auto invert = [&](int x, int y) {
    const COLORREF c = GetPixel(s, x, y);
    // Flipping the 24 colour bits twice gives the first colour back.
    if (c != kInvalidColor) SetPixel(s, x, y, c ^ 0x00FFFFFF);
  };
  for (int x = r.left; x < r.right; ++x) {
    if (((x - r.left) & 1) == 0) invert(x, r.top);
    // Counting from the top left corner keeps the dots in step around the corners: with height 4
    // the bottom row marks odd columns. A rectangle one pixel high skips this, or each dot would
    // be inverted twice and vanish.
    if (r.Height() > 1 && ((x - r.left + r.Height() - 1) & 1) == 0) invert(x, r.bottom - 1);
  }
  // The corners belong to the loop above, so the sides leave out the first and last row.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if (((y - r.top) & 1) == 0) invert(r.left, y);
    if (r.Width() > 1 && ((y - r.top + r.Width() - 1) & 1) == 0) invert(r.right - 1, y);
  }
}

// A byte that can't lead a sequence counts as 1, so stepping through malformed text still moves
// forward.
int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

int NextCodePoint(const std::string& s, int offset) {
  const int n = static_cast<int>(s.size());
  if (offset >= n) return n;
  int next = offset + Utf8Length(static_cast<unsigned char>(s[static_cast<size_t>(offset)]));
  // A sequence cut off by the end of the string stops at the end.
  return next > n ? n : next;
}

int PrevCodePoint(const std::string& s, int offset) {
  if (offset <= 0) return 0;
  int p = offset - 1;
  while (p > 0 && (static_cast<unsigned char>(s[static_cast<size_t>(p)]) & 0xC0) == 0x80) --p;
  return p;
}

// "Save &As" gives the text "Save As" with mnemonicStart 5 and length 1; "A && B" gives "A & B"
// and no mnemonic.
Label ParseMnemonic(const std::string& raw, bool noPrefix) {
  Label label;
  if (noPrefix) {
    label.text = raw;
    return label;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      label.text += raw[i];
      continue;
    }
    if (i + 1 >= raw.size()) break;
    if (raw[i + 1] == '&') {
      label.text += '&';
      ++i;
      continue;
    }
    // The character after '&' is the mnemonic; the last '&' wins, as the classic controls do.
    label.mnemonicStart = static_cast<int>(label.text.size());
    // Only the '&' is dropped here; the next round appends the character itself, at mnemonicStart.
    label.mnemonicLength = Utf8Length(static_cast<unsigned char>(raw[i + 1]));
  }
  return label;
}

char MnemonicKey(const std::string& raw) {
  const Label label = ParseMnemonic(raw, false);
  // A mnemonic longer than one byte, such as a Japanese character, yields no key.
  if (label.mnemonicStart < 0 || label.mnemonicLength != 1) return 0;
  char c = label.text[static_cast<size_t>(label.mnemonicStart)];
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c;
}

int LabelWidth(const Font* font, const Label& label) { return font ? font->measure(label.text) : 0; }

namespace {

// The font must not be null; DrawLabel checks it first.
void DrawLabelOnce(const Surface& s, const Font* font, int x, int y, const Label& label, COLORREF color) {
  font->draw(s, x, y, label.text, color);
  if (label.mnemonicStart < 0) return;
  const int from = x + font->measure(label.text.substr(0, static_cast<size_t>(label.mnemonicStart)));
  const int width = font->measure(
      label.text.substr(static_cast<size_t>(label.mnemonicStart), static_cast<size_t>(label.mnemonicLength)));
  const int underline = y + font->ascent() + 1;
  FillRect(s, CRect(from, underline, from + width, underline + 1), color);
}

bool IsWide(const std::string& s, int offset) {
  return static_cast<unsigned char>(s[static_cast<size_t>(offset)]) >= 0x80;
}

}  // namespace

void DrawLabel(const Surface& s, const Font* font, int x, int y, const Label& label, COLORREF color,
               bool disabled) {
  if (!font) return;
  if (disabled) {
    // The light copy goes down first, so the grey text on top stays whole; color is not used here.
    DrawLabelOnce(s, font, x + 1, y + 1, label, kHighlightEdge);
    DrawLabelOnce(s, font, x, y, label, kShadow);
    return;
  }
  DrawLabelOnce(s, font, x, y, label, color);
}

// Fills each line greedily, one '\n' paragraph at a time. A null font gives no lines, while empty
// text gives one empty line.
std::vector<std::string> WrapText(const Font* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  if (!font) return lines;
  size_t start = 0;
  for (;;) {
    const size_t newline = text.find('\n', start);
    const std::string para =
        text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    const int n = static_cast<int>(para.size());
    // A line may end at a space (which then does not count) and on either side of a wide
    // character.
    auto breakAt = [&](int pos) {
      // The end of the paragraph counts as a break, which also ends the search for an overlong
      // word.
      if (pos >= n) return true;
      const int prev = PrevCodePoint(para, pos);
      return para[static_cast<size_t>(pos)] == ' ' || para[static_cast<size_t>(prev)] == ' ' ||
             IsWide(para, prev) || IsWide(para, pos);
    };
    if (n == 0) lines.emplace_back();
    int lineStart = 0;
    while (lineStart < n) {
      int best = -1;
      int pos = lineStart;
      while (pos < n) {
        const int next = NextCodePoint(para, pos);
        const std::string part = para.substr(static_cast<size_t>(lineStart), static_cast<size_t>(next - lineStart));
        if (font->measure(part) > width) break;
        // Remembers the last break that fitted. With one unit per character and width 4, "ab cde"
        // overflows at 'd' and falls back to offset 3, giving "ab" and "cde".
        if (breakAt(next)) best = next;
        pos = next;
      }
      if (best <= lineStart) {
        // Nothing fits up to a break: the word stands alone on its line.
        int p = NextCodePoint(para, lineStart);
        while (!breakAt(p)) p = NextCodePoint(para, p);
        // At least one code point is taken even when width is 0, so the loop always advances.
        best = p;
      }
      std::string line = para.substr(static_cast<size_t>(lineStart), static_cast<size_t>(best - lineStart));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
      lineStart = best;
      while (lineStart < n && para[static_cast<size_t>(lineStart)] == ' ') ++lineStart;
    }
    if (newline == std::string::npos) break;
    // After a final '\n' this equals the text's length, and the next round adds an empty last
    // line.
    start = newline + 1;
  }
  return lines;
}

}  // namespace fw
