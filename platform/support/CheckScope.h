#ifndef _CHECK_SCOPE_H
#define _CHECK_SCOPE_H

#include <SupportDefs.h>

namespace BPrivate {

// One message's handling on a looper's thread, as far as what the platform
// keeps under a change watch is concerned: within it, each watch is read at
// most once (a change another process or thread makes meanwhile is seen
// from the next message on), unless the thread itself changes the file
// system through the platform, which starts the next check afresh. Outside
// any scope every check reads its watch. Scopes nest; the outermost counts.
class CheckScope {
public:
	CheckScope();
	~CheckScope();
	CheckScope(const CheckScope&) = delete;
	CheckScope& operator=(const CheckScope&) = delete;

	// The calling thread's current check: a number no other check had, or
	// 0 outside any scope (check every time).
	static uint64 Current();

	// The calling thread has changed something a watch may follow: what was
	// checked in this scope is checked again.
	static void NoteChange();

	// Notes a change as it goes out of scope: at the top of a call that
	// changes the file system, so that checks made on the way to the change
	// do not count for what comes after it.
	class Change {
	public:
		Change() = default;
		~Change() { NoteChange(); }
		Change(const Change&) = delete;
		Change& operator=(const Change&) = delete;
	};
};

} // namespace BPrivate

#endif
