# The Windows build: the window-free layers over src/platform/win32, their tests under
# GoogleTest built from Debian's sources (/usr/src/googletest), and the program itself
# once the GUI runtime's backend is there. Included by the top-level CMakeLists.txt when
# cross-compiling with cmake/mingw-w64-x86_64.cmake.
add_compile_options(-Wall -Wextra)
find_package(Threads REQUIRED)

add_subdirectory(src/platform/win32)

# ---- The core: text operations, settings, the HTTP engine, and the pure routines of the
# query and the lookup. No window.
add_library(quenlor_core STATIC
  src/platform/text.cpp
  src/platform/settings.cpp
  src/net/fetch_handoff.cpp
  src/net/http_fetch.cpp
  src/net/reply_text.cpp
  src/net/shared_texts.cpp
  src/net/url.cpp
  src/query/service_text.cpp
  src/query/ticket_reply.cpp
  src/lookup/js_timestamp.cpp
  src/lookup/option_list.cpp)
target_include_directories(quenlor_core PUBLIC src)
target_link_libraries(quenlor_core PUBLIC quenlor_platform_win32 Threads::Threads)

# ---- The tests that need no window, each one binary, run under Wine by ctest.
set(QUENLOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUENLOR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
add_library(quenlor_test_support STATIC
  tests/support/recording_server.cpp
  tests/support/gbk_reference.cpp
  tests/support/event_timer.cpp)
target_include_directories(quenlor_test_support PUBLIC tests)
target_link_libraries(quenlor_test_support PUBLIC quenlor_core gtest gmock ws2_32)

set(QUENLOR_WINDOWS_TESTS
  codepage_test text_test url_test reply_text_test service_text_test ticket_reply_test
  ticket_request_test option_list_test js_timestamp_test http_fetch_test http_hostile_test)
foreach(name IN LISTS QUENLOR_WINDOWS_TESTS)
  add_executable(${name} tests/${name}.cpp tests/support/main_core.cpp)
  target_link_libraries(${name} PRIVATE quenlor_test_support)
  # One test per binary: ctest runs them side by side, each binary its cases in turn.
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endforeach()
