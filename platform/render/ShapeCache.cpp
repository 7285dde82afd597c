/*
 * A key's hash picks one shard, so finding and adding the same key meet under one lock. Shaped
 * lines and widths are separate tables: adding to one does not make the key findable in the other.
 * Evicted lines and width tables are released after unlocking.
 */
#include "render/ShapeCache.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "render/ShapedText.h"
#include "support/MutexLocker.h"

using BPrivate::MutexLocker;


// Bounds hold per shard, rounded down: a capacity of 100 gives 6 lines in each of 16 shards, and
// one below 16 still gives 1 each.
ShapeCache::ShapeCache(size_t capacity, size_t widthCapacity) :
	fShardCapacity(std::max<size_t>(1, capacity / kShards)),
	fShardWidths(std::max<size_t>(1, widthCapacity / kShards))
{
}


std::string
ShapeCache::Key(int32 face, int32 sizeKey, const char* text, int32 length)
{
	// Both numbers have a fixed size, so no separator is needed; length must be the real byte
	// count, not -1.
	std::string key;
	key.reserve(sizeof(face) + sizeof(sizeKey) + length);
	key.append((const char*)&face, sizeof(face));
	key.append((const char*)&sizeKey, sizeof(sizeKey));
	key.append(text, length);
	return key;
}


ShapeCache::Shard&
ShapeCache::_ShardFor(const std::string& key)
{
	return fShards[std::hash<std::string_view>()(key) % kShards];
}


std::shared_ptr<const ShapedText>
ShapeCache::Find(const std::string& key)
{
	Shard& shard = _ShardFor(key);
	MutexLocker guard(shard.lock);
	auto found = shard.entries.find(key);
	if (found == shard.entries.end())
		return NULL;
	shard.order.splice(shard.order.begin(), shard.order, found->second);
	return found->second->shaped;
}


void
ShapeCache::Add(const std::string& key,
	std::shared_ptr<const ShapedText> shaped)
{
	Shard& shard = _ShardFor(key);
	// Declared before the guard, so destroyed after it, outside the lock.
	std::shared_ptr<const ShapedText> dropped;
	MutexLocker guard(shard.lock);
	auto found = shard.entries.find(key);
	if (found != shard.entries.end()) {
		// Another thread shaped it at the same time: keep the first.
		shard.order.splice(shard.order.begin(), shard.order, found->second);
		return;
	}
	shard.order.push_front(Entry{key, std::move(shaped)});
	// The view must look into the list node, which splicing never moves, not into the caller's
	// string.
	shard.entries[shard.order.front().key] = shard.order.begin();
	if (shard.entries.size() > fShardCapacity) {
		dropped = std::move(shard.order.back().shaped);
		// Must precede pop_back, which frees the string this table key views.
		shard.entries.erase(shard.order.back().key);
		shard.order.pop_back();
	}
}


bool
ShapeCache::FindWidth(const std::string& key, int32* width)
{
	Shard& shard = _ShardFor(key);
	MutexLocker guard(shard.lock);
	auto found = shard.widths.find(key);
	if (found == shard.widths.end())
		return false;
	*width = found->second;
	return true;
}


void
ShapeCache::AddWidth(const std::string& key, int32 width)
{
	Shard& shard = _ShardFor(key);
	std::unordered_map<std::string, int32> dropped;
	MutexLocker guard(shard.lock);
	if (shard.widths.size() >= fShardWidths)
		dropped.swap(shard.widths);
	// A width already present is kept: emplace does not overwrite.
	shard.widths.emplace(key, width);
}
