# The accuracy tests take their ground truth from the simulated sky's own beam model.
foreach(t ${FOLDER_TEST_TARGETS})
  target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/streamreader/Antenna.cpp)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/streamreader)
endforeach()
