# SPDX-License-Identifier: MIT
# The main window over serial lines, device nodes and files: its port list and device
# notifications, loading and saving, the order of the calls at every close of a written port.

# The main window's port list and device notifications.
tandor_add_test(test_ports_form
    SOURCES FormPortsTest.cpp FormPortsSimTest.cpp
    LIBS tandor_form)
add_dependencies(test_ports_form tandor-sim)

# Loading, saving and the last-settings offer on the main window.
tandor_add_test(test_load_save
    SOURCES LoadSaveTest.cpp
    LIBS tandor_form
    TIMEOUT 60)

# The order of write, drain, line settings and close at every close of a written port. The
# test records its own calls to the C library (support/LineRecorder.cpp), which the program's
# code and Qt's libraries reach through the exported stand-ins.
tandor_add_test(test_line_order
    SOURCES LineOrderTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/LineRecorder.cpp
    LIBS tandor_form ${CMAKE_DL_LIBS}
    TIMEOUT 60)
set_target_properties(test_line_order PROPERTIES ENABLE_EXPORTS ON)
