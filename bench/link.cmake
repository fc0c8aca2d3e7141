orvex_bench(link_download_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/link_download_bench.cpp
            LIBS link_core)
