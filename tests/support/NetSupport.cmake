# Loopback servers for network tests: a real FTP server (pyftpdlib) and a
# scriptable HTTP server, as target test_support_net.
if(NOT TARGET test_support_net)
  add_library(test_support_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FtpTestServer.h ${CMAKE_CURRENT_LIST_DIR}/FtpTestServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopbackHttpServer.h ${CMAKE_CURRENT_LIST_DIR}/LoopbackHttpServer.cpp)
  target_include_directories(test_support_net PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(test_support_net PUBLIC Qt6::Core)
  target_compile_definitions(test_support_net PRIVATE
    ARV_FTP_TEST_SERVER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/ftp_test_server.py")
endif()
