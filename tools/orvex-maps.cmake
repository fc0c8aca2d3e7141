add_executable(orvex-maps ${CMAKE_CURRENT_SOURCE_DIR}/orvex-maps.cpp)
target_link_libraries(orvex-maps PRIVATE surfer_core processing_core)
