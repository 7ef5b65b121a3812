// The drawing a repaint of the console's main window is made of, on a surface of its size:
// the background fill, the sunken edges of a field, one line of Czech text drawn and measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Windows.h"
#include "platform/gdi/Surface.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The literal is cut after \xF8 and \xB0 because a hex escape takes in every hex digit that
// follows: the "e" and the "C" next to them would become part of the escape.
constexpr const char* kLine =
    "P\xF8"
    "evodn\xEDk: teplota 25.0 \xB0"
    "C, \xE8\xE1rka \xC8\xD8\x8A\x8E";

// The surface gets its size before the context is made on it. The destructor deletes the context
// first, while the surface member it points to still exists.
struct Canvas {
  Surface surface;
  HDC dc = nullptr;
  Canvas() {
    surface.Resize(kWidth, kHeight);
    dc = CreateSurfaceDC(&surface, POINT{0, 0}, RECT{0, 0, kWidth, kHeight});
  }
  ~Canvas() { DeleteSurfaceDC(dc); }
};

void FillWholeSurface(benchmark::State& state) {
  Canvas canvas;
  RECT all{0, 0, kWidth, kHeight};
  HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  for (auto _ : state) {
    FillRect(canvas.dc, &all, grey);
    benchmark::DoNotOptimize(canvas.surface.Pixels.data());
  }
  // Items are pixels, 640 * 480 = 307200 an iteration, so the reported rate is pixels filled per
  // second.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(FillWholeSurface);

void SunkenFieldEdge(benchmark::State& state) {
  Canvas canvas;
  for (auto _ : state) {
    // Set anew in each pass, since BF_ADJUST shrinks the rectangle to the inside of the edge and
    // the next pass would otherwise draw a smaller field.
    RECT field{10, 10, 130, 32};
    DrawEdge(canvas.dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE);
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(SunkenFieldEdge);

void MeasureLine(benchmark::State& state) {
  Canvas canvas;
  SIZE size;
  for (auto _ : state) {
    GetTextExtentPoint32A(canvas.dc, kLine, static_cast<int>(std::char_traits<char>::length(kLine)),
                          &size);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(MeasureLine);

void DrawLineCentred(benchmark::State& state) {
  Canvas canvas;
  // With no background painted and no clearing between passes, each line lands on the one before.
  SetBkMode(canvas.dc, TRANSPARENT);
  for (auto _ : state) {
    RECT r{0, 0, kWidth, 20};
    DrawTextA(canvas.dc, kLine, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    benchmark::DoNotOptimize(canvas.surface.Pixels.data());
  }
}
BENCHMARK(DrawLineCentred);

void WriteScreenshot(benchmark::State& state) {
  Canvas canvas;
  RECT r{0, 0, kWidth, 20};
  // Drawn once, outside the timed loop, which then measures only WriteSurfacePng to the same path.
  DrawTextA(canvas.dc, kLine, -1, &r, DT_LEFT);
  std::string path = "/tmp/bench_gdi_" + std::to_string(getpid()) + ".png";
  for (auto _ : state) benchmark::DoNotOptimize(WriteSurfacePng(canvas.surface, path.c_str()));
  std::remove(path.c_str());
}
BENCHMARK(WriteScreenshot);

}  // namespace
