// The program's resources as data: dialog templates in dialog units, the string table, icons
// and bitmaps. The program installs its table once at start-up (InstallResources); the
// framework looks everything up by id and knows nothing else about it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/wintypes.h"

// Window, dialog and control styles used in templates.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;

constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_SUNKEN = 0x1000;

namespace fw {

struct DialogItemTemplate {
  const char* className;  // "BUTTON", "EDIT", "LISTBOX", "STATIC"
  const char* text;       // UTF-8; for SS_ICON the icon id as "#128"
  int id;                 // -1 for statics without an id
  int x, y, cx, cy;       // dialog units
  DWORD style;
  DWORD exStyle;
};

struct DialogTemplate {
  int id;
  const char* caption;  // UTF-8, may be empty
  int cx, cy;           // dialog units
  DWORD style;
  DWORD exStyle;
  const char* fontName;
  int pointSize;
  std::vector<DialogItemTemplate> items;  // template order = tab order
};

// A 32-bit image, 0x00RRGGBB per pixel, row-major from the top row.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // Parallel to pixels for icons: true where the pixel is transparent.
  std::vector<bool> transparent;
};

struct IconResource {
  int id;
  std::vector<PixelImage> images;  // one per size (32x32, 16x16, ...)
};

struct BitmapResource {
  int id;
  PixelImage image;
};

struct StringResource {
  int id;
  const char* text;  // UTF-8
};

struct ResourceTable {
  std::vector<DialogTemplate> dialogs;
  std::vector<StringResource> strings;
  std::vector<IconResource> icons;
  std::vector<BitmapResource> bitmaps;

  const DialogTemplate* findDialog(int id) const;
  const char* findString(int id) const;  // nullptr when absent
  const IconResource* findIcon(int id) const;
  const BitmapResource* findBitmap(int id) const;
};

// Installs the program's resources (process-wide, read-only afterwards; safe to share
// between threads) and returns them.
void InstallResources(ResourceTable table);
const ResourceTable& Resources();

}  // namespace fw
