// Builds a window: without a display the platform must refuse clearly.
#include <Window.h>

int
main()
{
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "Nowhere",
		B_TITLED_WINDOW, 0);
	window->Show();
	return 0;
}
