# The SDL side of the platform layer: window, pump, wheel, key map, display
# modes. Runs under Xvfb (label gl).
halvex_tests(pal NAME tests_pal_sdl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PalWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PalMessagePumpTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PalKeyMapTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PalDisplayTest.cpp
  LIBS pal
  LABELS gl)
