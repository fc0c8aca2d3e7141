add_executable(orvex-relief ${CMAKE_CURRENT_SOURCE_DIR}/orvex-relief.cpp)
target_link_libraries(orvex-relief PRIVATE relief_core surfer_core processing_core)
