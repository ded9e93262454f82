# A fake tuner library the start-up tests load instead of the simulator.
add_library(FakeTuner MODULE ${CMAKE_CURRENT_SOURCE_DIR}/app/fake_tuner/FakeTuner.cpp)
target_link_libraries(FakeTuner PRIVATE StreamReaderApi)
target_compile_definitions(FakeTuner PRIVATE STREAMREADER_BUILD)
set_target_properties(FakeTuner PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                      CXX_VISIBILITY_PRESET hidden AUTOMOC OFF)
foreach(t ${FOLDER_TEST_TARGETS})
  add_dependencies(${t} FakeTuner)
  target_compile_definitions(${t} PRIVATE FAKE_TUNER_PATH="$<TARGET_FILE:FakeTuner>")
endforeach()
