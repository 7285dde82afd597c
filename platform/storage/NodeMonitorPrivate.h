#ifndef _NODE_MONITOR_PRIVATE_H
#define _NODE_MONITOR_PRIVATE_H

#include <Messenger.h>
#include <Node.h>
#include <SupportDefs.h>

namespace BPrivate {

// The folder that target watches for its entries (B_WATCH_DIRECTORY);
// B_ENTRY_NOT_FOUND when it watches none. A folder view's rows find the
// folder their files are in through it.
status_t node_monitor_watched_folder(const BMessenger& target,
	node_ref* folder);

// For tests only. Holds the node monitor's reader thread still (returning
// once it is held), so that changes on disk queue up in the kernel as they
// would behind a busy reader (enough of them overflow the queue); releasing
// it lets it read on.
void node_monitor_hold_reader();
void node_monitor_release_reader();

// For tests only. How many events the kernel queues for a reader before it
// overflows (what a held reader must exceed); -1 when it cannot be read.
int32 node_monitor_queue_limit();

// For tests only. Waits until the reader has read every change made before
// the call, settled every doubt about its records and handed every report
// to its target; false after timeout (microseconds).
bool node_monitor_wait_until_settled(bigtime_t timeout);

// How many folders are watched, for tests.
int32 node_monitor_count_folders();

// For tests only. How many listings of folders on network and user-space
// file systems are on their way (begun, not yet taken by the reader).
int32 node_monitor_count_listings();

} // namespace BPrivate

#endif
