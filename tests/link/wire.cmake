# SPDX-License-Identifier: MIT
# The wire protocol's pure pieces and the connection step.
tandor_add_test(test_wire
    SOURCES WireFramerTest.cpp WireFieldsTest.cpp WireNumberTest.cpp WireCommandsTest.cpp
            WireDispatchTest.cpp ConnectionStepTest.cpp
    LIBS tandor_link)

# The conversation with the interface as event scripts through the pure step.
tandor_add_test(test_conversation
    SOURCES ConversationTest.cpp
    LIBS tandor_link)
