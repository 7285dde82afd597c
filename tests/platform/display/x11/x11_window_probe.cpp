// Opens one window on whatever screen the environment chooses and says
// "shown" once it is up.

#include <Window.h>

#include <stdio.h>

int
main()
{
	BWindow* window = new BWindow(BRect(10, 10, 109, 59), "probe",
		B_TITLED_WINDOW, 0);
	window->Show();
	printf("shown\n");
	fflush(stdout);
	if (window->Lock())
		window->Quit();
	return 0;
}
