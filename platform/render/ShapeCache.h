#ifndef _RENDER_SHAPE_CACHE_H
#define _RENDER_SHAPE_CACHE_H

#include <SupportDefs.h>

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "support/Mutex.h"

struct ShapedText;

// Shaped lines by face, size and text, the least recently used dropped
// beyond a bound; and the widths of lines that were only measured, a few
// bytes each, forgotten all at once when there are too many. Safe from any
// thread: the entries are split over shards,
// each under its own lock (a leaf: nothing is taken while it is held), so
// that windows drawing at once seldom wait for each other. An entry handed
// out stays valid while its holder keeps it, also once it is dropped.
class ShapeCache {
public:
	ShapeCache(size_t capacity, size_t widthCapacity);

	// What tells lines apart: the face, the size (1/64 pixel) and the
	// text's bytes.
	static std::string Key(int32 face, int32 sizeKey, const char* text,
		int32 length);

	std::shared_ptr<const ShapedText> Find(const std::string& key);
	void Add(const std::string& key, std::shared_ptr<const ShapedText> shaped);

	// A width in whole pixels, shaped before; false when not known.
	bool FindWidth(const std::string& key, int32* width);
	void AddWidth(const std::string& key, int32 width);

private:
	struct Entry {
		std::string key;
		std::shared_ptr<const ShapedText> shaped;
	};
	struct Shard {
		BPrivate::Mutex lock;
		// Most recently used first; the table looks into their keys.
		std::list<Entry> order GUARDED_BY(lock);
		std::unordered_map<std::string_view, std::list<Entry>::iterator>
			entries GUARDED_BY(lock);
		std::unordered_map<std::string, int32> widths GUARDED_BY(lock);
	};
	enum {
		kShards = 16
	};

	Shard& _ShardFor(const std::string& key);

	size_t fShardCapacity;
	size_t fShardWidths;
	Shard fShards[kShards];
};

#endif
