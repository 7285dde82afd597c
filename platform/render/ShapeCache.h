#ifndef _RENDER_SHAPE_CACHE_H
#define _RENDER_SHAPE_CACHE_H

#include <SupportDefs.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct ShapedText;

// Shaped lines by face, size and text, the least recently used dropped
// beyond a bound. Safe from any thread: the entries are split over shards,
// each under its own lock (a leaf: nothing is taken while it is held), so
// that windows drawing at once seldom wait for each other. An entry handed
// out stays valid while its holder keeps it, also once it is dropped.
class ShapeCache {
public:
	explicit ShapeCache(size_t capacity);

	// What tells lines apart: the face, the size (1/64 pixel) and the
	// text's bytes.
	static std::string Key(int32 face, int32 sizeKey, const char* text,
		int32 length);

	std::shared_ptr<const ShapedText> Find(const std::string& key);
	void Add(const std::string& key, std::shared_ptr<const ShapedText> shaped);

private:
	struct Entry {
		std::string key;
		std::shared_ptr<const ShapedText> shaped;
	};
	struct Shard {
		std::mutex lock;
		// Most recently used first; the table looks into their keys.
		std::list<Entry> order;
		std::unordered_map<std::string_view, std::list<Entry>::iterator>
			entries;
	};
	enum {
		kShards = 16
	};

	Shard& _ShardFor(const std::string& key);

	size_t fShardCapacity;
	Shard fShards[kShards];
};

#endif
