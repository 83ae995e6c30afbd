# kx::host_requests: the one part of tests/support that the fuzz targets
# share, support/host_conversion.hpp (a DeviceConvert request as a host fills
# it). Header-only, it includes nothing of tests/ but public headers. Both
# tests/support/ and fuzz/ include this file: a fuzz build has no tests.
if(NOT TARGET kx_host_requests)
  add_library(kx_host_requests INTERFACE)
  add_library(kx::host_requests ALIAS kx_host_requests)
  target_include_directories(kx_host_requests INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kx_host_requests INTERFACE kx::platform)
endif()
