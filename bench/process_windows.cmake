if(TARGET app_ui)
  orvex_bench(process_windows_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/process_windows_bench.cpp
              LIBS app_ui)
endif()
