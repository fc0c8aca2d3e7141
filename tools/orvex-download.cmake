if(ORVEX_BUILD_GUI)
  add_executable(orvex-download ${CMAKE_CURRENT_SOURCE_DIR}/orvex-download.cpp)
  target_link_libraries(orvex-download PRIVATE link_serial)
endif()
