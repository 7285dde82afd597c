#include "render/ColorMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const uint8 kCubeLevels[6] = {0, 51, 102, 153, 204, 255};

void
FillColorList(color_map& map)
{
	int32 index = 0;
	for (int r = 0; r < 6; r++) {
		for (int g = 0; g < 6; g++) {
			for (int b = 0; b < 6; b++) {
				map.color_list[index++] = make_color(kCubeLevels[r],
					kCubeLevels[g], kCubeLevels[b]);
			}
		}
	}
	for (int level = 0; level < 5; level++) {
		for (int k = 1; k <= 7; k++) {
			uint8 value = (uint8)(kCubeLevels[level]
				+ (int)std::lround(51.0 * k / 8.0));
			map.color_list[index++] = make_color(value, value, value);
		}
	}
	map.color_list[index++] = make_color(216, 216, 216);
	map.color_list[index++] = make_color(255, 203, 0);
	map.color_list[index++] = make_color(184, 184, 184);
	map.color_list[index++] = make_color(80, 80, 80);
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_32_BIT;
}

uint8
NearestIndex(const color_map& map, int red, int green, int blue)
{
	int best = 0;
	int bestDistance = 1 << 30;
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const rgb_color& c = map.color_list[i];
		int dr = c.red - red;
		int dg = c.green - green;
		int db = c.blue - blue;
		int distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			bestDistance = distance;
			best = i;
			if (distance == 0)
				break;
		}
	}
	return (uint8)best;
}

// A 5-bit channel widened back to 8 bits, the colour a 15-bit entry means.
inline int
Widen5(int value)
{
	return (value << 3) | (value >> 2);
}

std::unique_ptr<color_map>
BuildColorMap()
{
	auto map = std::make_unique<color_map>();
	std::memset(map.get(), 0, sizeof(color_map));
	map->id = 1;
	FillColorList(*map);
	for (int rgb15 = 0; rgb15 < 32768; rgb15++) {
		map->index_map[rgb15] = NearestIndex(*map, Widen5((rgb15 >> 10) & 31),
			Widen5((rgb15 >> 5) & 31), Widen5(rgb15 & 31));
	}
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const rgb_color& c = map->color_list[i];
		map->inversion_map[i] = NearestIndex(*map, 255 - c.red,
			255 - c.green, 255 - c.blue);
	}
	map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_MAGIC_CMAP8;
	return map;
}

inline uint32
Pack(int red, int green, int blue)
{
	return ((uint32)red << 16) | ((uint32)green << 8) | (uint32)blue;
}

// The palette's own colours, sorted, so that an exact colour finds its own
// entry rather than the nearest of its 15-bit bucket.
std::vector<std::pair<uint32, uint8>>
BuildExactTable(const color_map& map)
{
	std::vector<std::pair<uint32, uint8>> table;
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const rgb_color& c = map.color_list[i];
		table.emplace_back(Pack(c.red, c.green, c.blue), (uint8)i);
	}
	// Stable, so that the lowest index wins for a colour listed twice.
	std::stable_sort(table.begin(), table.end(),
		[](const auto& a, const auto& b) { return a.first < b.first; });
	return table;
}

} // namespace

const color_map*
system_colors()
{
	static const std::unique_ptr<color_map> sMap = BuildColorMap();
	return sMap.get();
}

namespace BPrivate {

uint8
color_index_for(uint8 red, uint8 green, uint8 blue)
{
	static const std::vector<std::pair<uint32, uint8>> sExact
		= BuildExactTable(*system_colors());
	uint32 key = Pack(red, green, blue);
	auto found = std::lower_bound(sExact.begin(), sExact.end(), key,
		[](const auto& entry, uint32 value) { return entry.first < value; });
	if (found != sExact.end() && found->first == key)
		return found->second;
	return system_colors()->index_map[((red >> 3) << 10) | ((green >> 3) << 5)
		| (blue >> 3)];
}

rgb_color
color_for_index(uint8 index)
{
	return system_colors()->color_list[index];
}

} // namespace BPrivate
