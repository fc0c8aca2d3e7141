if(ORVEX_BUILD_GUI)
  add_executable(orvex-instrument ${CMAKE_CURRENT_SOURCE_DIR}/orvex-instrument.cpp)
  target_link_libraries(orvex-instrument PRIVATE link_serial)
endif()
