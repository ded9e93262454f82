# The accuracy tests take their ground truth from the simulated sky's own beam model.
target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/streamreader/Antenna.cpp)
target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/streamreader)
