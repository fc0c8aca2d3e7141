# Relief sections: the relief of a long profile, a whole relief section, the preview.
orvex_bench(relief_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/relief_bench.cpp LIBS relief_core)
