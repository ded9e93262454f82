# The stream tests relay to ports of their own (the program's 2103 is shared with every program on
# this machine); they need the report tool.
foreach(t ${FOLDER_TEST_TARGETS})
  add_dependencies(${t} tsreport)
endforeach()

# Players for real on a virtual X11 display: their own executable, run through xvfb-run with the
# xcb platform (the window steering needs X11). The display takes clients without the cookie
# (-ac): as root the program starts VLC as "nobody", who cannot read it.
add_executable(test_stream_x11 ${dir}/x11/VlcOnTheRelayTest.cpp ${dir}/x11/MpvOnTheRelayTest.cpp)
set_target_properties(test_stream_x11 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(test_stream_x11 PRIVATE test_main skalvion_gui)
target_include_directories(test_stream_x11 PRIVATE ${dir})  # StreamProgram.h
add_dependencies(test_stream_x11 Skalvion_2 StreamReader program_data tsreport)
target_compile_definitions(test_stream_x11 PRIVATE SKALVION_PROGRAM_DIR="${PROGRAM_DIR}")
foreach(x11_test VlcOnTheRelay.StartVlcFindsTitlesAndStopStreamEndsIt
                 MpvOnTheRelay.ChosenProgrammeTitlesTheWindowAndScreenShotFindsIt)
  add_test(NAME ${x11_test}
    COMMAND xvfb-run -a -s "-ac -screen 0 1920x1080x24" $<TARGET_FILE:test_stream_x11> --gtest_filter=${x11_test}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${x11_test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 300)
endforeach()
