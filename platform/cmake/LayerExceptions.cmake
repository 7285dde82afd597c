# The upward includes the kits' own design makes: each source of platform/
# that includes a file of a higher layer, with the files it may include
# (platform_allow, ../CMakeLists.txt). Why each one stands:
# ARCHITECTURE.md, "Layers".

# app/ reaches storage/: refs in messages.
set(refs headers/storage/Entry.h headers/storage/Statable.h
  headers/storage/StorageDefs.h)
set(nodes headers/storage/Node.h headers/storage/fs_attr.h)
platform_allow(app/Message.cpp ${refs} ${nodes})
platform_allow(app/MessagePrint.cpp ${refs} ${nodes})
platform_allow(app/MessageFlatten.cpp ${refs} storage/RefPaths.h)
# ... and launching: BRoster's calls take refs (Roster.h includes Entry.h),
# a launch finds the program for a file's type, an application's file
# carries its resources and its icon is the type's.
platform_allow(app/Roster.cpp ${refs} storage/RefPaths.h)
platform_allow(app/RosterLaunch.cpp ${refs} headers/storage/Mime.h
  headers/storage/MimeType.h ${nodes} headers/storage/NodeInfo.h
  headers/storage/Path.h storage/MimeAppsList.h storage/MimeDatabase.h
  storage/MimeSniffer.h)
platform_allow(app/Application.cpp ${refs})
platform_allow(app/LaunchInfo.cpp ${refs} headers/storage/Resources.h)
platform_allow(app/StandardOptions.cpp headers/storage/Resources.h)
platform_allow(app/ApplicationIcon.cpp storage/MimeIconImage.h
  storage/MimeIconTheme.h)
platform_allow(app/AddOnRegistry.cpp storage/StorageUtils.h
  headers/storage/StorageDefs.h)
platform_allow(app/RosterRecord.cpp storage/StorageUtils.h
  headers/storage/StorageDefs.h)
platform_allow(app/RunPath.cpp storage/StorageUtils.h
  headers/storage/StorageDefs.h)

# render/ implements the colour map that InterfaceDefs.h declares
# (system_colors()).
platform_allow(render/ColorMap.cpp headers/interface/InterfaceDefs.h)
platform_allow(render/Painter.cpp headers/interface/InterfaceDefs.h)

# storage/: the icon calls of BNodeInfo and BMimeType take BBitmaps.
platform_allow(storage/MimeType.cpp headers/interface/Bitmap.h)
platform_allow(storage/NodeInfo.cpp headers/interface/Bitmap.h)
platform_allow(storage/MimeIconImage.cpp headers/interface/Bitmap.h)

# display/ and its backends make the input the kits define in
# InterfaceDefs.h: keys, modifier bits, mouse buttons.
set(input headers/interface/InterfaceDefs.h)
platform_allow(display/Desktop.cpp ${input})
platform_allow(display/DesktopRouting.cpp ${input})
platform_allow(display/KeyboardMap.cpp ${input})
platform_allow(display/x11/X11Keymap.cpp ${input})
platform_allow(display/x11/X11DragAndDrop.cpp ${input})
platform_allow(display/wayland/WaylandSeat.cpp ${input})
platform_allow(display/wayland/WaylandDropTarget.cpp ${input})
# The backends give a window the frame its look, feel and flags ask for
# (BWindow's values, Window.h, as DisplayWindowSettings carries them).
platform_allow(display/x11/X11Backend.cpp headers/interface/Window.h ${input})
platform_allow(display/wayland/WaylandWindow.cpp headers/interface/Window.h
  ${input})
# The windows' icon is the application's, read as the kits read icons:
# into a BBitmap.
platform_allow(display/WindowIdentity.cpp headers/interface/Bitmap.h)
