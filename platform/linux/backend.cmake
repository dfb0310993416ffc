# Linux: the run-time choice between the X11 and Wayland backends (x11/,
# wayland/), and what the two share: the clock, key symbols, the class table
# and UTF-8 text.
target_sources(platform PRIVATE
  ${PROJECT_SOURCE_DIR}/platform/message_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backends.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keysyms.cpp
)

if(TARGET platform_testing)
  target_sources(platform_testing PRIVATE ${CMAKE_CURRENT_LIST_DIR}/testing/hooks.cpp)
endif()
