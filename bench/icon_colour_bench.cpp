// Converting installed icon themes' 16 x 16 icons (PNG as they are, SVG as
// rendered at 16, links counted once) to the colour map: the
// time per theme, and how far the colours land from the source, as the mean
// CIEDE2000 over every opaque pixel (about 1 is the least difference a
// person sees). "rgb_map" is the same for the colour map's own RGB table,
// which drawing uses, for comparison.
//
// Themes measured: Adwaita and Papirus where installed, or the folders
// given in $TUCKBOX_BENCH_THEMES (colon separated, each a theme's 16x16
// folder).

#include "render/ColorMap.h"
#include "storage/MimeIconImage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct SourceIcon {
	std::string path;
	std::vector<uint8> rgba;
};

std::vector<SourceIcon>
read_icons(const std::string& folder)
{
	std::vector<SourceIcon> icons;
	std::set<std::string> seen;
	std::error_code error;
	for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
		 !error && it != std::filesystem::recursive_directory_iterator();
		 it.increment(error)) {
		std::string path = it->path().string();
		std::string extension = it->path().extension().string();
		if ((extension != ".png" && extension != ".svg")
			|| path.find("symbolic") != std::string::npos)
			continue;
		std::string real
			= std::filesystem::canonical(it->path(), error).string();
		if (error || !seen.insert(real).second)
			continue;
		SourceIcon icon{real, {}};
		if (extension == ".svg") {
			if (BPrivate::read_icon_rgba(real.c_str(), 16, &icon.rgba) == B_OK)
				icons.push_back(std::move(icon));
			continue;
		}
		int32 width;
		int32 height;
		if (BPrivate::read_png_rgba(real.c_str(), &width, &height, &icon.rgba)
				== B_OK
			&& width == 16 && height == 16)
			icons.push_back(std::move(icon));
	}
	return icons;
}

struct Error {
	double sum = 0;
	long pixels = 0;
};

void
measure(const std::vector<SourceIcon>& icons, Error* perceptual, Error* rgbMap)
{
	for (const SourceIcon& icon : icons) {
		std::vector<uint8> indices;
		BPrivate::rgba_to_icon(icon.rgba.data(), 16, 16, 16, &indices);
		for (int i = 0; i < 256; i++) {
			const uint8* p = icon.rgba.data() + i * 4;
			if (p[3] < 128)
				continue;
			rgb_color source = make_color(p[0], p[1], p[2]);
			perceptual->sum += BPrivate::color_difference(source,
				BPrivate::color_for_index(indices[i]));
			perceptual->pixels++;
			rgbMap->sum += BPrivate::color_difference(source,
				BPrivate::color_for_index(BPrivate::color_index_for(source)));
			rgbMap->pixels++;
		}
	}
}

void
convert_theme(benchmark::State& state, std::string folder)
{
	std::vector<SourceIcon> icons = read_icons(folder);
	if (icons.empty()) {
		state.SkipWithError(("no 16 x 16 icons in " + folder).c_str());
		return;
	}
	for (auto _ : state) {
		for (const SourceIcon& icon : icons) {
			std::vector<uint8> indices;
			BPrivate::rgba_to_icon(icon.rgba.data(), 16, 16, 16, &indices);
			benchmark::DoNotOptimize(indices.data());
		}
	}
	Error perceptual;
	Error rgbMap;
	measure(icons, &perceptual, &rgbMap);
	state.counters["icons"] = icons.size();
	state.counters["pixels"] = perceptual.pixels;
	state.counters["mean_dE"] = perceptual.sum / perceptual.pixels;
	state.counters["rgb_map_dE"] = rgbMap.sum / rgbMap.pixels;
}

int sRegistered = [] {
	std::vector<std::string> folders;
	const char* given = getenv("TUCKBOX_BENCH_THEMES");
	std::string list = given != NULL
		? given
		: "/usr/share/icons/Adwaita/16x16:/usr/share/icons/Papirus/16x16";
	size_t start = 0;
	while (start < list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string folder = list.substr(start, end - start);
		if (std::filesystem::is_directory(folder))
			benchmark::RegisterBenchmark(("Convert16/" + folder).c_str(),
				convert_theme, folder)
				->Unit(benchmark::kMillisecond);
		start = end + 1;
	}
	return 0;
}();

} // namespace

BENCHMARK_MAIN();
