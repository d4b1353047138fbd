# SPDX-License-Identifier: MIT
# The level history: its recording by the main window, its window and the strip charts' pixels.
tandor_add_test(test_history
    SOURCES HistoryWindowTest.cpp
    LIBS tandor_form
    TIMEOUT 60)
# Again on a 144-dpi screen that Qt scales by 1.5: the window's own paints in device pixels.
add_test(NAME test_history_144dpi COMMAND test_history)
set_tests_properties(test_history_144dpi PROPERTIES
    TIMEOUT 60
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen-144dpi.json")
