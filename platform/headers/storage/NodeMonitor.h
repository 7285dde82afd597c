#ifndef _NODE_MONITOR_H
#define _NODE_MONITOR_H

#include <Messenger.h>
#include <Node.h>

class BHandler;
class BLooper;

// What to watch.
enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
	B_WATCH_MOUNT = 0x0010
};

// The "opcode" of a B_NODE_MONITOR message.
#define B_ENTRY_CREATED 1
#define B_ENTRY_REMOVED 2
#define B_ENTRY_MOVED 3
#define B_STAT_CHANGED 4
#define B_ATTR_CHANGED 5
#define B_DEVICE_MOUNTED 6
#define B_DEVICE_UNMOUNTED 7

// Starts (or with B_STOP_WATCHING ends) target's watch of the node. On this
// system a watch is of a folder's entries: flags must hold
// B_WATCH_DIRECTORY (other flags are accepted beside it and ignored), and
// the node must be a folder this process has met (by path, BDirectory,
// BEntry or a ref). Every entry created in, removed from, or moved into,
// out of or within the folder then reaches target as B_NODE_MONITOR:
//   B_ENTRY_CREATED: "opcode", "device", "directory", "node", "name"
//   B_ENTRY_REMOVED: "opcode", "device", "directory", "node", "name"
//   B_ENTRY_MOVED:   "opcode", "device", "from directory", "to directory",
//                    "node", "name" (the new name)
// A move from or to a folder nobody watches gives -1 as that side's
// directory, which is never a folder's node.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper = NULL);

// Ends every watch of target.
status_t stop_watching(BMessenger target);
status_t stop_watching(const BHandler* handler, const BLooper* looper = NULL);

#endif
