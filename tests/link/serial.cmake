# SPDX-License-Identifier: MIT
# The serial port over pseudo-terminals.
tandor_add_test(test_serial
    SOURCES ComPortTest.cpp
    LIBS tandor_link tandor_ports
    TIMEOUT 60)

# The order of write, drain, line settings and close at every close of a written port. The
# test records its own calls to the C library (support/LineRecorder.cpp), which the program's
# code and Qt's libraries reach through the exported stand-ins.
tandor_add_test(test_line_order
    SOURCES LineOrderTest.cpp ${CMAKE_SOURCE_DIR}/tests/support/LineRecorder.cpp
    LIBS tandor_form ${CMAKE_DL_LIBS}
    TIMEOUT 60)
set_target_properties(test_line_order PROPERTIES ENABLE_EXPORTS ON)
