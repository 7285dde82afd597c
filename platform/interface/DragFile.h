#ifndef _DRAG_FILE_H
#define _DRAG_FILE_H

#include <Message.h>

#include <string>

class BHandler;

namespace BPrivate {

// The file a negotiated file drag (a "be:clip_name" and B_MOVE_TARGET
// among "be:actions") stands for, so that a device handing drags to other
// programs can offer it as a file: the entry of that name in the folder
// that the reply handler, or the nearest of the views it sits in, watches
// through the node monitor. It must be there now (not followed, should it
// be a link). Empty for any other drag or when no such entry is found. On
// the window's thread, which holds the views.
std::string drag_file_path(const BMessage& drag, BHandler* replyTo);

} // namespace BPrivate

#endif
