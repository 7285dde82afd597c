#ifndef _SHELF_FIXTURE_H
#define _SHELF_FIXTURE_H

#include <Entry.h>
#include <Shelf.h>
#include <View.h>
#include <Window.h>

#include "TempFolder.h"
#include "TestReplicant.h"
#include "app/AddOnRegistry.h"
#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// A shelf window on the headless screen with a container view and a shelf
// on a file in a folder of the test's own, which is also the settings
// folder (the draggers' setting is kept there).
class ShelfFixture : public ::testing::Test {
protected:
	TempFolder fFolder{"/tmp"};
	std::string fShelfPath;
	BWindow* fShelfWindow = NULL;
	BView* fContainer = NULL;
	BShelf* fShelf = NULL;

	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		fShelfPath = fFolder / "shelf";
		setenv("XDG_CONFIG_HOME", fFolder.Path().c_str(), 1);
		// The replicant's class is found through this process's record,
		// as a shelf finds an application's.
		setenv("XDG_DATA_HOME", fFolder.Path().c_str(), 1);
		ASSERT_EQ(BPrivate::register_app_images(TestReplicant::kSignature),
			B_OK);
	}

	void TearDown() override
	{
		DeleteShelf();
		if (fShelfWindow != NULL && fShelfWindow->Lock())
			fShelfWindow->Quit();
	}

	// The shelf window at frame, its container filling it, shown with a
	// shelf on fShelfPath.
	void ShowShelfWindow(BRect frame)
	{
		ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
		fShelfWindow = new BWindow(frame, "Shelf", B_TITLED_WINDOW, 0);
		fContainer = new BView(fShelfWindow->Bounds(), "container",
			B_FOLLOW_ALL, B_WILL_DRAW);
		fShelfWindow->AddChild(fContainer);
		NewShelf();
		fShelfWindow->Show();
		ASSERT_TRUE(BTesting::WaitForIdle());
	}

	// A fresh container in the shelf window, in place of the old one and
	// the views its shelf made; the window is locked.
	void ReplaceContainer()
	{
		fShelfWindow->RemoveChild(fContainer);
		delete fContainer;
		fContainer = new BView(fShelfWindow->Bounds(), "container",
			B_FOLLOW_ALL, B_WILL_DRAW);
		fShelfWindow->AddChild(fContainer);
	}

	void NewShelf()
	{
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(fShelfPath.c_str(), &ref), B_OK);
		ASSERT_TRUE(fShelfWindow->Lock());
		fShelf = new BShelf(&ref, fContainer);
		fShelfWindow->Unlock();
	}

	void DeleteShelf()
	{
		if (fShelf == NULL)
			return;
		ASSERT_TRUE(fShelfWindow->Lock());
		delete fShelf;
		fShelf = NULL;
		fShelfWindow->Unlock();
	}

	int32 CountReplicants()
	{
		EXPECT_TRUE(fShelfWindow->Lock());
		int32 count = fShelf->CountReplicants();
		fShelfWindow->Unlock();
		return count;
	}
};

#endif
