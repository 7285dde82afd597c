// The rasteriser's costs per call, as a folder view's redraw makes them: a
// row is a fill, a 16 x 16 mini icon and a label of a file name. The
// argument of the icon and label cases is the screen's scale (2: HiDPI).

#include <benchmark/benchmark.h>

#include <Font.h>

#include <cstdio>
#include <vector>

#include "render/Painter.h"

namespace {

const char* const kNames[] = {
	"README.txt",
	"Documents",
	"holiday photo 2025-08-14.jpeg",
	"Makefile",
	"a rather long name for a file that somebody kept.tar.gz",
	"src",
};


void
BM_FillRect(benchmark::State& state)
{
	FrameBuffer fb(400, 400);
	Painter painter(&fb);
	painter.SetHighColor(make_color(216, 216, 216));
	const float side = state.range(0) - 1;
	for (auto _ : state)
		painter.FillRect(BRect(0, 0, side, side));
	state.SetItemsProcessed(
		state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_FillRect)->Arg(16)->Arg(200);


void
BM_StrokeOutline(benchmark::State& state)
{
	FrameBuffer fb(220, 220);
	Painter painter(&fb);
	painter.SetHighColor(make_color(0, 0, 0));
	for (auto _ : state) {
		painter.StrokeRect(BRect(0, 0, 200, 200));
		painter.StrokeLine(BPoint(0, 14), BPoint(200, 14));
		painter.StrokeLine(BPoint(0, 0), BPoint(200, 130));
	}
}
BENCHMARK(BM_StrokeOutline);


void
BM_MiniIcon(benchmark::State& state)
{
	std::vector<uint8> bits(256);
	for (size_t i = 0; i < bits.size(); i++)
		bits[i] = i % 5 == 0 ? B_TRANSPARENT_MAGIC_CMAP8 : (uint8)i;
	std::vector<rgb_color> palette(256, make_color(10, 20, 30));
	BitmapSource icon;
	icon.bits = bits.data();
	icon.bytesPerRow = 16;
	icon.space = B_CMAP8;
	icon.width = 16;
	icon.height = 16;
	icon.palette = palette.data();

	const int32 scale = state.range(0);
	FrameBuffer fb(40 * scale, 40 * scale);
	Painter painter(&fb);
	painter.SetScale(scale);
	painter.SetDrawingMode(B_OP_OVER);
	for (auto _ : state)
		painter.DrawBitmap(icon, BPoint(1, 1));
}
BENCHMARK(BM_MiniIcon)->Arg(1)->Arg(2);


// At scale 2, a theme's icon drawn from its 32 x 32 picture.
void
BM_MiniIconLargerPicture(benchmark::State& state)
{
	std::vector<uint32> pixels(32 * 32);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = i % 7 == 0 ? 0 : (i % 3 == 0 ? 0x80336699 : 0xff102030);
	BitmapSource icon;
	icon.bits = pixels.data();
	icon.bytesPerRow = 32 * 4;
	icon.space = B_RGBA32;
	icon.width = 32;
	icon.height = 32;

	FrameBuffer fb(80, 80);
	Painter painter(&fb);
	painter.SetScale(2);
	painter.SetDrawingMode(B_OP_OVER);
	for (auto _ : state)
		painter.DrawBitmap(icon, BRect(0, 0, 31, 31), BRect(1, 1, 16, 16));
}
BENCHMARK(BM_MiniIconLargerPicture);


void
BM_DrawLabel(benchmark::State& state)
{
	const int32 scale = state.range(0);
	FrameBuffer fb(400 * scale, 20 * scale);
	Painter painter(&fb);
	painter.SetScale(scale);
	painter.SetHighColor(make_color(0, 0, 0));
	size_t index = 0;
	for (auto _ : state) {
		painter.DrawString(kNames[index], -1, BPoint(17, 13));
		index = (index + 1) % std::size(kNames);
	}
}
BENCHMARK(BM_DrawLabel)->Arg(1)->Arg(2);


// What a row costs to lay out: its label's width.
void
BM_StringWidth(benchmark::State& state)
{
	BFont font;
	size_t index = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(font.StringWidth(kNames[index]));
		index = (index + 1) % std::size(kNames);
	}
}
BENCHMARK(BM_StringWidth)->Threads(1)->Threads(8);


// A label never measured before, as each row of a new folder's is: the
// whole of the shaping, in scripts that need it.
void
BM_StringWidthNewName(benchmark::State& state)
{
	const char* const kinds[] = {"holiday photo %lld.jpeg",
		"\u05e9\u05dc\u05d5\u05dd %lld.txt", "\u0633\u0644\u0627\u0645 %lld",
		"party %lld \U0001f389"};
	const char* kind = kinds[state.range(0)];
	BFont font;
	long long count = 0;
	char name[128];
	for (auto _ : state) {
		snprintf(name, sizeof(name), kind, count++);
		benchmark::DoNotOptimize(font.StringWidth(name));
	}
}
BENCHMARK(BM_StringWidthNewName)->DenseRange(0, 3);

} // namespace

BENCHMARK_MAIN();
