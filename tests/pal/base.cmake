halvex_tests(pal
  NAME tests_pal_base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PAL_ThreadManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PAL_SystemTest.cpp
  LIBS pal_base core)
