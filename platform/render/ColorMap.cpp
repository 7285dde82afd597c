/*
 * Builds the 256-entry palette and finds the entry that stands for a colour, in two ways. The
 * quick way tries an exact match, then a 15-bit table; the slow way ranks entries in CIELAB and
 * remembers its answers. Both read the map that system_colors() owns, and each keeps a table
 * derived from it in a function-local static, made on first use. After that only the remembered
 * answers change, under a lock.
 */
#include "render/ColorMap.h"

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/MutexLocker.h"

using BPrivate::Mutex;
using BPrivate::MutexLocker;

namespace {

const uint8 kCubeLevels[6] = {0, 51, 102, 153, 204, 255};

void
fill_color_list(color_map& map)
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
	// k = 8 would land on the next cube grey, so k stops at 7. Above black this gives 6, 13, 19,
	// 26, 32, 38 and 45.
	for (int level = 0; level < 5; level++) {
		for (int k = 1; k <= 7; k++) {
			uint8 value = (uint8)(kCubeLevels[level]
				+ (int)std::lround(51.0 * k / 8.0));
			map.color_list[index++] = make_color(value, value, value);
		}
	}
	// The index is 216 + 35 = 251 here, so these four fill 251 to 254; one more entry above would
	// push the last into the transparent slot.
	map.color_list[index++] = make_color(216, 216, 216);
	map.color_list[index++] = make_color(255, 203, 0);
	map.color_list[index++] = make_color(184, 184, 184);
	map.color_list[index++] = make_color(80, 80, 80);
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_32_BIT;
}

uint8
nearest_index(const color_map& map, int red, int green, int blue)
{
	int best = 0;
	// More than the largest possible distance, 3 * 255 * 255 = 195075. The strict comparison below
	// keeps the lowest index on a tie.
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
widen5(int value)
{
	// Repeating the top bits keeps the full range: 31 gives 248 | 7 = 255, where the shift alone
	// would stop at 248.
	return (value << 3) | (value >> 2);
}

std::unique_ptr<color_map>
build_color_map()
{
	auto map = std::make_unique<color_map>();
	std::memset(map.get(), 0, sizeof(color_map));
	map->id = 1;
	// Must come before both loops, which search this list.
	fill_color_list(*map);
	for (int rgb15 = 0; rgb15 < 32768; rgb15++) {
		map->index_map[rgb15] = nearest_index(*map, widen5((rgb15 >> 10) & 31),
			widen5((rgb15 >> 5) & 31), widen5(rgb15 & 31));
	}
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const rgb_color& c = map->color_list[i];
		map->inversion_map[i] = nearest_index(*map, 255 - c.red, 255 - c.green,
			255 - c.blue);
	}
	map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_MAGIC_CMAP8;
	return map;
}

inline uint32
pack(int red, int green, int blue)
{
	return ((uint32)red << 16) | ((uint32)green << 8) | (uint32)blue;
}

// The palette's own colours, sorted, so that an exact colour finds its own
// entry rather than the nearest of its 15-bit bucket.
std::vector<std::pair<uint32, uint8>>
build_exact_table(const color_map& map)
{
	std::vector<std::pair<uint32, uint8>> table;
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const rgb_color& c = map.color_list[i];
		table.emplace_back(pack(c.red, c.green, c.blue), (uint8)i);
	}
	// Stable, so that the lowest index wins for a colour listed twice.
	std::stable_sort(table.begin(), table.end(),
		[](const auto& a, const auto& b) { return a.first < b.first; });
	return table;
}

struct LabColor {
	float l;
	float a;
	float b;
};

float
linear_channel(uint8 value)
{
	float c = value / 255.0f;
	return c <= 0.04045f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f);
}

// The straight part avoids the cube root's endless slope at zero; t = 0 gives 16 / 116, so black
// gets l = 0.
float
lab_curve(float t)
{
	return t > 0.008856f ? cbrtf(t) : 7.787f * t + 16.0f / 116.0f;
}

