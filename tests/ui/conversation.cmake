# SPDX-License-Identifier: MIT
# The window's side of the conversation with the interface, against a pseudo-terminal: the
# handshake over a real port, port selection, busy and unplugged ports, store and revert, a
# full output queue (test_conversation_glue); the receive path's framing over events, its
# paint throttle and error reports, and the commands on a closed port (test_receive_path).
# What each event of the conversation does is tested without a window in
# tests/link/ConversationTest.cpp.
tandor_add_test(test_conversation_glue
    SOURCES ConversationGlueTest.cpp
    LIBS tandor_form
    TIMEOUT 120)
tandor_add_test(test_receive_path
    SOURCES ReceivePathTest.cpp
    LIBS tandor_form)
