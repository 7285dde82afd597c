#ifndef _LAUNCH_INFO_H
#define _LAUNCH_INFO_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The running executable's absolute path.
std::string executable_path();

// This process's arguments, argv[0] first.
std::vector<std::string> launch_arguments();

// The launch flags of the running executable: its "BEOS:APP_FLAGS"
// resource (type 'APPF', id 1, an int32). An executable without one counts
// as B_MULTIPLE_LAUNCH, so that tests and tools are never merged into one
// instance.
uint32 launch_flags();

// The launch's startup notification id (DESKTOP_STARTUP_ID) and activation
// token (XDG_ACTIVATION_TOKEN), taken out of the environment at the first
// call (the screen makes it as it starts) so that programs started from
// here do not inherit them; empty when the launcher gave none.
const std::string& launch_startup_id();
const std::string& launch_activation_token();

} // namespace BPrivate

#endif
