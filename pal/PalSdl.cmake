# pal: the window, its GL context, message pump, input source, display
# modes, picture decoding and the SDL message box on top of the POSIX base.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)
# Xlib answers what size and place the X server gave a window; the input
# tests play another client's warps and keys through XTEST. pkg-config
# finds both at once, where CMake's FindX11 compiles test programs for a
# dozen X libraries the project never links (seconds of every configure).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HALVEX_X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
pkg_check_modules(HALVEX_XTST REQUIRED IMPORTED_TARGET GLOBAL xtst)

halvex_layer(pal
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/Internal_SdlVideo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_Window.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Internal_WindowArea.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Internal_WindowManager.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_MessagePump.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_InputSource.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_KeyMap.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_Display.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_LogicalView.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_SdlMessageBox.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_GLContext.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_Picture.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PAL_PictureHeader.cpp
  DEPS pal_base SDL2::SDL2 SDL2_image::SDL2_image PkgConfig::HALVEX_X11)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/Internal_WindowArea.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/Internal_WindowManager.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