// sRGB to CIELAB under D65.
LabColor
to_lab(uint8 red, uint8 green, uint8 blue)
{
	float r = linear_channel(red);
	float g = linear_channel(green);
	float b = linear_channel(blue);
	// Dividing by white's own x and z brings white to about 1 on each axis, so greys get a and b
	// near 0.
	float x = lab_curve((0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f);
	float y = lab_curve(0.2126f * r + 0.7152f * g + 0.0722f * b);
	float z = lab_curve((0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f);
	return {116.0f * y - 16.0f, 500.0f * (x - y), 200.0f * (y - z)};
}

float
lab_distance_squared(const LabColor& p, const LabColor& q)
{
	float dl = p.l - q.l;
	float da = p.a - q.a;
	float db = p.b - q.b;
	return dl * dl + da * da + db * db;
}

double
pow7(double x)
{
	double x2 = x * x;
	return x2 * x2 * x2 * x;
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double
delta_e2000(const LabColor& p, const LabColor& q)
{
	const double kPow25_7 = 6103515625.0;
	double c1 = hypot(p.a, p.b);
	double c2 = hypot(q.a, q.b);
	double cMean7 = pow7((c1 + c2) / 2);
	// Stretches a for dull colours: g is 0.5 at zero chroma and falls towards 0 as chroma rises
	// past 25.
	double g = 0.5 * (1 - sqrt(cMean7 / (cMean7 + kPow25_7)));
	double a1 = (1 + g) * p.a;
	double a2 = (1 + g) * q.a;
	double c1p = hypot(a1, (double)p.b);
	double c2p = hypot(a2, (double)q.b);
	double h1 = c1p == 0 ? 0 : atan2((double)p.b, a1);
	double h2 = c2p == 0 ? 0 : atan2((double)q.b, a2);
	if (h1 < 0)
		h1 += 2 * M_PI;
	if (h2 < 0)
		h2 += 2 * M_PI;

	double dl = q.l - p.l;
	double dc = c2p - c1p;
	double dh = 0;
	if (c1p * c2p != 0) {
		dh = h2 - h1;
		if (dh > M_PI)
			dh -= 2 * M_PI;
		else if (dh < -M_PI)
			dh += 2 * M_PI;
	}
	double dH = 2 * sqrt(c1p * c2p) * sin(dh / 2);

	double lMean = (p.l + q.l) / 2;
	double cMeanP = (c1p + c2p) / 2;
	double hMean = h1 + h2;
	if (c1p * c2p != 0) {
		// Averages across 0 when that is the shorter way: hues of 350 and 20 degrees sum to 370,
		// less 360 is 10, halved is 5. A colour without chroma has hue 0, so then the plain sum is
		// already the other's hue.
		if (fabs(h1 - h2) > M_PI)
			hMean += hMean < 2 * M_PI ? 2 * M_PI : -2 * M_PI;
		hMean /= 2;
	}
	double t = 1 - 0.17 * cos(hMean - M_PI / 6) + 0.24 * cos(2 * hMean)
		+ 0.32 * cos(3 * hMean + M_PI / 30)
		- 0.20 * cos(4 * hMean - 63 * M_PI / 180);
	double hDegrees = hMean * 180 / M_PI;
	// Peaks at 30 degrees for a mean hue of 275, among the blues, and fades on both sides; through
	// rt it links the chroma and hue terms there.
	double rotation = M_PI / 6
		* exp(-((hDegrees - 275) / 25) * ((hDegrees - 275) / 25));
	double cMeanP7 = pow7(cMeanP);
	double rc = 2 * sqrt(cMeanP7 / (cMeanP7 + kPow25_7));
	double lOffset = (lMean - 50) * (lMean - 50);
	// Is 1 at a mean lightness of 50 and about 1.75 at 100, so equal steps count for less near
	// black or white.
	double sl = 1 + 0.015 * lOffset / sqrt(20 + lOffset);
	double sc = 1 + 0.045 * cMeanP;
	double sh = 1 + 0.015 * cMeanP * t;
	double rt = -sin(2 * rotation) * rc;
	double termL = dl / sl;
	double termC = dc / sc;
	double termH = dH / sh;
	return sqrt(
		termL * termL + termC * termC + termH * termH + rt * termC * termH);
}

// The palette must hold at least this many entries, as nearest_perceptual reaches that far
// unchecked; PerceptualTable supplies 255.
const int kPerceptualCandidates = 24;

uint8
nearest_perceptual(const std::vector<LabColor>& palette, uint8 red, uint8 green,
	uint8 blue)
{
	LabColor colour = to_lab(red, green, blue);
	std::vector<std::pair<float, int>> candidates;
	candidates.reserve(palette.size());
	for (size_t i = 0; i < palette.size(); i++)
		candidates.emplace_back(lab_distance_squared(colour, palette[i]),
			(int)i);
	// Pairs sort by distance, then index, so ties are settled the same way each time. A palette
	// colour comes first with difference 0, which the strict comparison below cannot replace.
	std::partial_sort(candidates.begin(),
		candidates.begin() + kPerceptualCandidates, candidates.end());
	int best = candidates[0].second;
	double bestDifference = delta_e2000(colour, palette[best]);
	for (int i = 1; i < kPerceptualCandidates; i++) {
		double difference = delta_e2000(colour, palette[candidates[i].second]);
		if (difference < bestDifference) {
			bestDifference = difference;
			best = candidates[i].second;
		}
	}
	return (uint8)best;
}

// The opaque entries in CIELAB, and what perceptual lookups found.
class PerceptualTable {
public:
	PerceptualTable(const color_map& map)
	{
		// Pushed in list order, so a position in fPalette is also the palette index.
		for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
			const rgb_color& c = map.color_list[i];
			fPalette.push_back(to_lab(c.red, c.green, c.blue));
		}
	}

	uint8 IndexFor(uint8 red, uint8 green, uint8 blue)
	{
		uint32 key = pack(red, green, blue);
		{
			MutexLocker lock(fLock);
			auto found = fFound.find(key);
			if (found != fFound.end())
				return found->second;
		}
		// Searched without the lock, so other lookups need not wait. Two threads may work out the
		// same colour; they get the same index, and emplace keeps the first.
		uint8 index = nearest_perceptual(fPalette, red, green, blue);
		MutexLocker lock(fLock);
		// Bounded: icons have few colours, but nothing else limits them.
		if (fFound.size() >= 1 << 16)
			fFound.clear();
		fFound.emplace(key, index);
		return index;
	}

private:
	std::vector<LabColor> fPalette;
	Mutex fLock;
	std::unordered_map<uint32, uint8> fFound GUARDED_BY(fLock);
};

} // namespace

const color_map*
system_colors()
{
	// The map stays owned here; callers only borrow the pointer.
	static const std::unique_ptr<color_map> sMap = build_color_map();
	return sMap.get();
}

namespace BPrivate {

uint8
color_index_for(uint8 red, uint8 green, uint8 blue)
{
	static const std::vector<std::pair<uint32, uint8>> sExact
		= build_exact_table(*system_colors());
	uint32 key = pack(red, green, blue);
	// Without this step (255, 203, 0) would miss its own entry: its bucket widens to (255, 206,
	// 0), which is nearer the cube's (255, 204, 0).
	auto found = std::lower_bound(sExact.begin(), sExact.end(), key,
		[](const auto& entry, uint32 value) { return entry.first < value; });
	if (found != sExact.end() && found->first == key)
		return found->second;
	return system_colors()
		->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}

rgb_color
color_for_index(uint8 index)
{
	return system_colors()->color_list[index];
}


uint8
perceptual_color_index(uint8 red, uint8 green, uint8 blue)
{
	static PerceptualTable sTable(*system_colors());
	return sTable.IndexFor(red, green, blue);
}


float
color_difference(rgb_color a, rgb_color b)
{
	return (float)delta_e2000(to_lab(a.red, a.green, a.blue),
		to_lab(b.red, b.green, b.blue));
}

} // namespace BPrivate
