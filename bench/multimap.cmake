# Create Maps: a 14-map page from the data sheets of a 10,000-station survey.
orvex_bench(multimap_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/multimap_bench.cpp LIBS surfer_core)
