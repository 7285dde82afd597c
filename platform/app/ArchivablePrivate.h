#ifndef _ARCHIVABLE_PRIVATE_H
#define _ARCHIVABLE_PRIVATE_H

#include <Archivable.h>
#include <Message.h>

namespace BPrivate {

// Re-creates an archived object only from the images that the add-on
// record of the archive's "add_on" signature names: the class's Instantiate
// must be defined in one of those images itself, never found in the
// platform's library, the program or anything else loaded. B_NOT_ALLOWED
// when the class is not in those images but is loaded from elsewhere;
// B_NAME_NOT_FOUND when it is nowhere (no signature, no record, an image
// gone: the object's program is missing); B_ERROR when its Instantiate made
// nothing.
BArchivable* instantiate_recorded_object(BMessage* archive, status_t* status);

} // namespace BPrivate

#endif
