// The screen's part of answering a handed-over launch (app/Relaunch.h),
// given to the app layer as the library loads.

#include "app/Relaunch.h"
#include "display/Desktop.h"

namespace BPrivate {

namespace {

bool
answer_on_screen(const char* activationToken, const char* startupId,
	std::string* displayName)
{
	Desktop* desktop = Desktop::Get();
	if (desktop == NULL)
		return false;
	if (activationToken != NULL)
		desktop->Backend()->ActivationTokenHandedOver(activationToken);
	desktop->ActivateMainWindow();
	if (startupId != NULL)
		desktop->Backend()->StartupComplete(startupId);
	*displayName = desktop->Backend()->DisplayName();
	return true;
}


struct Registrar {
	Registrar() { set_relaunch_screen_hook(&answer_on_screen); }
} sRegistrar;

} // namespace

} // namespace BPrivate
