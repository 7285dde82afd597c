#ifndef _FOLDER_STREAM_H
#define _FOLDER_STREAM_H

#include <dirent.h>

#include <memory>

namespace BPrivate {

// A folder's stream of entries, closed with it.
struct FolderStreamCloser {
	void operator()(DIR* stream) const { closedir(stream); }
};
typedef std::unique_ptr<DIR, FolderStreamCloser> FolderStream;

} // namespace BPrivate

#endif
