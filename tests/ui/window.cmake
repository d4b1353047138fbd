# SPDX-License-Identifier: MIT
# The main window's controls, menu, timers, dialogs and size; the about box.
tandor_add_test(test_window
    SOURCES MainWindowTest.cpp AboutBoxTest.cpp KeyboardTest.cpp DesktopTest.cpp
    LIBS tandor_form
    TIMEOUT 60)

# Every text of the main window and the about box against its control, in the fonts the
# program gets: on a 96-dpi screen, and again on a 144-dpi one that Qt scales by 1.5.
tandor_add_test(test_text_fit
    SOURCES TextFitTest.cpp
    LIBS tandor_form
    TIMEOUT 120)
add_test(NAME test_text_fit_144dpi COMMAND test_text_fit)
set_tests_properties(test_text_fit_144dpi PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen-144dpi.json")

# The window on other desktops (dark palette, screen reader, keyboard, screen size) again on a
# 144-dpi screen that Qt scales by 1.5.
add_test(NAME test_window_144dpi COMMAND test_window
         --gtest_filter=DesktopTheme.*:Accessibility.*:Keyboard.*:WindowPlace*)
set_tests_properties(test_window_144dpi PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen-144dpi.json")

# Screens smaller than the window: a 1024 × 600 netbook, and 1920 × 1080 scaled to 150 %.
foreach(screen netbook 1080p-150)
    add_test(NAME test_window_screen_${screen} COMMAND test_window
             --gtest_filter=WindowPlace.APlaceOff*:WindowPlace.ASmallScreen*)
    set_tests_properties(test_window_screen_${screen} PROPERTIES
        TIMEOUT 120
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/screen-${screen}.json")
endforeach()
