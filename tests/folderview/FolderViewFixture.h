/*
 * Gives each test its own "shown" folder inside a temporary one, fills it on request and hosts a
 * view of it in a window. The readers of rows and geometry lock that window for each call, so
 * fWindow and fView must be set first, by ShowView or by the test.
 */
#ifndef FOLDER_VIEW_FIXTURE_H
#define FOLDER_VIEW_FIXTURE_H

// Folder views over real temporary folders, alone or in a host window on
// the headless screen.

#include "AppTestSupport.h"
#include "FileView.h"
#include "ReplicantView.h"

#include <Dragger.h>
#include <Window.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

class FolderViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		apptest::use_private_environment(fFolder);
		fPath = fFolder / "shown";
		std::filesystem::create_directories(fPath);
	}

	void TearDown() override
	{
		// Quit needs the window locked and deletes it with its attached views, so fView is not
		// freed separately.
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
	}

	std::string In(const std::string& leaf) const { return fPath + "/" + leaf; }

	void Create(const std::vector<std::string>& names)
	{
		for (const std::string& name : names) {
			// A trailing slash asks for a folder: "sub/" makes a folder, "f" a file holding "x".
			if (!name.empty() && name.back() == '/')
				std::filesystem::create_directories(In(name));
			else
				write_file(In(name), "x");
		}
	}

	// The rows' names from top to bottom, and the number of draggers.
	static std::vector<std::string> RowNames(BView* view, int* draggers = NULL)
	{
		std::vector<std::pair<float, std::string>> rows;
		int count = 0;
		for (int32 i = 0; BView* child = view->ChildAt(i); i++) {
			if (FileView* row = dynamic_cast<FileView*>(child))
				rows.emplace_back(row->Frame().top, row->GetName());
			else if (dynamic_cast<BDragger*>(child) != NULL)
				count++;
		}
		// Child order need not be screen order: "b" at top 35 and "a" at 16 come out as a, b.
		// Equal tops fall back to the name.
		std::sort(rows.begin(), rows.end());
		std::vector<std::string> names;
		for (const auto& row : rows)
			names.push_back(row.second);
		if (draggers != NULL)
			*draggers = count;
		return names;
	}

	// A host window at (100, 100, 300, 300) holding a folder view for path,
	// shown on the headless screen.
	ReplicantView* ShowView(const std::string& path)
	{
		// EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
		EXPECT_EQ(BTesting::StartHeadlessScreen(), B_OK);
		fWindow = new BWindow(BRect(100, 100, 300, 300), "Replicant holder",
			B_TITLED_WINDOW, 0);
		fView = new ReplicantView(fWindow->Bounds(), path.c_str());
		fWindow->AddChild(fView);
		fWindow->Show();
		EXPECT_TRUE(BTesting::WaitForIdle());
		return fView;
	}

	std::vector<std::string> ShownRows()
	{
		apptest::WindowLock lock(fWindow);
		return RowNames(fView);
	}

	BRect ViewBounds()
	{
		apptest::WindowLock lock(fWindow);
		return fView->Bounds();
	}

	BRect ViewFrame()
	{
		apptest::WindowLock lock(fWindow);
		return fView->Frame();
	}

	BPoint OnScreen(BPoint where)
	{
		apptest::WindowLock lock(fWindow);
		return fView->ConvertToScreen(where);
	}

	bool WaitForRows(const std::vector<std::string>& expected)
	{
		// The lock is released between polls, letting the window's thread handle pending reports.
		return BTesting::WaitFor([&] { return ShownRows() == expected; });
	}

	TempFolder fFolder;
	std::string fPath;
	BWindow* fWindow = NULL;
	ReplicantView* fView = NULL;
};

#endif
