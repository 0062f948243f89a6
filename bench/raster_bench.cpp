// What one 100 ms tick of the game draws, piece by piece and together: the lab has to get
// through at least ten thousand such ticks a second on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/draw/raster.h"
#include "framework/gdi.h"

namespace {

// A framebuffer the size of the main dialog, with DCs onto a 300 x 300 field and a panel.
struct Screen {
  Screen() : pixels(640 * 480, 0x00C0C0C0) {}
  fw::Surface view(int x, int y, int w, int h) {
    fw::Surface s;
    s.pixels = pixels.data();
    s.stride = s.width = 640;
    s.height = 480;
    s.originX = x;
    s.originY = y;
    s.clip = CRect(x, y, x + w, y + h);
    return s;
  }
  std::vector<std::uint32_t> pixels;
};

fw::PixelImage Sprite(int size) {
  fw::PixelImage image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<std::size_t>(size) * size, 0x00FFFF00);
  return image;
}

constexpr int kSpriteId = 1;

// The resources of this program: one 16 x 16 sprite.
struct InstallSprite {
  InstallSprite() {
    fw::ResourceTable table;
    table.bitmaps.push_back({kSpriteId, Sprite(16)});
    fw::InstallResources(table);
  }
} installSprite;

void PanelEraseStroke(benchmark::State& state) {
  Screen screen;
  fw::Surface panel = screen.view(340, 40, 157, 32);
  for (auto _ : state) {
    fw::DrawLine(panel, 15, 15, 130, 15, 30, RGB(255, 255, 255));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PanelEraseStroke);

void GenomeBar(benchmark::State& state) {
  Screen screen;
  fw::Surface panel = screen.view(340, 40, 157, 32);
  for (auto _ : state) {
    fw::DrawLine(panel, 20, 4, 20, 32, 2, RGB(0, 255, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(GenomeBar);

void SpriteBlitThroughMemoryDc(benchmark::State& state) {
  Screen screen;
  CDC field;
  field.attach(screen.view(20, 20, 300, 300));
  CBitmap sprite;
  sprite.LoadBitmap(kSpriteId);
  for (auto _ : state) {
    CDC memory;
    memory.CreateCompatibleDC(&field);
    CBitmap* old = memory.SelectObject(&sprite);
    field.BitBlt(100, 120, 16, 16, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SpriteBlitThroughMemoryDc);

void Blit16(benchmark::State& state) {
  Screen screen;
  fw::Surface field = screen.view(20, 20, 300, 300);
  fw::PixelImage image = Sprite(16);
  fw::Surface src = fw::WholeImage(image);
  for (auto _ : state) {
    fw::Blit(field, 100, 120, 16, 16, src, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Blit16);

// A food dot: 4 x 4, four rows of four pixels.
void Blit4(benchmark::State& state) {
  Screen screen;
  fw::Surface field = screen.view(20, 20, 300, 300);
  fw::PixelImage image = Sprite(4);
  fw::Surface src = fw::WholeImage(image);
  for (auto _ : state) {
    fw::Blit(field, 101, 121, 4, 4, src, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Blit4);

// A free food slot at (1000, 1000) as the game draws it: the rectangle is looked at, and
// nothing copied.
void FreeSlotBlit(benchmark::State& state) {
  Screen screen;
  CDC field;
  field.attach(screen.view(20, 20, 300, 300));
  CBitmap sprite;
  sprite.LoadBitmap(kSpriteId);
  const CRect where(1000, 1000, 1004, 1004);
  for (auto _ : state) {
    if (field.RectVisible(&where)) {
      CDC memory;
      memory.CreateCompatibleDC(&field);
      CBitmap* old = memory.SelectObject(&sprite);
      field.BitBlt(1000, 1000, 4, 4, &memory, 0, 0, SRCCOPY);
      memory.SelectObject(old);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FreeSlotBlit);

// The drawing of one tick: ten panels of one wide stroke and 24 bars each, fifty sprite blits
// through memory DCs, through CDC calls as the game makes them.
void TickDrawing(benchmark::State& state) {
  Screen screen;
  CBitmap sprite;
  sprite.LoadBitmap(kSpriteId);
  for (auto _ : state) {
    CDC field;
    field.attach(screen.view(20, 20, 300, 300));
    for (int i = 0; i < 50; ++i) {
      CDC memory;
      memory.CreateCompatibleDC(&field);
      CBitmap* old = memory.SelectObject(&sprite);
      field.BitBlt((i * 37) % 290, (i * 53) % 290, 16, 16, &memory, 0, 0, SRCCOPY);
      memory.SelectObject(old);
    }
    for (int p = 0; p < 10; ++p) {
      CDC panel;
      panel.attach(screen.view(340, 20 + 36 * p, 157, 32));
      CPen white(PS_SOLID, 30, RGB(255, 255, 255));
      CPen* own = panel.SelectObject(&white);
      panel.MoveTo(15, 15);
      panel.LineTo(130, 15);
      panel.SelectObject(own);
      white.DeleteObject();
      for (int g = 0; g < 8; ++g) {
        CPen pen(PS_SOLID, 2, RGB(0, 255, 0));
        panel.SelectObject(&pen);
        for (int k = 3 * g; k < 3 * g + 3; ++k) {
          panel.MoveTo(20 + 5 * k, 4 + (k * 7) % 28);
          panel.LineTo(20 + 5 * k, 32);
        }
        panel.SelectObject(own);
        pen.DeleteObject();
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(TickDrawing);

}  // namespace

BENCHMARK_MAIN();
