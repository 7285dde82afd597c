/*
 * Gives each thread's outermost scope a fresh number, which nested scopes share and a noted change
 * replaces; 0 means no scope is open.
 */
#include "support/CheckScope.h"

#include <atomic>

namespace BPrivate {

namespace {

std::atomic<uint64> sNextCheck{1};
thread_local uint64 sCheck = 0;
thread_local int32 sDepth = 0;

} // namespace


CheckScope::CheckScope()
{
	if (sDepth++ == 0)
		sCheck = sNextCheck++;
}


CheckScope::~CheckScope()
{
	if (--sDepth == 0)
		sCheck = 0;
}


uint64
CheckScope::Current()
{
	return sCheck;
}


void
CheckScope::NoteChange()
{
	if (sCheck != 0)
		sCheck = sNextCheck++;
}

} // namespace BPrivate
