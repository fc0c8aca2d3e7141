if(TARGET app_edit_data)
  orvex_bench(shell_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell_bench.cpp LIBS app_edit_data)
endif()
